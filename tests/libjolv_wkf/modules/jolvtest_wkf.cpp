// Two small handlers written the way the library's handlers are: their arguments through the
// toolkit's reader, each value through the keyword substitution, trace and error lines in the log.
//   jt_attach_related (action): attaches, as references, what the -relation argument relates to each
//     target of the job; without -relation it stores 33032 and returns it.
//   jt_targets_of_type (rule): go when every target is of the -type argument's type; otherwise each
//     other target stores 22115 with a message that is also printed, and the decision is no-go.
#include <jolv/jolv_export.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/lnk.h>
#include <velmora/qdk.h>
#include <velmora/wkf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jt_recorded_action.h"

namespace {

constexpr int kMissingArgument = 33032;
constexpr int kRuleFailed = 22115;

void free_arguments(int count, char** list) {
    if (list && count > 0 && list[0])
        VL_free_strings(list);
    else
        HPA_free(list);
}

// The substituted value of the argument of that name (compared without regard to case), "" when absent.
std::string argument(tag_t task, tag_t* root, VL_argument_list_s* arguments, const char* wanted) {
    int count = 0;
    char** list = nullptr;
    std::string found;
    if (GetArgumentsFromPrefAndWorkflow(task, root, arguments, &count, &list) == 0)
        for (int i = 0; i < count; ++i) {
            char* name = nullptr;
            char* value = nullptr;
            char* substituted = nullptr;
            QDK_ask_argument_named_value(list[i], &name, &value);
            if (value) WKF_substitute_keyword(value, &substituted);
            JOLV_TRACE("Argument = [%s]\tValue = [%s]\n", name ? name : "", value ? value : "");
            if (name && substituted && jolv::iequals(name, wanted)) found = substituted;
            HPA_free(name);
            HPA_free(value);
            HPA_free(substituted);
        }
    free_arguments(count, list);
    return found;
}

std::vector<tag_t> targets(tag_t root) {
    int count = 0;
    tag_t* objects = nullptr;
    WKF_ask_attachments(root, WKF_target_attachment, &count, &objects);
    std::vector<tag_t> out(objects, objects + count);
    HPA_free(objects);
    return out;
}

}  // namespace

JOLV_C_API int jt_attach_related(WKF_action_message_t message) {
    JOLV_FUNCTION_TRACE("jt_attach_related");
    tag_t root = NULLTAG;
    std::string relation = argument(message.task, &root, message.arguments, "relation");
    if (relation.empty()) {
        const char* text = "jt_attach_related: missing required argument (-relation)";
        DGN_store_error_s1(3, kMissingArgument, text);
        JOLV_ERROR("%s\n", text);
        JOLV_FUNCTION_EXIT();
        return kMissingArgument;
    }
    tag_t type = NULLTAG;
    int status = LNK_find_relation_type(relation.c_str(), &type);
    std::vector<tag_t> related;
    for (tag_t target : targets(root)) {
        int count = 0;
        tag_t* secondaries = nullptr;
        if (status == 0) status = LNK_list_secondary_objects_only(target, type, &count, &secondaries);
        related.insert(related.end(), secondaries, secondaries + count);
        HPA_free(secondaries);
    }
    std::vector<int> types(related.size(), WKF_reference_attachment);
    if (status == 0 && !related.empty())
        status = WKF_add_attachments(root, static_cast<int>(related.size()), related.data(), types.data());
    JOLV_TRACE("attached %d reference(s) by %s\n", static_cast<int>(related.size()), relation.c_str());
    JOLV_FUNCTION_EXIT();
    return status;
}

JOLV_C_API WKF_decision_t jt_targets_of_type(WKF_rule_message_t message) {
    tag_t root = NULLTAG;
    std::string wanted = argument(message.task, &root, message.arguments, "type");
    WKF_decision_t decision = WKF_go;
    for (tag_t target : targets(root)) {
        char type[ELM_type_size + 1] = "";
        char* id = nullptr;
        ELM_ask_object_type(target, type);
        if (wanted == type) continue;
        ELM_ask_object_id_string(target, &id);
        char text[512];
        std::snprintf(text, sizeof text, "jt_targets_of_type: target %s is no %s", id ? id : "", wanted.c_str());
        HPA_free(id);
        DGN_store_error_s1(3, kRuleFailed, text);
        std::printf("%s\n", text);
        decision = WKF_nogo;
    }
    std::fflush(stdout);
    return decision;
}

// jt_record_action (action): keeps what its message held (jt_recorded_action hands it out) and returns
// the value of its "-status=N" record (0 without one).
namespace {
JtRecordedAction g_recorded;
}

JOLV_C_API const JtRecordedAction* jt_recorded_action(void) { return &g_recorded; }

JOLV_C_API int jt_record_action(WKF_action_message_t message) {
    g_recorded.calls++;
    g_recorded.task = message.task;
    g_recorded.action = message.action;
    g_recorded.proposed_state = message.proposed_state;
    g_recorded.object = message.object;
    g_recorded.position = message.arguments ? message.arguments->position : -1;
    g_recorded.count = message.arguments ? message.arguments->count : -1;
    int status = 0;
    for (int i = 0; message.arguments && i < message.arguments->count && i < 8; ++i) {
        const char* text = message.arguments->entries[i].val_union.str_value;
        std::snprintf(g_recorded.texts[i], sizeof g_recorded.texts[i], "%s", text ? text : "");
        if (text && std::strncmp(text, "-status=", 8) == 0) status = std::atoi(text + 8);
    }
    return status;
}
