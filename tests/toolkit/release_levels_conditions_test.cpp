/*
 * Runs release level lookups, reviewer lists, condition results and the job refresh on a job whose
 * tasks each test builds below root. Results are judged by returned tags and statuses, by what was
 * saved, and by how often platform functions ran. VT_fail_call makes a chosen call of a platform
 * function return a given status, which shows what still runs after a failure. Where setup itself
 * might call the counted functions, the counters are reset just before the call under test.
 */
#include <jolv/jolv_condition_tasks.h>
#include <jolv/jolv_release_levels.h>

#include <velmora/prv.h>
#include <velmora/wkf.h>

#include "workflow_fixture.hpp"

namespace {

using Tags = std::vector<tag_t>;

class ReleaseLevels : public jolvtest::WorkflowTest {};

// A started level wins over a pending one whatever their order: L2 is chosen although L1 comes
// first. With L2 completed the pending L1 is taken, and with L1 unassigned nothing qualifies.
TEST_F(ReleaseLevels, CurrentLevelByStateAndLevelsByExactName) {
    tag_t l1 = task(root, "L1", eWKFReviewTask, WKF_pending);
    tag_t l2 = task(root, "L2", eWKFReviewTask, WKF_started);
    tag_t level = NULLTAG;
    char name[129] = "x";
    EXPECT_EQ(JOLV_ask_current_release_level(job, &level, name), 0);
    EXPECT_EQ(level, l2);
    EXPECT_STREQ(name, "L2");
    VT_set_task_state(l2, WKF_completed);
    EXPECT_EQ(JOLV_ask_current_release_level_name(job, name), 0);
    EXPECT_STREQ(name, "L1") << "a pending level when none is started";
    VT_set_task_state(l1, WKF_unassigned);
    EXPECT_EQ(JOLV_ask_current_release_level(job, &level, name), 0);
    // No current level is a normal answer: the status stays 0, and both outputs are cleared
    // instead of keeping L1 from the previous call.
    EXPECT_EQ(level, NULLTAG);
    EXPECT_STREQ(name, "");

    EXPECT_EQ(JOLV_find_release_level(job, "L2", &level), 0);
    EXPECT_EQ(level, l2);
    // The comparison is case-sensitive, and a miss overwrites the tag found before.
    EXPECT_EQ(JOLV_find_release_level(job, "l2", &level), 0);
    EXPECT_EQ(level, NULLTAG);
}

TEST_F(ReleaseLevels, ReviewersByMemberTypeAndFilter) {
    tag_t level = task(root, "L1", eWKFReviewTask, WKF_started);
    tag_t team = task(level, "select-signoff-team", eWKFTask);
    tag_t pool = VT_create_resource_pool(NULLTAG, NULLTAG, false);
    tag_t member = current_groupmember();
    // A signoff without a member. The per-task query leaves it out under every filter used below,
    // even SIGNOFF_UNDEFINED, while JOLV_ask_reviewers lists it as NULLTAG.
    VT_add_signoff(team, NULLTAG, SIGNOFF_GROUPMEMBER);
    tag_t s_pool = VT_add_signoff(team, pool, SIGNOFF_RESOURCEPOOL);
    tag_t s_member = VT_add_signoff(team, member, SIGNOFF_GROUPMEMBER);

    struct Case {
        int filter;
        Tags members, signoffs;
    } cases[] = {
        {SIGNOFF_GROUPMEMBER, {member}, {s_member}},
        {SIGNOFF_RESOURCEPOOL, {pool}, {s_pool}},
        {SIGNOFF_UNDEFINED, {pool, member}, {s_pool, s_member}},
    };
    for (const Case& c : cases) {
        int n = 0;
        tag_t* members = nullptr;
        int* types = nullptr;
        tag_t* signoffs = nullptr;
        EXPECT_EQ(JOLV_ask_task_reviewers(level, &n, &members, &types, &signoffs, c.filter), 0);
        // The vector copies the tags, so the comparison is done before the array is freed.
        EXPECT_EQ(Tags(signoffs, signoffs + n), c.signoffs) << c.filter;
        HPA_free(signoffs);
        HPA_free(types);
        EXPECT_EQ(take(n, members), c.members) << c.filter;
    }
    int n = 0;
    tag_t* list = nullptr;
    EXPECT_EQ(JOLV_ask_reviewers_groupmembers(job, "L1", &n, &list), 0);
    EXPECT_EQ(take(n, list), (Tags{member}));
    EXPECT_EQ(JOLV_ask_reviewers_resourcepools(job, "L1", &n, &list), 0);
    EXPECT_EQ(take(n, list), (Tags{pool}));
    EXPECT_EQ(JOLV_ask_reviewers(job, "L1", &n, &list), 0);
    EXPECT_EQ(take(n, list), (Tags{NULLTAG, pool, member})) << "every signoff, also one without member";
    // An unknown level name is no error: the status is 0, the count 0 and the list null, so there
    // is nothing to free.
    EXPECT_EQ(JOLV_ask_reviewers_groupmembers(job, "L9", &n, &list), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_NE(log().find("Member[1] does not match filter"), std::string::npos);
}

TEST_F(ReleaseLevels, ALevelWithoutTeamReadsItsOwnSignoffs) {
    tag_t level = task(root, "L1", eWKFReviewTask, WKF_started);
    tag_t member = current_groupmember();
    VT_add_signoff(level, member, SIGNOFF_GROUPMEMBER);
    int n = 0;
    tag_t* members = nullptr;
    int* types = nullptr;
    // The signoff hangs on the level itself, without a select-signoff-team task below it, and is
    // still found. A null signoffs pointer is accepted when the caller does not want that array.
    EXPECT_EQ(JOLV_ask_task_reviewers(level, &n, &members, &types, nullptr, SIGNOFF_UNDEFINED), 0);
    HPA_free(types);
    EXPECT_EQ(take(n, members), (Tags{member}));
    tag_t* list = nullptr;
    // The query by job and level name does not fall back to the level's own signoffs as the
    // per-task query does, so the same level yields an empty list.
    EXPECT_EQ(JOLV_ask_reviewers(job, "L1", &n, &list), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(list, nullptr);
}

class ConditionTasks : public jolvtest::WorkflowTest {
protected:
    // Gives -1 when no result was saved, which keeps "never set" apart from a saved 0.
    int saved_result(tag_t t) {
        int result = -1;
        return VT_condition_result(t, &result) ? result : -1;
    }
};

TEST_F(ConditionTasks, TheFirstOfTwoWithTheNameIsSet) {
    tag_t first = task(root, "C", eWKFConditionTask);
    tag_t second = task(root, "C", eWKFConditionTask);
    tag_t found = NULLTAG;
    EXPECT_EQ(JOLV_get_condition_task_by_name(job, "c", &found), 0);
    EXPECT_EQ(found, NULLTAG);
    EXPECT_EQ(JOLV_set_named_condition_task_result(job, "C", JOLV_QDKWKF_CONDITION_RESULT_TRUE), 0);
    EXPECT_EQ(saved_result(first), 1);
    EXPECT_EQ(saved_result(second), -1);
    EXPECT_EQ(VT_lock_holder(first), 0) << "the lock is given back";
}

TEST_F(ConditionTasks, AJobWithoutConditionTasks) {
    tag_t found = 5;
    EXPECT_EQ(JOLV_get_condition_task_by_name(job, "C", &found), 0);
    EXPECT_EQ(found, NULLTAG);
    int errors = VT_error_count();
    // The plain lookup treats a missing task as success with NULLTAG, but setting a result by name
    // has to fail, or the caller would believe it was saved.
    EXPECT_EQ(JOLV_set_named_condition_task_result(job, "C", 1), 33080);
    EXPECT_EQ(VT_error_count(), errors) << "nothing is stored";
}

TEST_F(ConditionTasks, ATaskLockedByAnotherSessionIsNotReportedAsSet) {
    tag_t c = task(root, "C", eWKFConditionTask);
    VT_lock_by_other_session(c, "bert", "node2");
    EXPECT_EQ(JOLV_set_condition_task_result(c, 1), 33030);
    EXPECT_EQ(saved_result(c), -1);
    EXPECT_EQ(VT_call_count("WKF_set_condition_task_result"), 0);
    // One refresh tries to take the lock and the other gives it back. The set call between them is
    // skipped.
    EXPECT_EQ(VT_call_count("PRV_refresh"), 2) << "the release still runs";
}

// The steps run as refresh to lock, set, save, refresh to unlock. A failure in one of the first
// three leaves nothing saved; a failed unlock still returns 91, though the result is already
// stored. The second refresh runs in all four cases, even when the first one failed.
TEST_F(ConditionTasks, EachFailingStepGivesANonZeroResult) {
    struct Case {
        const char* function;
        long nth;
        bool set;
    } cases[] = {
        {"PRV_refresh", 1, false},
        {"WKF_set_condition_task_result", 1, false},
        {"PRV_save", 1, false},
        {"PRV_refresh", 2, true},
    };
    for (const Case& c : cases) {
        tag_t t = task(root, "C", eWKFConditionTask);
        VT_clear_failures();
        // Reset after the task is made, so that the expected two refreshes belong to this round's
        // call alone.
        VT_reset_call_counts();
        VT_fail_call(c.function, c.nth, 91);
        EXPECT_EQ(JOLV_set_condition_task_result(t, 0), 91) << c.function << " " << c.nth;
        EXPECT_EQ(VT_call_count("PRV_refresh"), 2) << c.function;
        EXPECT_EQ(saved_result(t) == 0, c.set) << c.function;
    }
}

class JobRefresh : public jolvtest::WorkflowTest {};

TEST_F(JobRefresh, FinishedLevelsAreSkippedAndTheJobComesLast) {
    tag_t done = task(root, "L1", eWKFReviewTask, WKF_completed);
    VT_add_signoff(done, NULLTAG, SIGNOFF_GROUPMEMBER);
    tag_t target = VT_create_workspace_object("Folder", "t");
    tag_t reference = VT_create_workspace_object("Folder", "r");
    VT_attach(root, target, 1);
    VT_attach(root, reference, 3);
    VT_reset_call_counts();
    EXPECT_EQ(JOLV_refresh_entire_job(job), 0);
    EXPECT_EQ(VT_call_count("PRV_refresh"), 0) << "no signoff of a finished level, no loadable target";
    // The target and the reference are each loaded once.
    EXPECT_EQ(VT_call_count("PRV_load"), 2);
    EXPECT_EQ(VT_call_count("WKF_ask_attachments"), 3);
    EXPECT_EQ(VT_call_count("WKF_refresh_entire_job"), 1);
    EXPECT_NE(log().find("level_task=0 state [completed] "), std::string::npos);

    // Reopening the level brings its signoff into the walk, which adds one refresh to the one
    // caused by the failed load.
    VT_set_task_state(done, WKF_started);
    VT_reset_call_counts();
    VT_fail_call("PRV_load", 1, 7013);
    EXPECT_EQ(JOLV_refresh_entire_job(job), 0) << "a successful re-read lets the walk go on";
    EXPECT_EQ(VT_call_count("PRV_refresh"), 2) << "the signoff, then the target whose load failed";

    VT_reset_call_counts();
    // Failing the third and last attachment query shows the order: the walk ends with 92 before
    // the job's own refresh is reached.
    VT_fail_call("WKF_ask_attachments", 3, 92);
    EXPECT_EQ(JOLV_refresh_entire_job(job), 92);
    EXPECT_EQ(VT_call_count("WKF_refresh_entire_job"), 0);
}

}  // namespace
