// The stand-in's process creation refuses an object that is already a target of a running process.
#include <velmora/dgn.h>
#include <velmora/testing.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

namespace {

int error_count() {
    int count = 0;
    const int* severities = nullptr;
    const int* codes = nullptr;
    const char** texts = nullptr;
    DGN_ask_errors(&count, &severities, &codes, &texts);
    return count > 0 && codes[count - 1] == WKF_ERR_ALREADY_IN_PROCESS ? count : -count;
}

TEST(WkfRunningTargets, ATargetOfAStartedJobIsRefused) {
    VT_reset();
    VT_define_standard_model();
    tag_t tmpl = VT_define_process_template("Change", nullptr);
    tag_t a = VT_create_workspace_object("Folder", "a"), b = VT_create_workspace_object("Folder", "b");
    const int target = WKF_target_attachment, reference = WKF_reference_attachment;
    tag_t job = NULLTAG;
    ASSERT_EQ(WKF_create_process("first", "", tmpl, 1, &a, &target, &job), 0);
    // As a reference of another process it is welcome; as a target it is not, and nothing is made.
    EXPECT_EQ(WKF_create_process("reference", "", tmpl, 1, &a, &reference, &job), 0);
    tag_t refused = NULLTAG;
    EXPECT_EQ(WKF_create_process("second", "", tmpl, 1, &a, &target, &refused), WKF_ERR_ALREADY_IN_PROCESS);
    EXPECT_EQ(refused, NULLTAG);
    EXPECT_EQ(error_count(), 1);
    EXPECT_EQ(VT_get_prop_tags(a, "process_stage_list", nullptr), 1);
    // A job whose root task is no longer started holds its targets no more.
    tag_t root = NULLTAG;
    tag_t old = VT_create_job("old", &root);
    (void)old;
    VT_attach(root, b, WKF_target_attachment);  // its root task is not started
    EXPECT_EQ(WKF_create_process("third", "", tmpl, 1, &b, &target, &job), 0);
}

}  // namespace
