/*
 * Checks how objects are attached to a job, listed and removed, and how a rule handler gets its
 * targets from a message. Setup adds a task below the root, so a test can tell whether an
 * attachment landed on the root task or on the running one. The error tests plant a failing
 * platform call and then look at the returned code, the outputs, the error stack and the log.
 */
#include <jolv/jolv_handler_utils.h>
#include <jolv/jolv_job_attachments.h>

#include "workflow_fixture.hpp"

namespace {

using Tags = std::vector<tag_t>;

class JobAttachments : public jolvtest::WorkflowTest {
protected:
    // The base setup has to run first, since it provides the root task below which the running
    // task is created.
    void SetUp() override {
        WorkflowTest::SetUp();
        running = VT_create_sub_task(root, "do-task");
        a = VT_create_workspace_object("Folder", "a");
        b = VT_create_workspace_object("Folder", "b");
    }
    // Reads the attachments straight from the simulated platform, without the functions under
    // test. Type 1 holds what was added as targets, type 3 the references.
    Tags attached(tag_t on, int type) {
        const tag_t* list = nullptr;
        int n = VT_attachments(on, type, &list);
        return Tags(list, list + n);
    }
    tag_t running = NULLTAG, a = NULLTAG, b = NULLTAG;
};

TEST_F(JobAttachments, AddsToTheRootTaskNotTheRunningTask) {
    tag_t objs[] = {a, b};
    EXPECT_EQ(JOLV_add_target_objects(job, 2, objs), 0);
    EXPECT_EQ(JOLV_add_reference_objects(job, 1, objs + 1), 0);
    EXPECT_EQ(attached(root, 1), (Tags{a, b}));
    EXPECT_EQ(attached(root, 3), (Tags{b}));
    EXPECT_EQ(attached(running, 1), Tags{});

    int n = 0;
    tag_t* list = nullptr;
    EXPECT_EQ(JOLV_ask_reference_objects(job, &n, &list), 0);
    EXPECT_EQ(take(n, list), (Tags{b}));
    // Takes a, the first of objs, off the root task. Of the targets a and b only b is left.
    EXPECT_EQ(JOLV_remove_attachments(job, 1, objs), 0);
    EXPECT_EQ(JOLV_ask_target_objects(job, &n, &list), 0);
    EXPECT_EQ(take(n, list), (Tags{b}));
}

TEST_F(JobAttachments, NoTypeArrayGives2002OnTheErrorStack) {
    // The first allocation is the one for the array of attachment types, so nothing has been
    // attached yet when it fails.
    VT_fail_call("HPA_alloc", 1, 2002);
    int errors = VT_error_count();
    EXPECT_EQ(JOLV_add_attachments(job, 1, 1, &a), 2002);
    EXPECT_EQ(attached(root, 1), Tags{});
    ASSERT_GT(VT_error_count(), errors);
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), 2002);
    EXPECT_NE(log().find("ERROR: not enough memory available"), std::string::npos);
}

TEST_F(JobAttachments, AFailingRootTaskEndsTheOperation) {
    VT_fail_call("WKF_ask_root_task", 1, 77);
    int n = 5;
    tag_t* list = nullptr;
    EXPECT_EQ(JOLV_ask_target_objects(job, &n, &list), 77);
    EXPECT_EQ(VT_call_count("WKF_ask_attachments"), 0);
    EXPECT_EQ(count_in_log("##QDK_err_77"), 1) << "the root task is asked through one wrapper";
}

TEST_F(JobAttachments, RuleHandlerTargetsOfAJobWithoutTargetsGive33030) {
    // The message carries the running task, not the job; the job is worked out from it and
    // returned even when there are no targets.
    WKF_rule_message_t msg{running, nullptr};
    tag_t found_job = NULLTAG;
    int n = -1;
    tag_t* list = nullptr;
    EXPECT_EQ(JOLV_getRHTargetObjects(msg, &found_job, &n, &list), 33030);
    EXPECT_EQ(found_job, job);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(list, nullptr);
    std::string text = log();
    EXPECT_NE(text.find("NUMBER OF TARGETS = [0]"), std::string::npos);
    EXPECT_NE(text.find("Error WKF_target_object_not_attached! File:jolv_handler_utils.cpp [Line:"), std::string::npos);
    EXPECT_NE(text.find(" <-ERROR: JOLV_getRHTargetObjects"), std::string::npos);
}

TEST_F(JobAttachments, RuleHandlerTargetsTraceTheirClasses) {
    tag_t objs[] = {a, b};
    ASSERT_EQ(JOLV_add_target_objects(job, 2, objs), 0);
    WKF_rule_message_t msg{running, nullptr};
    tag_t found_job = NULLTAG;
    int n = 0;
    tag_t* list = nullptr;
    EXPECT_EQ(JOLV_getRHTargetObjects(msg, &found_job, &n, &list), 0);
    EXPECT_EQ(take(n, list), (Tags{a, b}));
    EXPECT_NE(log().find("TARGET[2]: CLASS = [Folder]"), std::string::npos);

    // The second class query of the next call fails, that is after a was traced and while b is.
    // The list is then withdrawn and the count set to 0, so the caller has nothing to free.
    VT_fail_call("KND_ask_class_name", 2, 38017);
    EXPECT_EQ(JOLV_getRHTargetObjects(msg, &found_job, &n, &list), 38017);
    EXPECT_EQ(list, nullptr) << "the targets are released";
    EXPECT_EQ(n, 0);
    EXPECT_NE(log().find(" <-ERROR:JOLV_getRHTargetObjects"), std::string::npos);
}

}  // namespace
