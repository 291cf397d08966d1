// The argument reading that the workflow action handlers share.
#include "jolv_ah_handler_args.hpp"

#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/qdk.h>
#include <velmora/vl.h>

#include <new>

namespace jolv {
namespace ah {

HandlerArguments::~HandlerArguments() {
    if (list && list[0]) {
        VL_free_strings(list);
    } else {
        HPA_free(list);
    }
}

int read_handler_arguments(const WKF_action_message_t& msg, HandlerArguments* arguments) {
    int status = 0;
    tag_t task = msg.task;
    JOLV_TRACED_CALL(status, GetArgumentsFromPrefAndWorkflow(task, &arguments->root, msg.arguments, &arguments->count,
                                                             &arguments->list, nullptr, false, "args_from_pref",
                                                             "args_from_type", "args_from_att", "args_from_attrs"));
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_job(task, &arguments->job));
    return status;
}

int for_each_argument(const HandlerArguments& arguments, const ArgumentVisitor& visit, TracedValue traced) {
    int status = 0;
    for (int i = 0; status == 0 && i < arguments.count; ++i) {
        char *name = nullptr, *value = nullptr, *substituted = nullptr;
        JOLV_TRACED_CALL(status, QDK_ask_argument_named_value(arguments.list[i], &name, &value));
        if (status == 0 && value) JOLV_TRACED_CALL(status, WKF_substitute_keyword(value, &substituted));
        if (status == 0) {
            const char* shown = traced == TracedValue::AsGiven ? value : substituted;
            JOLV_TRACE("Argument = [%s]\tValue = [%s]\n", name ? name : "", shown ? shown : "");
            status = visit(name ? name : "", value ? substituted : nullptr);
        }
        HPA_free(name);
        HPA_free(value);
        HPA_free(substituted);
    }
    return status;
}

int read_each_argument(const WKF_action_message_t& msg, HandlerArguments* arguments, const ArgumentVisitor& visit) {
    int status = read_handler_arguments(msg, arguments);
    // arguments: caller (the visitor read_each_argument is handed)
    return status != 0 ? status : for_each_argument(*arguments, visit);
}

int ask_root_attachments(tag_t root, int type, int* count, tag_t** objects) {
    int status = 0;
    *count = 0;
    *objects = nullptr;
    JOLV_TRACED_CALL(status, WKF_ask_attachments(root, type, count, objects));
    if (type == WKF_target_attachment) JOLV_TRACE("Job has [%d] targets\n", *count);
    return status;
}

int for_each_target(tag_t root, bool pushNoTargets, const std::function<int(tag_t target)>& visit) {
    constexpr int kNoTargets = 33030;
    int count = 0;
    tag_t* targets = nullptr;
    int status = ask_root_attachments(root, WKF_target_attachment, &count, &targets);
    if (status == 0 && count == 0) {
        if (pushNoTargets) DGN_store_error(DGN_severity_error, kNoTargets);
        status = kNoTargets;
    }
    for (int i = 0; status == 0 && i < count; ++i) {
        JOLV_TRACE("Target No. =%d\n", i);
        status = visit(targets[i]);
    }
    HPA_free(targets);
    return status;
}

int run_traced(const char* name, const std::function<int()>& work) {
    JOLV_FUNCTION_TRACE(name);
    int status = 0;
    try {
        status = work();
    } catch (const std::bad_alloc&) {
        JOLV_ERROR("ERROR: not enough memory available");
        status = HPA_ERR_NO_MEMORY;
    }
    JOLV_FUNCTION_EXIT();
    return status;
}

}  // namespace ah
}  // namespace jolv
