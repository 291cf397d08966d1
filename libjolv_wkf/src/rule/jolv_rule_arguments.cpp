// The arguments and the review levels of the rule handlers.
#include "jolv_rule_arguments.hpp"

#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/qdk.h>
#include <velmora/vl.h>

#include <cstring>
#include <new>

namespace {
const char* shown(const char* text) { return text ? text : "(null)"; }
}  // namespace

RuleArguments::~RuleArguments() {
    if (list && list[0]) {
        VL_free_strings(list);
    } else {
        HPA_free(list);
    }
}

int ReadRuleArguments(const WKF_rule_message_t& msg, RuleArguments* args, tag_t* job, const char* countTrace) {
    int status = 0;
    JOLV_TRACED_CALL(status, GetArgumentsFromPrefAndWorkflow(msg.task, &args->root, msg.arguments, &args->count,
                                                             &args->list, nullptr, false, "args_from_pref",
                                                             "args_from_type", "args_from_att", "args_from_attrs"));
    if (status == 0 && job) JOLV_TRACED_CALL(status, WKF_ask_job(msg.task, job));
    JOLV_TRACE(countTrace, args->count);
    return status;
}

int VisitRuleArguments(const RuleArguments& args, const RuleArgumentVisitor& visit, bool substitute,
                       bool traceNewValue) {
    int status = 0;
    for (int i = 0; status == 0 && i < args.count; ++i) {
        char *name = nullptr, *value = nullptr, *substituted = nullptr;
        JOLV_TRACED_CALL(status, QDK_ask_argument_named_value(args.list[i], &name, &value));
        if (status == 0 && value && substitute)
            JOLV_TRACED_CALL(status, WKF_substitute_keyword(value, &substituted));
        if (status == 0 && substitute && traceNewValue) {
            JOLV_TRACE("Argument = [%s]\tValue = [%s]\tNew Value = [%s]\n", shown(name), shown(value),
                       shown(substituted));
            status = visit(name ? name : "", substituted);
        } else if (status == 0 && substitute) {
            JOLV_TRACE("Argument = [%s]\tValue = [%s]\n", shown(name), shown(substituted));
            status = visit(name ? name : "", substituted);
        } else if (status == 0) {
            JOLV_TRACE("Argument = [%s]\tValue = [%s]\n", shown(name), shown(value));
            status = visit(name ? name : "", value);
        }
        HPA_free(name);
        HPA_free(value);
        HPA_free(substituted);
    }
    return status;
}

UserTags::~UserTags() { HPA_free(users); }

ReviewLevels::~ReviewLevels() {
    for (char* name : names) HPA_free(name);
    HPA_free(tasks);
}

int ReviewLevels::index_of(const char* name, bool traceComparisons) const {
    for (size_t i = 0; name && i < names.size(); ++i) {
        if (traceComparisons) JOLV_TRACE("Comparing %s <-> %s\n", names[i], name);
        if (names[i] && std::strcmp(names[i], name) == 0) return static_cast<int>(i);
    }
    return -1;
}

int ReadReviewLevels(tag_t job, ReviewLevels* levels) {
    int status = 0;
    JOLV_TRACED_CALL(status, WKF_get_type_tasks(job, eWKFReviewTask, &levels->count, &levels->tasks));
    levels->names.reserve(status == 0 ? static_cast<size_t>(levels->count) : 0);
    for (int i = 0; status == 0 && i < levels->count; ++i) {
        char* name = nullptr;
        JOLV_TRACED_CALL(status, WKF_ask_name2(levels->tasks[i], &name));
        if (status == 0) levels->names.push_back(name);
    }
    JOLV_TRACE("Number of Signoff Levels: %d\n", levels->count);
    return status;
}

WKF_decision_t RunRuleHandler(const char* name, const std::function<WKF_decision_t()>& check) {
    JOLV_FUNCTION_TRACE(name);
    WKF_decision_t decision = WKF_nogo;
    try {
        decision = check();
    } catch (const std::bad_alloc&) {
        JOLV_ERROR("ERROR: not enough memory available");
        DGN_store_error(DGN_severity_error, HPA_ERR_NO_MEMORY);
    }
    JOLV_FUNCTION_EXIT();
    return decision;
}
