// What the rule handlers share: their arguments, read and then split and passed through the
// keyword substitution one by one, and the names of the job's review tasks (release levels).
#pragma once
#include <velmora/base.h>
#include <velmora/wkf.h>

#include "jolv_ah_handler_args.hpp"

#include <functional>
#include <vector>

// The handler's arguments as the one argument reader hands them out (standard generic names, no
// preference alias, the generic arguments left out); freed with the object.
using RuleArguments = jolv::ah::HandlerArguments;

// Reads the arguments of the message and, when that succeeded and a place is given, the job of its
// task; traces the number of arguments. Returns 0 or the failing call's status.
int ReadRuleArguments(const WKF_rule_message_t& msg, RuleArguments* args, tag_t* job,
                      const char* countTrace = "Number of RH arguments = [%d]\n");

// Hands each argument's name and its value, after keyword substitution unless that is switched off
// (null when the argument has no value), to the visitor, in order. Stops at the first failing call (its status is returned) or
// at the first non-zero answer of the visitor (returned as it is). Each argument is traced with its value before and
// after the substitution, or with the value the visitor gets alone when traceNewValue is off or nothing is substituted.
using RuleArgumentVisitor = std::function<int(const char* name, const char* value)>;
int VisitRuleArguments(const RuleArguments& args, const RuleArgumentVisitor& visit, bool substitute = true,
                       bool traceNewValue = true);

// A set of users (HPA array), freed with the object.
struct UserTags {
    int count = 0;
    tag_t* users = nullptr;
    UserTags() = default;
    UserTags(const UserTags&) = delete;
    UserTags& operator=(const UserTags&) = delete;
    ~UserTags();
};

// The job's review tasks in the platform's order and their names (one name per task read so far).
struct ReviewLevels {
    int count = 0;
    tag_t* tasks = nullptr;
    std::vector<char*> names;
    ReviewLevels() = default;
    ReviewLevels(const ReviewLevels&) = delete;
    ReviewLevels& operator=(const ReviewLevels&) = delete;
    ~ReviewLevels();
    // The index of the first name equal to the text (byte for byte), -1 when none; with the trace
    // on, each comparison is traced.
    int index_of(const char* name, bool traceComparisons = false) const;
};

// Lists the job's review tasks and asks each one's name while no call fails; traces the number of
// levels. Returns 0 or the failing call's status.
int ReadReviewLevels(tag_t job, ReviewLevels* levels);
