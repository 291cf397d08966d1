// The argument reading that the workflow handlers share.
#include "jolv_ah_handler_args.hpp"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/qdk.h>
#include <velmora/vl.h>


namespace jolv {
namespace ah {

namespace {

// One body for the action and the rule message, which need only have task and arguments in common;
// the two overloads below instantiate it.
template <class Message>
int read_message_arguments(const Message& msg, HandlerArguments* args) {
    int status = 0;
    JOLV_TRACED_CALL(status, GetArgumentsFromPrefAndWorkflow(msg.task, &args->root, msg.arguments, &args->count,
                                                             &args->list, nullptr, false, "args_from_pref",
                                                             "args_from_type", "args_from_att", "args_from_attrs"));
    return status;
}

}  // namespace

int read_arguments(const WKF_action_message_t& msg, HandlerArguments* args) { return read_message_arguments(msg, args); }
int read_arguments(const WKF_rule_message_t& msg, HandlerArguments* args) { return read_message_arguments(msg, args); }

int read_handler_arguments(const WKF_action_message_t& msg, HandlerArguments* arguments) {
    int status = read_arguments(msg, arguments);
    // Asked only after the arguments were read, so job keeps its NULLTAG when reading fails.
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_job(msg.task, &arguments->job));
    return status;
}

int split_each_argument(const HandlerArguments& arguments, bool substitute, const SplitArgument& step) {
    int status = 0;
    for (int i = 0; status == 0 && i < arguments.count; ++i) {
        jolv::HpaBlock<char> name, value, substituted;  // freed also when the step unwinds
        JOLV_TRACED_CALL(status, QDK_ask_argument_named_value(arguments.list[i], name.out(), value.out()));
        // Skipped for an argument without a value, so the step then gets null for both value and
        // substituted text.
        if (status == 0 && value.get() && substitute)
            JOLV_TRACED_CALL(status, WKF_substitute_keyword(value.get(), substituted.out()));
        // The texts live only until the step returns, so a step must copy what it wants to keep,
        // as the BOM handler does with its std::string settings.
        if (status == 0) status = step(name.get(), value.get(), substituted.get());
    }
    return status;
}

int for_each_argument(const HandlerArguments& arguments, const ArgumentVisitor& visit, TracedValue traced) {
    return split_each_argument(arguments, true, [&](const char* name, const char* value, const char* substituted) {
        // Affects the trace alone; the visitor gets the substituted value in either case.
        const char* shown = traced == TracedValue::AsGiven ? value : substituted;
        JOLV_TRACE("Argument = [%s]\tValue = [%s]\n", name ? name : "", shown ? shown : "");
        return visit(name ? name : "", value ? substituted : nullptr);
    });
}

int read_each_argument(const WKF_action_message_t& msg, HandlerArguments* arguments, const ArgumentVisitor& visit,
                       TracedValue traced) {
    int status = read_handler_arguments(msg, arguments);
    // arguments: caller (the visitor read_each_argument is handed)
    return status != 0 ? status : for_each_argument(*arguments, visit, traced);
}

// The outputs are cleared before the call, so the trace below prints a defined count even when the
// call fails.
int ask_root_attachments(tag_t root, int type, int* count, tag_t** objects) {
    int status = 0;
    *count = 0;
    *objects = nullptr;
    JOLV_TRACED_CALL(status, WKF_ask_attachments(root, type, count, objects));
    if (type == WKF_target_attachment) JOLV_TRACE("Job has [%d] targets\n", *count);
    return status;
}

// Stops at the first visit that does not answer 0 and returns its result: if the second of three
// targets fails, the last trace is "Target No. =1" and the third is not visited.
int for_each_target(tag_t root, bool pushNoTargets, const std::function<int(tag_t target)>& visit) {
    using jolv::code::kNoTargets;
    int count = 0;
    jolv::HpaBlock<tag_t> targets;  // freed also when a visit unwinds
    int status = ask_root_attachments(root, WKF_target_attachment, &count, targets.out());
    if (status == 0 && count == 0) {
        // The flag decides only about the entry on the error stack; the code is returned either
        // way, and being non-zero it also keeps the loop below from starting.
        if (pushNoTargets) DGN_store_error(DGN_severity_error, kNoTargets);
        status = kNoTargets;
    }
    for (int i = 0; status == 0 && i < count; ++i) {
        JOLV_TRACE("Target No. =%d\n", i);
        status = visit(targets.get()[i]);
    }
    return status;
}

}  // namespace ah
}  // namespace jolv
