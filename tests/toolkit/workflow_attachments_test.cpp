/*
 * Checks the list JOLV_GetWorkflowAttachments gathers for a job's root task and sub-task. The
 * fixture's constructor attaches two folders to the root and one to the sub-task, and ask() makes
 * the call, copies the list and frees it. TearDown then expects no HPA block left.
 */
#include <jolv/jolv_attachments.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <vector>

#include "log_capture.hpp"

namespace {

using Tags = std::vector<tag_t>;

class WorkflowAttachments : public ::testing::Test {
protected:
    WorkflowAttachments() : capture(1, 7, 7) {
        VT_define_standard_model();
        job = VT_create_job("job", &root);
        task = VT_create_sub_task(root, "task");
        for (tag_t* t : {&a, &b, &c}) *t = VT_create_workspace_object("Folder", "f");
        VT_attach(root, a, 1);
        VT_attach(root, b, 1);
        VT_attach(task, c, 1);
    }
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), 0); }
    Tags ask(tag_t on, std::vector<int> types, int expected_status = 0) {
        // Neither start value is a valid answer, so the call must set both outputs, also when it
        // finds nothing or fails; otherwise the copy below would read from a bad range.
        int count = -1;
        tag_t* list = reinterpret_cast<tag_t*>(1);
        EXPECT_EQ(JOLV_GetWorkflowAttachments(on, static_cast<int>(types.size()), types.data(), &count, &list),
                  expected_status);
        Tags out(list, list + count);
        HPA_free(list);
        return out;
    }
    jolvtest::LogCapture capture;
    tag_t root = NULLTAG, job = NULLTAG, task = NULLTAG, a = NULLTAG, b = NULLTAG, c = NULLTAG;
};

TEST_F(WorkflowAttachments, TypesInTheirOrderWithTheJobAsAPseudoType) {
    EXPECT_EQ(ask(root, {1001, 1}), (Tags{job, a, b}));
    EXPECT_EQ(ask(task, {1001, 1}), (Tags{job, c}));
    EXPECT_EQ(ask(root, {1, 1}), (Tags{a, b, a, b})) << "nothing merged";
    EXPECT_EQ(ask(root, {3}), Tags{});
    VT_reset_call_counts();
    EXPECT_EQ(ask(root, {}), Tags{});
    EXPECT_EQ(VT_call_count("WKF_ask_attachments") + VT_call_count("WKF_ask_job"), 0);
}

TEST_F(WorkflowAttachments, AFailureKeepsWhatWasGathered) {
    // The first type 1 yields a and b, the second fails with 77, and 1001 is never reached, hence
    // no WKF_ask_job call.
    VT_fail_call("WKF_ask_attachments", 2, 77);
    EXPECT_EQ(ask(root, {1, 1, 1001}, 77), (Tags{a, b}));
    EXPECT_EQ(VT_call_count("WKF_ask_job"), 0);
}

}  // namespace
