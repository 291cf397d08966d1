// The post-action of a dispatcher request's state change, bound by libjolv from a method-action section
// and run through the host on the property's set message with the property's tag and the new value.
#include <velmora/hks.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/rqs.h>
#include <velmora/testing.h>
#include <velmora/testing_requests.h>
#include <velmora/urg.h>
#include <velmora/vlhost.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hpa_text.hpp"
#include "ue_fixture.hpp"

namespace {

// Builds a started job with one target and one do task, and fires the post-action by setting a
// request's state through the host. Tests that need a signoff add a review level themselves.
class PostAction : public jolvtest::UserExitTest {
protected:
    // Adds the section that binds the function as a post action to the string-set message of
    // currentState on DispatcherRequest.
    std::string global_section() const override {
        return UserExitTest::global_section() +
               "[HKS_add_action_1]\nObjType=DispatcherRequest\nAttrName=currentState\n"
               "Message=PROP_set_value_string\nMethode=post\nModule=libjolv_ue\n"
               "Function=JOLV_UE_CurrentStatePostAction\n";
    }
    void SetUp() override {
        UserExitTest::SetUp();
        // The method has to exist before the registration exits run, as they bind the post-action
        // to it.
        VT_define_method("DispatcherRequest", "currentState", "PROP_set_value_string");
        ASSERT_EQ(VLH_run_registration_exits(), 0);
        preference("TS_unsuccessful_states", {"Error"});
        preference("TS_successful_states", {"Done"});
        ASSERT_EQ(URG_ask_current_groupmember(&member), 0);
        job = VT_create_job("ECO-1", &root);
        VT_set_task_state(root, WKF_started);
        target = VT_create_workspace_object("Folder", "target");
        VT_attach(root, target, WKF_target_attachment);
        // The root task is the target's only stage here. The test about the current task replaces
        // this list.
        VT_set_prop_tags(target, "process_stage_list", 1, &root);
        doTask = task(root, "D1", eWKFDoTask, WKF_started);
        // Taken last, so that blocks still held by the setup itself are not counted as left
        // behind.
        live_before = VT_live_hpa_blocks();
    }
    void TearDown() override {
        EXPECT_EQ(VT_live_hpa_blocks(), live_before) << "HPA blocks left behind";
        EXPECT_EQ(VT_live_enquiry_count(), 0);
    }
    static tag_t task(tag_t parent, const char* name, int type, int state) {
        tag_t t = VT_create_sub_task(parent, name);
        VT_set_task_type(t, type);
        VT_set_task_state(t, state);
        return t;
    }
    // A started review level whose decision task stays started after a decision.
    void review_level() {
        // The signoff hangs on the completed team selection task and belongs to the current group
        // member found in SetUp, while the perform task is the one left open.
        level = task(root, "L1", eWKFReviewTask, WKF_started);
        tag_t team = task(level, "select-signoff-team", eWKFSelectSignoffTask, WKF_completed);
        signoff = VT_add_signoff(team, member, SIGNOFF_GROUPMEMBER);
        task(level, "perform-signoffs", eWKFPerformSignoffTask, WKF_started);
    }
    static std::string text(tag_t object) {
        char* t = nullptr;
        KDB_tag_to_string(object, &t);
        return jolvtest::take_text(t);
    }
    // Creates a request whose primary and secondary objects default to the target and the root
    // task when NULLTAG is given. The argument pointers lead into the by-value vector, which lives
    // until the call has returned.
    tag_t request(std::vector<std::string> arguments, tag_t primary = NULLTAG, tag_t secondary = NULLTAG) {
        if (!primary) primary = target;
        if (!secondary) secondary = root;
        std::vector<const char*> texts;
        for (const std::string& a : arguments) texts.push_back(a.c_str());
        tag_t made = NULLTAG;
        EXPECT_EQ(RQS_create_request("conv", "pdf", 2, 0, 0, 0, 1, &primary, &secondary, static_cast<int>(texts.size()),
                                     texts.data(), "CONVERT", 0, nullptr, nullptr, &made),
                  0);
        return made;
    }
    std::string job_arg() const { return "job=" + text(job); }
    // Stores the new state first and then calls the set method, so the post-action finds the
    // request already in that state. Setting the property directly, as the tests do with "DELETe",
    // leaves out the method call.
    static int set_state(tag_t req, const char* state) {
        VT_set_prop_string(req, "currentState", state);
        return VLH_call_method("DispatcherRequest", "currentState", "PROP_set_value_string", req,
                               VT_property_tag(req, "currentState"), state);
    }
    // Counts the complete actions recorded since the test began. Tests that loop over cases
    // compare with an earlier count or expect the running total.
    static int completions() {
        int n = 0;
        for (int i = 0; i < VT_task_action_count(); ++i) {
            int action = 0;
            VT_task_action(i, nullptr, &action, nullptr);
            n += action == WKF_complete_action;
        }
        return n;
    }
    // Needs at least one recorded action, because the index is the count minus one.
    static std::string last_action_comment() {
        const char* comment = nullptr;
        VT_task_action(VT_task_action_count() - 1, nullptr, nullptr, &comment);
        return comment ? comment : "";
    }
    tag_t member = NULLTAG, job = NULLTAG, root = NULLTAG, target = NULLTAG, doTask = NULLTAG;
    // Both stay NULLTAG until review_level() is called.
    tag_t level = NULLTAG, signoff = NULLTAG;
    long live_before = 0;
};

// The row names no action, so "complete" comes from the request's options and the task from its
// "task=" argument.
TEST_F(PostAction, TheOnlyRequestOfItsJobCompletesTheGivenTask) {
    preference("JOLV_DISPATCHER_STATE_POST_ACTION", {"Done;_DIRECT_"});
    tag_t req = request({"options=complete", job_arg(), "task=" + text(doTask)});
    EXPECT_EQ(set_state(req, "Done"), 0);
    // Stops the test here if nothing was completed, since the lines below read the last recorded
    // action.
    ASSERT_EQ(completions(), 1);
    tag_t completed = NULLTAG;
    VT_task_action(VT_task_action_count() - 1, &completed, nullptr, nullptr);
    EXPECT_EQ(completed, doTask);
    EXPECT_EQ(last_action_comment(), "Processed by dispatcher");
}

TEST_F(PostAction, SiblingsHoldTheJobBackUntilTheyHaveSucceeded) {
    preference("JOLV_DISPATCHER_STATE_POST_ACTION", {"Done;_DIRECT_"});
    tag_t first = request({"options=complete", job_arg()});
    tag_t second = request({"options=complete", job_arg()});
    // The second request is still INITIAL, so the first one's success completes nothing. When the
    // second succeeds, the first is already Done and the job goes on once.
    EXPECT_EQ(set_state(first, "Done"), 0);
    EXPECT_EQ(completions(), 0);
    EXPECT_TRUE(logged("Sibling request [0] has status INITIAL\n"));
    EXPECT_EQ(set_state(second, "Done"), 0);
    EXPECT_EQ(completions(), 1);
    // A sibling in this state holds nothing back, so the finished pair stays out of the way of the
    // cases below.
    for (tag_t r : {first, second}) VT_set_prop_string(r, "currentState", "DELETe");

    // A sibling whose state has no value at all does not hold the job back, but one whose state is
    // the empty text does.
    struct Case {
        const char* what;
        std::function<void(tag_t)> sibling;
        int completions;
    } cases[] = {
        {"no value", [](tag_t r) { VT_set_prop_strings(r, "currentState", 0, nullptr); }, 1},
        {"the empty text", [](tag_t r) { VT_set_prop_string(r, "currentState", ""); }, 0},
    };
    for (const Case& c : cases) {
        // An earlier completion has moved the task on, so it is started again for the case.
        VT_set_task_state(doTask, WKF_started);
        int before = completions();
        tag_t one = request({"options=complete", job_arg()});
        tag_t other = request({"options=complete", job_arg()});
        c.sibling(other);
        EXPECT_EQ(set_state(one, "Done"), 0);
        EXPECT_EQ(completions() - before, c.completions) << c.what;
        for (tag_t r : {one, other}) VT_set_prop_string(r, "currentState", "DELETe");
    }
}

// In "approve/reject" the part before the slash serves a success state and the part after it an
// error state: Error gives 78 and Done gives 89. With "approve" alone an error has no part of its
// own, and the row's default action stays.
TEST_F(PostAction, DirectRowsDecideByTheStateAndTheOptions) {
    review_level();
    struct Case {
        const char* row;
        const char* options;
        const char* state;
        int decision;
        const char* comment;
    } cases[] = {
        {"Error;_DIRECT_", "approve/reject", "Error", 78, "Error in dispatcher"},
        {"Done;_DIRECT_", "approve/reject", "Done", 89, "Processed by dispatcher"},
        {"Error;_DIRECT_", "approve", "Error", 0, "Error in dispatcher"},  // the row's "no": no decision
    };
    for (const Case& c : cases) {
        preference("JOLV_DISPATCHER_STATE_POST_ACTION", {c.row});
        // Rows are kept once they have been read, so without this the second and third case would
        // still work with the first case's row.
        JOLV_SetDisableLocPrefCache(true);
        // Presets a decision and a comment that no case expects, so a value left over from the
        // case before cannot pass. The third case's 0 must therefore have been written.
        VT_set_signoff_decision(signoff, 42, "", date_s{});
        VT_reset_call_counts();
        tag_t req = request({std::string("options=") + c.options, job_arg()});
        EXPECT_EQ(set_state(req, c.state), 0);
        const char* comment = nullptr;
        EXPECT_EQ(VT_signoff_decision(signoff, &comment, nullptr), c.decision) << c.row << " " << c.state;
        EXPECT_STREQ(comment, c.comment);
        // One call is expected in each case, also in the third, where the comment is written with
        // the decision 0.
        EXPECT_EQ(VT_call_count("WKF_set_decision"), 1);
        VT_set_prop_string(req, "currentState", "DELETe");
        VT_set_task_state(level, WKF_started);
    }
}

// "complete/" has an empty part for errors, which does not replace the row's own action "comment".
// The text goes into the task's comments and the task is not completed.
TEST_F(PostAction, AnEmptyRestKeepsTheRowsAction) {
    preference("JOLV_DISPATCHER_STATE_POST_ACTION", {"Error;_DIRECT_;comment"});
    tag_t req = request({"options=complete/", job_arg(), "task=" + text(doTask)});
    EXPECT_EQ(set_state(req, "Error"), 0);
    EXPECT_EQ(completions(), 0);
    EXPECT_STREQ(VT_get_saved_prop_string(doTask, "comments"), "Error in dispatcher");
}

// An error does not wait for siblings: the first request is still running, and the follow-up is
// created all the same. The row's fourth field is split at "|" into the new request's arguments.
TEST_F(PostAction, ARequestRowInAnErrorStateCreatesTheFollowUpAtOnce) {
    preference("JOLV_DISPATCHER_STATE_POST_ACTION", {"Error;decide;svc;level=L1|mode=x", "Fail;;svc"});
    request({"options=complete", job_arg()});  // still running
    tag_t req = request({"options=complete", job_arg()});
    EXPECT_EQ(set_state(req, "Error"), 0);
    // Two requests come from the test and the third is the follow-up, so it has the index 2.
    ASSERT_EQ(VT_request_count(), 3);
    const VT_request_t* r = VT_request(2);
    EXPECT_STREQ(r->provider, "decide");
    EXPECT_STREQ(r->service, "svc");
    EXPECT_STREQ(r->request_type, "SETDECISION");
    EXPECT_EQ(r->priority, 2);
    EXPECT_EQ(r->start_time, 0);
    EXPECT_EQ(r->end_time, 0);
    EXPECT_EQ(r->interval, 0);
    ASSERT_EQ(r->object_count, 1);
    // The follow-up works on the job and its root task, not on the objects of the request that
    // caused it.
    EXPECT_EQ(r->primary_objects[0], job);
    EXPECT_EQ(r->secondary_objects[0], root);
    ASSERT_EQ(r->argument_count, 2);
    EXPECT_STREQ(r->arguments[0], "level=L1");
    EXPECT_STREQ(r->arguments[1], "mode=x");
    EXPECT_EQ(r->datafile_count, 0);
    preference("TS_unsuccessful_states", {"Error", "Fail"});
    // The Fail row leaves its provider field empty, and the state change adds no request: three
    // from before and this one make four.
    tag_t noProvider = request({"options=complete", job_arg()});
    VT_set_prop_string(req, "currentState", "DELETe");
    EXPECT_EQ(set_state(noProvider, "Fail"), 0);
    EXPECT_EQ(VT_request_count(), 4);  // the request itself, nothing more
}

// The option name is read in any case but its value is not: "options=COMPLETE" does nothing, while
// "OPTIONS=incomplete" completes the task because the value contains "complete".
TEST_F(PostAction, WithoutTheRightOptionsRowOrObjectsNothingHappens) {
    preference("JOLV_DISPATCHER_STATE_POST_ACTION", {"Done;_DIRECT_"});
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* state;
        // Prepares the request or a failing call for the case; nullptr gives an empty function,
        // which the loop skips.
        std::function<void(tag_t req)> before;
        int completions;
    } cases[] = {
        {"no options", {"job=@"}, "Done", nullptr, 0},
        {"COMPLETE in capitals", {"options=COMPLETE", "job=@"}, "Done", nullptr, 0},
        {"a state without a row", {"options=complete", "job=@"}, "Other", nullptr, 0},
        {"no primary object", {"options=complete", "job=@"}, "Done",
         [](tag_t r) { VT_set_prop_tags(r, "primaryObjects", 0, nullptr); }, 0},
        {"the request cannot be read", {"options=complete", "job=@"}, "Done",
         [](tag_t) { VT_fail_call("RQS_find_request_by_tag", 1, 4711); }, 0},
        {"the owner cannot be asked", {"options=complete", "job=@"}, "Done",
         [](tag_t) { VT_fail_call("PPY_ask_owning_object", 1, 4711); }, 0},
        {"the siblings cannot be searched", {"options=complete", "job=@"}, "Done",
         [](tag_t) { VT_fail_call("KDB_enquiry_execute", 1, 4711); }, 0},
        {"no job argument beside the job as secondary", {"options=complete"}, "Done", nullptr, 0},
        {"incomplete, OPTIONS", {"OPTIONS=incomplete", "job=@"}, "Done", nullptr, 1},
    };
    for (const Case& c : cases) {
        VT_set_task_state(doTask, WKF_started);
        int before = completions();
        std::vector<std::string> args;
        // "job=@" is a placeholder in the table for the argument with the real job's tag.
        for (const std::string& a : c.arguments) args.push_back(a == "job=@" ? job_arg() : a);
        // Cases with a single argument get the job itself as the secondary object. This shows that
        // a job found there does not replace a missing "job=" argument.
        tag_t req = request(args, target, c.arguments.size() == 1 ? job : root);
        // Runs after the request has been created, so that an injected failure strikes the
        // post-action and not the setup.
        if (c.before) c.before(req);
        // The setter sees 0 even when a call inside the post-action fails with 4711: such a
        // failure stops the action but not the state change.
        EXPECT_EQ(set_state(req, c.state), 0) << c.what;
        // A failure that was not used up must not reach the checks or the next case.
        VT_clear_failures();
        EXPECT_EQ(completions() - before, c.completions) << c.what;
        // The enquiry has to be released on every way out, also when its execution fails.
        EXPECT_EQ(VT_live_enquiry_count(), 0) << c.what;
        VT_set_prop_string(req, "currentState", "DELETe");
    }
}

// The job named in the arguments must be a real job, the request's objects must belong to it, and
// so must a named task. The configured action is "delete", so a wrongly accepted job would show at
// once by being gone.
TEST_F(PostAction, TheRequestsTextsAloneChooseNoJob) {
    review_level();
    tag_t otherRoot = NULLTAG;
    VT_create_job("ECO-2", &otherRoot);
    tag_t foreignTask = task(otherRoot, "D9", eWKFDoTask, WKF_started);
    tag_t loose = VT_create_workspace_object("Folder", "in no workflow");
    VT_item_t item = VT_build_item("Item", "P-1800", "Plate", "A");
    preference("JOLV_DISPATCHER_STATE_POST_ACTION", {"Error;_DIRECT_;delete"});
    // The first case names the right root task beside the wrong job, which does not help. In the
    // second the job is real, but the request's objects are in no workflow.
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        tag_t primary, secondary;
    } cases[] = {
        {"a revision as the job", {"options=complete", "job=" + text(item.revs[0]), "roottask=" + text(root)}, target,
         root},
        {"a job whose objects the request does not touch", {"options=complete", job_arg()}, loose, loose},
        {"a task of another job", {"options=complete", job_arg(), "task=" + text(foreignTask)}, target, root},
    };
    for (const Case& c : cases) {
        tag_t req = request(c.arguments, c.primary, c.secondary);
        EXPECT_EQ(set_state(req, "Error"), 0) << c.what;
        EXPECT_TRUE(VT_object_exists(job)) << c.what;
        EXPECT_TRUE(VT_object_exists(item.revs[0])) << c.what;
        // The list of actions grows over the whole test, so 0 here also covers the cases before.
        EXPECT_EQ(VT_task_action_count(), 0) << c.what;
        VT_set_prop_string(req, "currentState", "DELETe");
    }
    // One refusal is logged for each of the three cases.
    EXPECT_EQ(count_in_log("is no workflow job of its own objects; nothing is decided"), 3);
}

// The current task comes from the target's stages that are not their job's root task: with a task of another
// job before this job's root task, that task stays the current one, and a current task of another job decides
// nothing; with this job's own task before it, the job goes on.
TEST_F(PostAction, ARootTaskAmongTheStagesIsNotTakenAsTheCurrentTask) {
    preference("JOLV_DISPATCHER_STATE_POST_ACTION", {"Done;_DIRECT_"});
    tag_t otherRoot = NULLTAG;
    VT_create_job("ECO-2", &otherRoot);
    tag_t foreignTask = task(otherRoot, "D9", eWKFDoTask, WKF_started);
    struct Case {
        const char* what;
        tag_t firstStage;
        int completions;
    } cases[] = {
        {"a task of another job first", foreignTask, 0},
        {"the job's own task first", doTask, 1},
    };
    for (const Case& c : cases) {
        // The root task comes second in both cases, so only the first stage differs between them.
        tag_t stages[] = {c.firstStage, root};
        VT_set_prop_tags(target, "process_stage_list", 2, stages);
        tag_t req = request({"options=complete", job_arg()});
        EXPECT_EQ(set_state(req, "Done"), 0) << c.what;
        // The total is compared without subtracting: it is still 0 after the first case and 1
        // after the second. The first request stays Done and therefore does not hold the second
        // one back.
        EXPECT_EQ(completions(), c.completions) << c.what;
    }
    EXPECT_EQ(count_in_log("is no workflow job of its own objects; nothing is decided"), 1);
}

TEST_F(PostAction, DeleteComesOnlyFromAConfiguredRow) {
    review_level();
    preference("JOLV_DISPATCHER_STATE_POST_ACTION", {"Error;_DIRECT_;reject"});
    JOLV_SetDisableLocPrefCache(true);
    // "delete" stands in the error part of the options and would replace the row's action if it
    // were accepted. It is ignored with a log line, and the row's "reject" is carried out instead,
    // giving the decision 78.
    tag_t req = request({"options=complete/delete", job_arg()});
    EXPECT_EQ(set_state(req, "Error"), 0);
    EXPECT_TRUE(VT_object_exists(job));
    EXPECT_EQ(VT_signoff_decision(signoff, nullptr, nullptr), 78);
    EXPECT_TRUE(logged("asks for \"delete\" in its options; only a configured row deletes a job"));
    // Takes the first request out of the way before the second one is tried with a new row.
    VT_set_prop_string(req, "currentState", "DELETe");

    // The cache was switched off above, so this new row is the one the next state change reads.
    preference("JOLV_DISPATCHER_STATE_POST_ACTION", {"Error;_DIRECT_;delete"});
    tag_t again = request({"options=complete", job_arg()});
    // These options have no part for errors, so the row's own "delete" applies and the job is gone
    // afterwards.
    EXPECT_EQ(set_state(again, "Error"), 0);
    EXPECT_FALSE(VT_object_exists(job));
}

}  // namespace
