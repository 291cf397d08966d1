// The signoff check (JOLV-RH-checkSignoff): the reviewers of the current review level must not
// be reviewers of the compared level (by default the previous one) too.
#include <jolv/jolv_doors.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_rh_signoff_checks.h>

#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/stu.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <cstring>
#include <string>

#include "jolv_rule_arguments.hpp"

namespace {

using jolv::code::kHandlerMessage;
using jolv::code::kReviewLevelNotFound;
// Must stay the same text as the "$PREVIOUS" that resolve_level compares with: read_call puts it
// in place of a missing or empty level argument, and it is then resolved like a given one.
constexpr const char* kDefaultLevel = "$PREVIOUS";

// The state of one call.
struct Call {
    WKF_rule_message_t msg;
    RuleArguments args;
    tag_t job = NULLTAG;
    jolv::HpaText levelText;
    jolv::HpaText currentLevel;
    ReviewLevels levels;
    int index = -1;
    UserTags current, compared;
    Call() = default;
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
};

// Keeps a copy of the level argument's value; a repeated argument replaces the copy. A level
// argument without a value is passed over, so the default applies later unless another one was
// given. The traced position counts all visited arguments, not just this one.
int read_level_argument(Call& c) {
    int position = 0;
    return VisitRuleArguments(c.args, [&c, &position](const char* name, const char* value) {
        ++position;
        if (!jolv::iequals(name, "level") || !value) return 0;
        c.levelText.reset(JOLV_CopyString(value));
        JOLV_TRACE("Argument (%d): Value = [%s]\n", position, value);
        return c.levelText.get() ? 0 : HPA_ERR_NO_MEMORY;
    });
}

// Arguments, current level and the level list; the failing call's status.
int read_call(Call& c) {
    int status = ReadRuleArguments(c.msg, &c.args, &c.job);
    if (status == 0) status = read_level_argument(c);
    if (status == 0 && (!c.levelText.get() || !*c.levelText.get())) {
        c.levelText.reset(JOLV_CopyString(kDefaultLevel));
        if (!c.levelText.get()) status = HPA_ERR_NO_MEMORY;
    }
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_review_task_name2(c.msg.task, &c.currentLevel.slot()));
    if (status == 0) status = ReadReviewLevels(c.job, &c.levels);
    return status;
}

// The index of the compared level, -1 when it cannot be resolved.
int resolve_level(const Call& c) {
    const char* text = c.levelText.get();
    bool previous = std::strcmp(text, "$PREVIOUS") == 0, next = std::strcmp(text, "$NEXT") == 0;
    int index = -1;
    // Example with the levels A, B and C: at B, $PREVIOUS gives 1 - 1 = 0 and $NEXT gives 1 + 1 =
    // 2. At A, $PREVIOUS gives -1, and at C, $NEXT gives 3, which equals the count; both end as -1
    // in the range test below.
    if (previous || next) {
        index = c.levels.index_of(c.currentLevel.get(), true);
        if (previous) index = index < 0 ? -1 : index - 1;
        if (next) index += 1;
    } else {
        index = c.levels.index_of(text);
        // Naming the current level itself counts as unresolved, since a level compared with itself
        // would find each of its reviewers shared.
        if (index >= 0 && c.currentLevel.get() && std::strcmp(text, c.currentLevel.get()) == 0) index = -1;
    }
    // The caller uses the result to index levels.names without another test, so the range has to
    // be settled here.
    return index >= 0 && index < c.levels.count ? index : -1;
}

const char* shown_level(const char* name) { return name ? name : ""; }

int read_level_users(tag_t job, const char* level, UserTags* out) {
    int status = 0, reviewerCount = 0;
    jolv::HpaBlock<tag_t> reviewers;
    JOLV_TRACED_CALL(status, STU_ask_reviewers(job, level, &reviewerCount, &reviewers.slot()));
    if (status != 0) return status;
    JOLV_TRACE("Reviewer Count for Level %s: %d\n", level, reviewerCount);
    if (reviewerCount > 0) {
        out->users = static_cast<tag_t*>(HPA_alloc(reviewerCount * sizeof(tag_t)));
        if (!out->users) status = HPA_ERR_NO_MEMORY;
    }
    for (int i = 0; status == 0 && i < reviewerCount; ++i) {
        JOLV_TRACE("ReviewerTag[%d] = %d\n", i, static_cast<int>(reviewers[i]));
        JOLV_TRACED_CALL(status, URG_ask_groupmember_user(reviewers[i], &out->users[i]));
        // The count grows after each filled slot: if the lookup for index 2 fails, it stays at 2
        // and the unfilled rest of the array is not counted.
        if (status == 0) out->count = i + 1;
    }
    return status;
}

// Compares the user tags pair by pair and stops at the first match. If either level has no users
// the result is false, and check answers WKF_go.
bool share_a_user(const UserTags& a, const UserTags& b) {
    for (int i = 0; i < a.count; ++i) {
        JOLV_TRACE("Check CurrentUser No. %d\n", i);
        for (int j = 0; j < b.count; ++j) {
            JOLV_TRACE("    Against CompareUser No. %d\n", j);
            if (a.users[i] == b.users[j]) return true;
        }
    }
    return false;
}

void store_shared_reviewer(const char* current, const char* compared) {
    std::string text = std::string("JOLV-RH-checkSignoff\n") +
                       "                 at least one invalid signoff user selected\n" +
                       "                 Users in Level " + current + " should not match users in Level " + compared +
                       "\n";
    DGN_store_error_s1(DGN_severity_error, kHandlerMessage, text.c_str());
}

// Resolves the two levels, reads the users of each and refuses when they share one. Each WKF_nogo
// leaves an error on the stack, either a status or the text about the shared reviewer.
WKF_decision_t check(Call& c) {
    int status = read_call(c);
    if (status != 0) {
        // The failing call's own status is dropped here: a failed read of the arguments or levels
        // is reported like a level that cannot be resolved, while a failure in read_level_users
        // below keeps its own status.
        status = kReviewLevelNotFound;
    } else if ((c.index = resolve_level(c)) < 0) {
        status = kReviewLevelNotFound;
    } else {
        const char* current = shown_level(c.currentLevel.get());
        const char* compared = c.levels.names[c.index];
        JOLV_TRACE("Check Level %s against Level %s\n", current, compared);
        status = read_level_users(c.job, current, &c.current);
        if (status == 0) status = read_level_users(c.job, compared, &c.compared);
    }
    if (status != 0) {
        DGN_store_error(DGN_severity_error, status);
        return WKF_nogo;
    }
    if (!share_a_user(c.current, c.compared)) return WKF_go;
    store_shared_reviewer(shown_level(c.currentLevel.get()), c.levels.names[c.index]);
    return WKF_nogo;
}

}  // namespace

JOLV_RULE_HANDLER(JOLV_RH_check_signoff, msg) {
        Call c;
        c.msg = msg;
        return check(c);
}
