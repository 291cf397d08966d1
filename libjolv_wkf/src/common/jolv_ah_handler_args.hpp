// The argument reading that every workflow handler shares, action and rule handlers alike: the
// handler's arguments completed by the generic argument sources, each split into name and value with
// the value's keywords substituted, and the targets of the root task. The frame of entry and exit lines
// behind the guard is each handler's door (jolv/jolv_doors.h).
#pragma once
#include <jolv/jolv_handler_args.h>

#include <velmora/base.h>
#include <velmora/wkf.h>

#include <functional>

namespace jolv {
namespace ah {

// The handler's arguments as the argument reader hands them out (count and list, held by the toolkit's
// owner), with the root task and the job (the rule handlers' RuleArguments too).
struct HandlerArguments : jolv::HandlerArgumentList {
    tag_t root = NULLTAG;  // the root task the reader found
    tag_t job = NULLTAG;
};

// The one argument reader: the arguments of the message's task (generic names "args_from_pref",
// "args_from_type", "args_from_att", "args_from_attrs", consumed) and its root task; for the action and the
// rule message.
int read_arguments(const WKF_action_message_t& msg, HandlerArguments* args);
int read_arguments(const WKF_rule_message_t& msg, HandlerArguments* args);

// Reads the arguments of the handler's task and the task's job.
int read_handler_arguments(const WKF_action_message_t& msg, HandlerArguments* arguments);

// One argument split into its name and value (null when it has none) and, when substitution is on, its
// value with the keywords substituted (else null). A result other than 0 ends the walk and is returned.
using SplitArgument = std::function<int(const char* name, const char* value, const char* substituted)>;
// Splits each argument in order (and substitutes its value when asked) while every call and step answers
// 0; the texts are released after each step.
int split_each_argument(const HandlerArguments& arguments, bool substitute, const SplitArgument& step);

// One argument: its name (never null) and its substituted value (null when it has none). A result
// other than 0 ends the walk and is returned.
using ArgumentVisitor = std::function<int(const char* name, const char* value)>;
// Which value the argument trace shows.
enum class TracedValue { Substituted, AsGiven };
// Splits each argument in order, substitutes its value and hands it to the visitor, while every call
// and visit answers 0; traces "Argument = [%s]\tValue = [%s]\n" with the substituted value or the one given.
int for_each_argument(const HandlerArguments& arguments, const ArgumentVisitor& visit,
                      TracedValue traced = TracedValue::Substituted);
// read_handler_arguments and then for_each_argument, while each answers 0.
int read_each_argument(const WKF_action_message_t& msg, HandlerArguments* arguments, const ArgumentVisitor& visit,
                       TracedValue traced = TracedValue::Substituted);

// The root task's attachments of the type (HPA array, the caller's), traced "Job has [%d] targets\n"
// for targets.
int ask_root_attachments(tag_t root, int type, int* count, tag_t** objects);

// Hands the root task's targets to the visitor in order while it answers 0, each traced
// "Target No. =%d\n" (counted from 0). Without targets 33030, pushed when pushNoTargets is set.
int for_each_target(tag_t root, bool pushNoTargets, const std::function<int(tag_t target)>& visit);

}  // namespace ah
}  // namespace jolv
