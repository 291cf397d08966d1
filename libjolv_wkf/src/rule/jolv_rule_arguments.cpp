// The arguments and the review levels of the rule handlers.
#include "jolv_rule_arguments.hpp"

#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/qdk.h>
#include <velmora/vl.h>

#include <cstring>

namespace {
// Passing a null pointer to a %s format is undefined, so missing texts are replaced for the trace.
const char* shown(const char* text) { return text ? text : "(null)"; }
}  // namespace

int ReadRuleArguments(const WKF_rule_message_t& msg, RuleArguments* args, tag_t* job, const char* countTrace) {
    int status = jolv::ah::read_arguments(msg, args);
    if (status == 0 && job) JOLV_TRACED_CALL(status, WKF_ask_job(msg.task, job));
    // Runs after a failure too. A caller's countTrace must hold exactly one integer conversion.
    JOLV_TRACE(countTrace, args->count);
    return status;
}

int VisitRuleArguments(const RuleArguments& args, const RuleArgumentVisitor& visit, bool substitute,
                       bool traceNewValue) {
    return jolv::ah::split_each_argument(args, substitute, [&](const char* name, const char* value,
                                                               const char* substituted) {
        if (substitute && traceNewValue) {
            JOLV_TRACE("Argument = [%s]\tValue = [%s]\tNew Value = [%s]\n", shown(name), shown(value),
                       shown(substituted));
            return visit(name ? name : "", substituted);
        }
        // A missing name reaches the visitor as "", but a missing value stays null, so visitors
        // must test the value.
        const char* passed = substitute ? substituted : value;
        JOLV_TRACE("Argument = [%s]\tValue = [%s]\n", shown(name), shown(passed));
        return visit(name ? name : "", passed);
    });
}

UserTags::~UserTags() { HPA_free(users); }

ReviewLevels::~ReviewLevels() {
    // Each name is its own HPA block and is freed singly before the task array.
    for (char* name : names) HPA_free(name);
    HPA_free(tasks);
}

int ReviewLevels::index_of(const char* name, bool traceComparisons) const {
    // A null text skips the loop and gives -1. An index found here is also valid for tasks, since
    // names are added in task order without gaps.
    for (size_t i = 0; name && i < names.size(); ++i) {
        if (traceComparisons) JOLV_TRACE("Comparing %s <-> %s\n", names[i], name);
        if (names[i] && std::strcmp(names[i], name) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Expects an empty object: the task pointer is overwritten and names are appended.
int ReadReviewLevels(tag_t job, ReviewLevels* levels) {
    int status = 0;
    JOLV_TRACED_CALL(status, WKF_get_type_tasks(job, eWKFReviewTask, &levels->count, &levels->tasks));
    // Reserving first means push_back need not allocate, so no name just received can be lost to a
    // failed allocation.
    levels->names.reserve(status == 0 ? static_cast<size_t>(levels->count) : 0);
    for (int i = 0; status == 0 && i < levels->count; ++i) {
        char* name = nullptr;
        JOLV_TRACED_CALL(status, WKF_ask_name2(levels->tasks[i], &name));
        // If the second of three names fails, names holds one entry while count stays 3; loops
        // over names must use its own size.
        if (status == 0) levels->names.push_back(name);
    }
    JOLV_TRACE("Number of Signoff Levels: %d\n", levels->count);
    return status;
}
