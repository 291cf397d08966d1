// The decision core of a running job: review levels decided, do tasks completed or commented, jobs
// deleted, the locks over the task tree, the lock diagnostic and the error-stack report. Standard output
// and error are captured where the console lines count.
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "task_decisions.hpp"
#include "ue_fixture.hpp"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

struct Action {
    tag_t task;
    int action;
    std::string comment;
    bool operator==(const Action& o) const { return task == o.task && action == o.action && comment == o.comment; }
};

class TaskDecisions : public jolvtest::UserExitTest {
protected:
    void SetUp() override {
        UserExitTest::SetUp();
        unsetenv("JOLV_SET_DECISION_NO_SRT");
        VT_set_clock(1765800000000LL);
        ASSERT_EQ(URG_ask_current_groupmember(&member), 0);
        job = VT_create_job("ECO-1", &root);
        VT_set_task_state(root, WKF_started);
        target = VT_create_workspace_object("Folder", "target");
        VT_attach(root, target, WKF_target_attachment);
        start_depth = depth_marker();
        live_before = VT_live_hpa_blocks();
    }
    void TearDown() override {
        EXPECT_EQ(VT_live_hpa_blocks(), live_before) << "HPA blocks left behind";
        EXPECT_EQ(depth_marker(), start_depth) << "trace depth changed";
        unsetenv("JOLV_SET_DECISION_NO_SRT");
    }
    // The blanks in front of a marker line: the trace depth.
    std::string depth_marker() {
        static int n = 0;
        std::string mark = "depth marker " + std::to_string(++n);
        JOLV_TRACE("%s\n", mark.c_str());
        std::string text = log();
        size_t at = text.rfind(mark), from = at;
        while (from > 0 && text[from - 1] == ' ') --from;
        return text.substr(from, at - from);
    }
    tag_t task(tag_t parent, const char* name, int type, int state) {
        tag_t t = VT_create_sub_task(parent, name);
        VT_set_task_type(t, type);
        VT_set_task_state(t, state);
        return t;
    }
    // Review level L1 (started) with its team task holding a signoff of the member, and its decision task.
    void review_level(const char* name = "L1", tag_t signer = NULLTAG) {
        level = task(root, name, eWKFReviewTask, WKF_started);
        tag_t team = task(level, "select-signoff-team", eWKFSelectSignoffTask, WKF_completed);
        signoff = VT_add_signoff(team, signer ? signer : member, SIGNOFF_GROUPMEMBER);
        signoffs = task(level, "perform-signoffs", eWKFPerformSignoffTask, WKF_started);
    }
    static std::vector<Action> actions() {
        std::vector<Action> out;
        for (int i = 0; i < VT_task_action_count(); ++i) {
            Action a{};
            const char* comment = nullptr;
            VT_task_action(i, &a.task, &a.action, &comment);
            a.comment = comment ? comment : "";
            out.push_back(a);
        }
        return out;
    }
    std::vector<tag_t> tree() const {
        std::vector<tag_t> all{job, root};
        for (tag_t t : extra) all.push_back(t);
        return all;
    }
    int pushed(int code) const {
        int n = 0;
        for (int i = 0; i < VT_error_count(); ++i) n += VT_error_code(i) == code && VT_error_severity(i) == 3;
        return n;
    }
    int decide(int decision, const char* levelName = "any", tag_t given = NULLTAG, bool* found = nullptr) {
        bool flag = false;
        CaptureStdout();
        int rc = JOLV_set_decision(job, given, levelName, decision, "looks fine", found ? found : &flag);
        out = GetCapturedStdout();
        return rc;
    }
    int complete(const char* name, bool commentOnly, tag_t given = NULLTAG, bool* done = nullptr) {
        bool flag = false;
        CaptureStdout();
        int rc = JOLV_complete_task(job, given, name, "done by robot", commentOnly, done ? done : &flag);
        out = GetCapturedStdout();
        return rc;
    }
    bool said(const std::string& line) const { return out.find(line) != std::string::npos; }

    tag_t member = NULLTAG, job = NULLTAG, root = NULLTAG, target = NULLTAG;
    tag_t level = NULLTAG, signoff = NULLTAG, signoffs = NULLTAG;
    std::vector<tag_t> extra;
    std::string out, start_depth;
    long live_before = 0;
};

// ---- Refresh and locks ----

TEST_F(TaskDecisions, ALevelTaskInStateEightKeepsItsSignoffsUnrefreshed) {
    tag_t done = task(root, "L0", eWKFReviewTask, 8);
    VT_add_signoff(done, member, SIGNOFF_GROUPMEMBER);
    review_level();
    setenv("JOLV_SET_DECISION_NO_SRT", "ignore", 1);
    VT_reset_call_counts();
    EXPECT_EQ(complete("any", false), 0);
    EXPECT_EQ(VT_call_count("WKF_ask_attachments"), 1);  // only L1's signoffs
    EXPECT_TRUE(logged("level_task=0 state [completed] \n"));
    EXPECT_TRUE(logged("level_task=1 state [started] \n"));
}

// The objects whose diagnostic ran before each lock change, in order ("<name> [<type>]").
std::vector<std::string> described_before(const std::string& log, const char* verb) {
    std::vector<std::string> out;
    std::regex line(std::string("Before ") + verb + " WKF(Job|Task)\n[^\n]*\n[^\n]*\n([^\n]*):\n");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[2]);
    return out;
}

TEST_F(TaskDecisions, LockingWalksTheTreeDepthFirstAndUnlockingReleasesIt) {
    tag_t a = task(root, "A", eWKFDoTask, WKF_started);
    tag_t a1 = task(a, "A1", eWKFDoTask, WKF_pending);
    tag_t a2 = task(a, "A2", eWKFDoTask, WKF_pending);
    tag_t b = task(root, "B", eWKFDoTask, WKF_pending);
    extra = {a, a1, a2, b};
    EXPECT_EQ(lock_job(job, true), 0);
    for (tag_t t : tree()) EXPECT_EQ(VT_lock_holder(t), 1) << t;
    EXPECT_EQ(described_before(log(), "locking"),
              (std::vector<std::string>{"ECO-1 [WKFJob]", "ECO-1 [WKFTask]", "A [WKFDoTask]", "A1 [WKFDoTask]",
                                        "A2 [WKFDoTask]", "B [WKFDoTask]"}));
    EXPECT_TRUE(logged("Lock Token:\tKDB_modify_lock\n"));
    EXPECT_EQ(lock_job(job, false), 0);
    for (tag_t t : tree()) EXPECT_EQ(VT_lock_holder(t), 0) << t;
}

TEST_F(TaskDecisions, LockingStopsAtAJobWhoseLockFails) {
    extra = {task(root, "A", eWKFDoTask, WKF_started)};
    VT_lock_by_other_session(job, "bert", "node7");
    EXPECT_EQ(lock_job(job, true), KDB_locked_by_other);
    EXPECT_EQ(VT_lock_holder(root), 0);
    EXPECT_EQ(VT_lock_holder(extra[0]), 0);
}

TEST_F(TaskDecisions, UnlockingGoesOnAfterAFailedRelease) {
    tag_t a = task(root, "A", eWKFDoTask, WKF_started);
    tag_t a1 = task(a, "A1", eWKFDoTask, WKF_pending);
    tag_t b = task(root, "B", eWKFDoTask, WKF_pending);
    extra = {a, a1, b};
    struct Case {
        const char* call;
        long nth;  // which call fails while unlocking
        std::vector<tag_t> still_locked;
    } cases[] = {
        {"PRV_refresh", 1, {job}},   // the job's own release
        {"ELM_describe", 5, {}},     // the diagnostic before the middle task A (the mend: it is released)
        {"PRV_refresh", 3, {a}},     // A's release: its subtask and B are still released
    };
    for (const Case& c : cases) {
        ASSERT_EQ(lock_job(job, true), 0);
        VT_fail_call(c.call, c.nth, 4711);
        EXPECT_EQ(lock_job(job, false), 4711) << c.call << "#" << c.nth;
        VT_clear_failures();
        for (tag_t t : tree()) {
            bool locked = std::find(c.still_locked.begin(), c.still_locked.end(), t) != c.still_locked.end();
            EXPECT_EQ(VT_lock_holder(t), locked ? 1 : 0) << c.call << "#" << c.nth << " object " << t;
        }
        for (tag_t t : c.still_locked) PRV_refresh(t, false);
    }
}

// A decision that unwinds between its lock and its unlock leaves its JobLocks holder to give the locks back.
TEST_F(TaskDecisions, JobLocksGivesBackWhatItStillHoldsAtItsEnd) {
    tag_t a = task(root, "A", eWKFDoTask, WKF_started);
    tag_t a1 = task(a, "A1", eWKFDoTask, WKF_pending);
    extra = {a, a1};
    struct Case {
        const char* what;
        const char* failing;  // the call that fails while locking, none when null
        long nth;
        int lock_status;
        bool unlocked_by_scope;
    } cases[] = {
        {"a holder that ends holding the whole tree", nullptr, 0, 0, false},
        {"a lock that failed half-way (A's refresh)", "PRV_refresh", 3, 4711, false},
        {"a holder whose scope unlocked", nullptr, 0, 0, true},
    };
    for (const Case& c : cases) {
        {
            JobLocks locks(job);
            if (c.failing) VT_fail_call(c.failing, c.nth, 4711);
            EXPECT_EQ(locks.lock(), c.lock_status) << c.what;
            VT_clear_failures();
            EXPECT_EQ(VT_lock_holder(job), 1) << c.what;
            if (c.unlocked_by_scope) {
                EXPECT_EQ(locks.unlock(), 0) << c.what;
            }
        }
        for (tag_t t : tree()) EXPECT_EQ(VT_lock_holder(t), 0) << c.what << ": object " << t;
    }
}

TEST_F(TaskDecisions, TheLockDiagnosticNamesStateLockAndHolder) {
    EXPECT_EQ(verify_elo_lock(target), 0);
    EXPECT_TRUE(logged("target [Folder]:\n"));
    EXPECT_TRUE(logged("State Token:\tKDB_inst_is_loaded\n"));
    EXPECT_TRUE(logged("Lock Token:\tKDB_no_lock\n"));
    EXPECT_FALSE(logged("Who Locked"));
    VT_lock_by_other_session(target, "bert", "node7");
    EXPECT_EQ(verify_elo_lock(target), 0);
    EXPECT_TRUE(logged("Lock Token:\tKDB_read_lock\n"));
    EXPECT_TRUE(std::regex_search(log(), std::regex("Who Locked:\tbert on node7 login 2025-12-15 \\d\\d:\\d\\d:00\n")))
        << log();
    VT_lock_by_other_session(target, nullptr, nullptr);
}

TEST_F(TaskDecisions, TheErrorStackReportLetsOnlyPropertyNotFoundPass) {
    struct Case {
        int severity, code, result;
    } cases[] = {{3, 38015, 0}, {1, 38015, 0}, {4, 38015, 0}, {3, 4711, 4711}};
    for (const Case& c : cases) {
        DGN_clear_errors();
        DGN_store_error(c.severity, c.code);
        EXPECT_EQ(ReportErrorStack(c.code), c.result) << c.severity << "/" << c.code;
    }
    EXPECT_TRUE(logged("errorcode 38015 (PPY_not_found) can be ignored\n"));
    EXPECT_TRUE(logged("(DGN_severity_information - error code = 38015)\n"));
    char* text = nullptr;
    ASSERT_EQ(DGN_ask_error_text(4711, &text), 0);
    EXPECT_TRUE(logged(std::string(text) + " (error code = 4711)\n"));
    HPA_free(text);
}

// ---- Decisions ----

TEST_F(TaskDecisions, ADecisionIsSetOnTheCurrentLevelAndTheActionFollows) {
    review_level();
    struct Case {
        int decision;
        const char* line;
        int action;
        const char* comment;
    } cases[] = {
        {89, "set decision = STU_approve_decision\n", WKF_approve_action, "approved by jolv_set_decision"},
        {78, "set decision = STU_reject_decision\n", WKF_reject_action, "rejected by jolv_set_decision"},
        {0, "set decision = STU_no_decision\n", 0, nullptr},
    };
    for (const Case& c : cases) {
        int before = VT_task_action_count();
        bool found = false;
        EXPECT_EQ(decide(c.decision, "any", NULLTAG, &found), 0) << c.decision;
        EXPECT_TRUE(found);
        const char* comment = nullptr;
        tag_t by = NULLTAG;
        EXPECT_EQ(VT_signoff_decision(signoff, &comment, &by), c.decision);
        EXPECT_STREQ(comment, "looks fine");
        tag_t anna = NULLTAG;
        URG_ask_groupmember_user(member, &anna);
        EXPECT_EQ(by, anna);
        EXPECT_TRUE(said("current level = L1\n")) << out;
        EXPECT_TRUE(said("state of perform-signoffs task = started\n")) << out;
        EXPECT_TRUE(said(c.line)) << out;
        std::vector<Action> made = actions();
        if (c.comment) {
            ASSERT_EQ(made.size(), static_cast<size_t>(before + 1)) << c.decision;
            EXPECT_EQ(made.back(), (Action{level, c.action, c.comment}));
        } else {
            EXPECT_EQ(made.size(), static_cast<size_t>(before)) << c.decision;
        }
        VT_set_task_state(level, WKF_started);
        for (tag_t t : {job, root, level, signoffs}) EXPECT_EQ(VT_lock_holder(t), 0);
    }
}

TEST_F(TaskDecisions, ADecisionThatCompletesTheLevelTriggersNothing) {
    review_level();
    VT_set_decision_outcome(signoffs, 2, WKF_completed);  // accepted with a warning, the level is done
    EXPECT_EQ(decide(89), 0);
    EXPECT_EQ(VT_signoff_decision(signoff, nullptr, nullptr), 89);
    EXPECT_TRUE(actions().empty());
    EXPECT_TRUE(said("state of perform-signoffs task = completed\n")) << out;
}

TEST_F(TaskDecisions, AGivenTaskLeadsToItsReviewLevel) {
    review_level();
    tag_t doTask = task(root, "D1", eWKFDoTask, WKF_started);
    EXPECT_EQ(decide(89, "any", signoffs), 0);
    EXPECT_EQ(VT_signoff_decision(signoff, nullptr, nullptr), 89);
    EXPECT_TRUE(said("current level = L1\n")) << out;
    EXPECT_EQ(decide(89, "any", doTask), kNoStartedReviewTask);
    EXPECT_EQ(pushed(kNoStartedReviewTask), 1);
}

TEST_F(TaskDecisions, AUserWithoutASignoffIsRefusedAndTheJobUnlocked) {
    VT_add_user("bert", "Bert", nullptr, false, "eng");
    tag_t bert = NULLTAG, bertMember = NULLTAG, eng = NULLTAG;
    URG_find_user("bert", &bert);
    URG_find_group("eng", &eng);
    int n = 0;
    tag_t* members = nullptr;
    ASSERT_EQ(URG_find_groupmembers_by_group(eng, &n, &members), 0);
    for (int i = 0; i < n; ++i) {
        tag_t user = NULLTAG;
        URG_ask_groupmember_user(members[i], &user);
        if (user == bert) bertMember = members[i];
    }
    HPA_free(members);
    ASSERT_NE(bertMember, NULLTAG);
    review_level("L1", bertMember);
    EXPECT_EQ(decide(89), WKF_ERR_NOT_A_REVIEWER);
    EXPECT_EQ(VT_signoff_decision(signoff, nullptr, nullptr), 0);
    EXPECT_TRUE(actions().empty());
    for (tag_t t : {job, root, level, signoffs}) EXPECT_EQ(VT_lock_holder(t), 0);
}

TEST_F(TaskDecisions, WithoutAStartedTaskOrTheRightNameNothingIsDecided) {
    for (bool review : {true, false}) {
        const int code = review ? kNoStartedReviewTask : kNoStartedDoTask;
        DGN_clear_errors();
        unsetenv("JOLV_SET_DECISION_NO_SRT");
        EXPECT_EQ(review ? decide(89) : complete("any", false), code);
        EXPECT_EQ(pushed(code), 1);
        for (const char* value : {"ignore", "IGNORE"}) {
            setenv("JOLV_SET_DECISION_NO_SRT", value, 1);
            DGN_clear_errors();
            EXPECT_EQ(review ? decide(89) : complete("any", false), 0) << value;
            EXPECT_EQ(VT_error_count(), 0) << value;
            EXPECT_EQ(VT_lock_holder(job), 0);
            EXPECT_FALSE(logged(std::string("Before locking")));
        }
    }
    unsetenv("JOLV_SET_DECISION_NO_SRT");
    review_level();
    tag_t doTask = task(root, "D1", eWKFDoTask, WKF_started);
    EXPECT_EQ(decide(89, "L2"), 0);
    EXPECT_EQ(complete("D9", false), 0);
    EXPECT_EQ(VT_call_count("WKF_set_decision"), 0);
    EXPECT_TRUE(actions().empty());
    for (tag_t t : {job, root, level, doTask}) EXPECT_EQ(VT_lock_holder(t), 0);
    EXPECT_TRUE(logged("Before unlocking WKFJob"));
}

// A level or task name matches the current one in any letter case; the wildcard is "any" in lower case only,
// and no name matches nothing.
TEST_F(TaskDecisions, NamesMatchInAnyCaseTheWildcardOnlyInLowerCase) {
    review_level();
    tag_t doTask = task(root, "D1", eWKFDoTask, WKF_started);
    struct Case {
        bool review;
        const char* name;
        bool acts;
    } cases[] = {
        {true, "ANY", false},  {true, nullptr, false},  {true, "l1", true},
        {false, "Any", false}, {false, nullptr, false}, {false, "d1", true},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.review ? "level " : "task ") + (c.name ? c.name : "(null)");
        long decisions = VT_call_count("WKF_set_decision");
        int before = VT_task_action_count();
        EXPECT_EQ(c.review ? decide(0, c.name) : complete(c.name, false), 0) << what;
        if (c.review) {
            EXPECT_EQ(VT_call_count("WKF_set_decision") - decisions, c.acts ? 1 : 0) << what;
        } else {
            std::vector<Action> made = actions();
            EXPECT_EQ(made.size(), static_cast<size_t>(before + (c.acts ? 2 : 0))) << what;
            if (c.acts) {
                EXPECT_EQ(made.back(), (Action{doTask, WKF_complete_action, "done by robot"})) << what;
            }
        }
        for (tag_t t : {job, root, level, doTask}) EXPECT_EQ(VT_lock_holder(t), 0) << what;
    }
}

// ---- Completion ----

TEST_F(TaskDecisions, TheFirstStartedDoTaskIsCompleted) {
    tag_t waiting = task(root, "D0", eWKFDoTask, WKF_pending);
    tag_t first = task(root, "D1", eWKFDoTask, WKF_started);
    task(root, "D2", eWKFDoTask, WKF_started);
    bool done = false;
    EXPECT_EQ(complete("any", false, NULLTAG, &done), 0);
    EXPECT_TRUE(done);
    EXPECT_EQ(actions(), (std::vector<Action>{{first, -1, ""}, {first, WKF_complete_action, "done by robot"}}));
    EXPECT_TRUE(said("current task = D1\n")) << out;
    EXPECT_TRUE(said("state of do-task = started\n")) << out;
    EXPECT_TRUE(said("state of do task = completed\n")) << out;
    EXPECT_EQ(VT_lock_holder(first), 0);
    (void)waiting;
}

TEST_F(TaskDecisions, ACommentOnlyIsWrittenAndSaved) {
    tag_t first = task(root, "D1", eWKFDoTask, WKF_started);
    bool done = false;
    EXPECT_EQ(complete("d1", true, NULLTAG, &done), 0);
    EXPECT_TRUE(done);
    EXPECT_TRUE(actions().empty());
    EXPECT_STREQ(VT_get_saved_prop_string(first, "comments"), "done by robot");
    EXPECT_EQ(VT_lock_holder(first), 0);
}

TEST_F(TaskDecisions, AGivenTaskIsCompletedOnlyWhenItIsAStartedDoTask) {
    review_level();
    tag_t pending = task(root, "D1", eWKFDoTask, WKF_pending);
    tag_t started = task(root, "D2", eWKFDoTask, WKF_started);
    bool done = true;
    EXPECT_EQ(complete("any", false, level, &done), 0);  // a review task: nothing, kept as described
    EXPECT_FALSE(done);
    EXPECT_TRUE(said("current task = L1\n")) << out;
    EXPECT_EQ(VT_error_count(), 0);
    EXPECT_EQ(complete("any", false, pending), kNoStartedDoTask);
    EXPECT_TRUE(actions().empty());
    EXPECT_EQ(complete("any", false, started), 0);
    EXPECT_EQ(actions().back(), (Action{started, WKF_complete_action, "done by robot"}));
}

// ---- Deletion ----

TEST_F(TaskDecisions, AJobReferencedOnlyByItsTasksIsDeleted) {
    task(root, "D1", eWKFDoTask, WKF_started);
    EXPECT_EQ(JOLV_delete_job(job), 0);
    EXPECT_FALSE(VT_object_exists(job));
    EXPECT_TRUE(logged("Job has been found and can be deleted directly. \n"));
}

TEST_F(TaskDecisions, AJobAFolderHoldsIsKeptAndEveryReferenceListed) {
    tag_t folder = VT_create_workspace_object("Folder", "Parked jobs");
    VT_set_prop_tags(folder, "contents", 1, &job);
    CaptureStdout();
    CaptureStderr();
    EXPECT_EQ(JOLV_delete_job(job), kJobStillReferenced);
    std::string err = GetCapturedStderr();
    out = GetCapturedStdout();
    EXPECT_TRUE(VT_object_exists(job));
    EXPECT_EQ(pushed(kJobStillReferenced), 1);
    EXPECT_NE(err.find("ERROR: Job is referenced by other objects, it can not be deleted while the references are not "
                       "removed.\n"),
              std::string::npos);
    char* folderText = nullptr;
    ASSERT_EQ(KDB_tag_to_string(folder, &folderText), 0);
    std::string line = std::string("reference 1 = Parked jobs of type Folder [tag=") + folderText + "]\n";
    HPA_free(folderText);
    EXPECT_NE(err.find("reference 0 = ECO-1 of type WKFTask [tag="), std::string::npos) << err;
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_EQ(VT_lock_holder(job), 0);
}

TEST_F(TaskDecisions, AFailedDeleteReleasesTheJobAndOnlyJobsAreDeleted) {
    VT_fail_call("PRV_delete", 1, 4711);
    EXPECT_EQ(JOLV_delete_job(job), 4711);
    VT_clear_failures();
    EXPECT_TRUE(VT_object_exists(job));
    EXPECT_EQ(VT_lock_holder(job), 0);

    VT_item_t item = VT_build_item("Item", "P-1800", "Plate", "A");
    VT_reset_call_counts();
    EXPECT_EQ(JOLV_delete_job(item.revs[0]), 1);
    EXPECT_TRUE(VT_object_exists(item.revs[0]));
    EXPECT_EQ(VT_call_count("PRV_refresh"), 0);
    EXPECT_EQ(VT_call_count("PRV_delete"), 0);
    EXPECT_EQ(VT_call_count("DGN_store_error"), 0);
}

}  // namespace
