// The workflow start after revision operations, through the host: the post actions on the revise, save-as,
// save and deep-copy messages start the workflow JOLV_WORKFLOWS_BY_TYPE names for the object's type and action.
#include <jolv/jolv_profile.h>
#include <jolv/jolv_ue_actions.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/hks.h>
#include <velmora/prv.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "hpa_text.hpp"
#include "ue_fixture.hpp"

namespace {

// Exercises the workflow start that follows revise, save-as, new and deep-copy by sending the
// platform's messages and reading back what they left behind. The fixture binds four post actions
// to one revision type and defines two process templates; a test then sets the preference rows,
// builds a revision and passes it through run(). The outcome is read from the object's stage list,
// the error stack, the call counters and the log. Failures are injected before the message is
// sent, and tests that change rows or retry reads switch the preference cache off first.
enum class Operation { Revise, SaveAs, New, DeepCopy };

class WorkflowStart : public jolvtest::UserExitTest {
protected:
    void SetUp() override {
        UserExitTest::SetUp();
        // The tests rely on DesignRevision counting as an ItemRevision, so a row written for
        // ItemRevision also applies to the objects built here.
        VT_define_item_type("Design", "Item", "DesignRevision", "Design Master", "Design Revision Master");
        release_flow = VT_define_process_template("ReleaseFlow", nullptr);
        change = VT_define_process_template("Change", nullptr);
        bind("revise", JOLV_UE_PostCopyRev);
        bind("saveas", JOLV_UE_PostCreateFromRev);
        bind("save", JOLV_UE_PostCreateRev);
        bind("deepcopy", JOLV_UE_PostDeepCopy);
    }
    // Returns void because ASSERT_EQ can only be used in a function without a return value.
    static void bind(const char* message, HKS_function_t action) {
        HKS_method_t method = VT_define_method("DesignRevision", nullptr, message);
        ASSERT_EQ(HKS_add_action(method, HKS_post_action, action, nullptr), 0);
    }
    // The counter gives every call a new item id (D-1, D-2, ...), so an earlier case's job cannot
    // show up on a later object.
    tag_t revision() { return VT_build_item("Design", ("D-" + std::to_string(++items_)).c_str(), "d", "A").revs[0]; }
    // The operation's message with the object where the action reads it.
    static int run(Operation op, tag_t object) {
        // The revise, save-as and deep-copy messages pass their result by address, so the object
        // goes into locals that live until the message returns; deep copy gets a one-element array
        // through objects.
        tag_t copied = object;
        tag_t* objects = &copied;
        int count = 1;
        switch (op) {
            case Operation::Revise:
                return VLH_call_method("DesignRevision", nullptr, "revise", object, object, "B", &copied);
            case Operation::SaveAs:
                return VLH_call_method("DesignRevision", nullptr, "saveas", object, object, "N-1", "A", "copy", "",
                                       &copied);
            case Operation::New:
                // The last argument is the isNew flag; with 0 the action leaves the revision
                // alone, as the guards test shows.
                return VLH_call_method("DesignRevision", nullptr, "save", object, object, 1);
            case Operation::DeepCopy:
                return VLH_call_method("DesignRevision", nullptr, "deepcopy", object, object, "SaveAs", nullptr,
                                       nullptr, nullptr, &count, &objects);
        }
        return -1;
    }
    // The jobs whose root task holds the object as target, newest last.
    // The jobs whose root tasks the object's stage list holds.
    static std::vector<tag_t> jobs_of(tag_t object) {
        const tag_t* stages = nullptr;
        int n = VT_get_prop_tags(object, "process_stage_list", &stages);
        std::vector<tag_t> jobs;
        for (int i = 0; i < n; ++i) {
            tag_t job = NULLTAG;
            // A stage whose job cannot be read is left out, so the size counts the jobs found and
            // not the stages.
            if (WKF_ask_job(stages[i], &job) == 0) jobs.push_back(job);
        }
        return jobs;
    }
    static std::string text_of(tag_t object, const char* property) {
        char* text = nullptr;
        PRV_ask_value_string(object, property, &text);
        return jolvtest::take_text(text);
    }
    // The number of entries is all the tests need; the other three outputs are there to complete
    // the call.
    static int error_count() {
        int count = 0;
        const int* severities = nullptr;
        const int* codes = nullptr;
        const char** texts = nullptr;
        DGN_ask_errors(&count, &severities, &codes, &texts);
        return count;
    }
    tag_t release_flow = NULLTAG, change = NULLTAG;
    int items_ = 0;
};

TEST_F(WorkflowStart, RowsChooseTheWorkflowByTypeAndAction) {
    // The fields are type, workflow and action. A revise takes the first row, while another
    // operation passes over it and reaches the second, which names no action and so fits them all.
    const std::vector<const char*> byAction = {"ItemRevision;ReleaseFlow;revise", "ItemRevision;Change"};
    // The one-field row and the empty row start nothing. The four-field row still works for a
    // revise: its action is compared without regard to case and the extra field is dropped. A
    // save-as falls through to the last row.
    const std::vector<const char*> ignored = {"DesignRevision", "", "DesignRevision;ReleaseFlow;REVISE;extra",
                                              "ItemRevision;Change"};
    struct Case {
        std::vector<const char*> rows;
        Operation op;
        const char* workflow;  // null: none started
        int status;
    };
    // The first fitting row wins even when a later one is more specific: with ItemRevision;Change
    // ahead of DesignRevision;ReleaseFlow;Revise, a revise starts Change. The trailing blank in
    // the last case is kept, so no template has that name and the call returns the platform's
    // error.
    const Case cases[] = {
        {byAction, Operation::Revise, "ReleaseFlow", 0},
        {byAction, Operation::SaveAs, "Change", 0},
        {byAction, Operation::New, "Change", 0},
        {byAction, Operation::DeepCopy, "Change", 0},
        {{"ItemRevision;ReleaseFlow;revise"}, Operation::DeepCopy, nullptr, 0},  // rows with an action only
        {{"ItemRevision;Change", "DesignRevision;ReleaseFlow;Revise"}, Operation::Revise, "Change", 0},
        {ignored, Operation::Revise, "ReleaseFlow", 0},
        {ignored, Operation::SaveAs, "Change", 0},
        {{"Folder;Change"}, Operation::Revise, nullptr, 0},
        {{"DesignRevision;;Revise"}, Operation::Revise, nullptr, 0},  // an empty workflow field
        {{"ItemRevision;Change "}, Operation::Revise, nullptr, WKF_ERR_NO_TEMPLATE},  // looked up as written
    };
    JOLV_SetDisableLocPrefCache(true);  // each case's rows are read at its call
    for (const Case& c : cases) {
        preference("JOLV_WORKFLOWS_BY_TYPE", c.rows);
        tag_t object = revision();
        SCOPED_TRACE(std::string(c.rows[0]) + " op " + std::to_string(static_cast<int>(c.op)));
        DGN_clear_errors();
        // The counter runs on across the cases, so the check below compares against its value
        // before this message.
        const long refreshes = VT_call_count("WKF_refresh_entire_job");
        EXPECT_EQ(run(c.op, object), c.status);
        std::vector<tag_t> jobs = jobs_of(object);
        // Fatal, because jobs[0] is read further down.
        ASSERT_EQ(jobs.size(), c.workflow ? 1u : 0u);
        EXPECT_EQ(error_count(), c.status ? 1 : 0) << "the failure's entry stays on the stack";
        // Checked before the test reads strings of its own, so a live block here would come from
        // the action.
        EXPECT_EQ(VT_live_hpa_blocks(), 0);
        if (!c.workflow) continue;
        tag_t job = jobs[0];
        tag_t used = NULLTAG;
        ASSERT_EQ(PRV_ask_value_tag(job, "process_template", &used), 0);
        // The table holds template names and the job holds a tag; with two templates defined, one
        // comparison maps the name to its tag.
        EXPECT_EQ(used, std::string(c.workflow) == "Change" ? change : release_flow);
        EXPECT_EQ(text_of(job, "object_name"), text_of(object, "object_string"));
        EXPECT_EQ(text_of(job, "object_desc"), "");
        tag_t root = NULLTAG;
        ASSERT_EQ(WKF_ask_root_task(job, &root), 0);
        const tag_t* targets = nullptr;
        // Exactly one target, the revision itself, hangs on the root task.
        ASSERT_EQ(VT_attachments(root, WKF_target_attachment, &targets), 1);
        EXPECT_EQ(targets[0], object);
        EXPECT_EQ(VT_call_count("WKF_refresh_entire_job"), refreshes + 1) << "the new job is refreshed";
    }
    // The switch outlives this fixture, and the test of kept rows below needs the cache on.
    JOLV_SetDisableLocPrefCache(false);
    EXPECT_TRUE(logged("current entry=DesignRevision;ReleaseFlow;REVISE;extra; words=4\n")) << log();
    // The id depends on the case's position, so it is matched by pattern; the fifth case, for
    // example, works on D-5/A.
    EXPECT_TRUE(std::regex_search(log(), std::regex(R"(No workflow found for D-\d+/A\n)")));
}

TEST_F(WorkflowStart, GuardsStartNothingAndAnswerZero) {
    preference("JOLV_WORKFLOWS_BY_TYPE", {"ItemRevision;Change"});
    tag_t object = revision();
    // An object already in a running workflow: the platform's refusal is cleared.
    ASSERT_EQ(run(Operation::Revise, object), 0);
    DGN_clear_errors();
    // The row fits a save-as too, so the start is attempted and refused. The action must answer 0,
    // leave the first job as the sole one and take the refusal off the stack.
    EXPECT_EQ(run(Operation::SaveAs, object), 0);
    EXPECT_EQ(jobs_of(object).size(), 1u);
    EXPECT_EQ(error_count(), 0);
    EXPECT_TRUE(logged("SKIPPING: workflow not started: revision is already in a workflow!\n")) << log();
    // The save of a revision that is not new, and messages without object.
    tag_t saved = revision();
    EXPECT_EQ(VLH_call_method("DesignRevision", nullptr, "save", saved, saved, 0), 0);
    EXPECT_TRUE(logged("ROMB_Save_msg flag isNew: 0\n"));
    EXPECT_EQ(VLH_call_method("DesignRevision", nullptr, "save", saved, NULLTAG, 1), 0);
    EXPECT_TRUE(logged("JOLV_UE_PostCreateRev:*p_tNewRev = NULLTAG\n"));
    tag_t none = NULLTAG;
    EXPECT_EQ(VLH_call_method("DesignRevision", nullptr, "revise", saved, saved, "B", &none), 0);
    EXPECT_EQ(VLH_call_method("DesignRevision", nullptr, "saveas", saved, saved, "N", "A", "n", "d", &none), 0);
    // A deep copy that produced no objects: a zero count and a null array.
    int count = 0;
    tag_t* objects = nullptr;
    EXPECT_EQ(VLH_call_method("DesignRevision", nullptr, "deepcopy", saved, NULLTAG, "SaveAs", nullptr, nullptr,
                              nullptr, &count, &objects),
              0);
    // One check covers the five messages above, since they were all sent with this revision.
    EXPECT_TRUE(jobs_of(saved).empty());
    // The name lines prove that the actions were entered, so the missing jobs come from their
    // guards and not from a message without an action.
    for (const char* name : {"JOLV_UE_PostCopyRev\n", "JOLV_UE_PostCreateFromRev\n", "JOLV_UE_PostCreateRev\n",
                             "JOLV_UE_PostDeepCopy\n"})
        EXPECT_TRUE(logged(name)) << name;
    // The administration account never starts workflows.
    VT_add_user("velmadm", "velmadm", nullptr, true, "eng");
    // The login comes last because it changes the user for everything after it, and this user's
    // starts are refused even though the row fits.
    ASSERT_TRUE(VT_login("velmadm", nullptr));
    tag_t admin = revision();
    EXPECT_EQ(run(Operation::Revise, admin), 0);
    EXPECT_TRUE(jobs_of(admin).empty());
    EXPECT_TRUE(logged("User <velmadm> is not allowed to start workflows!\n"));
}

TEST_F(WorkflowStart, FailingCallsAreReturnedWithTheirError) {
    preference("JOLV_WORKFLOWS_BY_TYPE", {"ItemRevision;Change"});
    JOLV_SetDisableLocPrefCache(true);
    for (const char* call : {"WKF_create_process", "KDB_get_user", "KND_is_type_of", "PRV_ask_value_string",
                             "WKF_refresh_entire_job"}) {
        SCOPED_TRACE(call);
        // Built before the failure is armed, so that the armed call is spent inside the action and
        // not while the object is set up.
        tag_t object = revision();
        DGN_clear_errors();
        VT_fail_call(call, 1, 515146);
        EXPECT_EQ(run(Operation::Revise, object), 515146);
        // Disarmed before the next round builds its revision, in case the action did not reach the
        // call.
        VT_clear_failures();
        // At least one, because the action may add an entry of its own to that of the failing
        // call.
        EXPECT_GE(error_count(), 1);
        EXPECT_EQ(VT_live_hpa_blocks(), 0);
    }
    JOLV_SetDisableLocPrefCache(false);
}

TEST_F(WorkflowStart, AFailingReadIsNotRepeatedWhileTheRowsAreKept) {
    preference("JOLV_WORKFLOWS_BY_TYPE", {"ItemRevision;Change"});
    VT_fail_call("CFG_ask_value_count", 1, 1700);
    EXPECT_EQ(run(Operation::Revise, revision()), 1700);
    // Reset after the failing read, so the zero below speaks for the second message alone.
    VT_reset_call_counts();
    tag_t later = revision();
    // The failed read counts as done: the second message finds no rows, answers 0 and starts
    // nothing, although the preference does hold a fitting row.
    EXPECT_EQ(run(Operation::Revise, later), 0);
    EXPECT_TRUE(jobs_of(later).empty());
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), 0);
}

TEST_F(WorkflowStart, WithoutTheCacheAFailingReadIsRetried) {
    preference("JOLV_WORKFLOWS_BY_TYPE", {"ItemRevision;Change"});
    JOLV_SetDisableLocPrefCache(true);
    VT_fail_call("CFG_ask_value_count", 1, 1700);
    EXPECT_EQ(run(Operation::Revise, revision()), 1700);
    tag_t later = revision();
    // The same sequence with the cache off: the second message reads the preference again, finds
    // the row and starts the job.
    EXPECT_EQ(run(Operation::Revise, later), 0);
    EXPECT_EQ(jobs_of(later).size(), 1u);
    JOLV_SetDisableLocPrefCache(false);
}

}  // namespace
