#include <velmora/fld.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

namespace {

TEST(WkfProcess, ATemplateAttachesTargetsAndAddsItsStatus) {
    VT_reset();
    VT_define_standard_model();
    tag_t tmpl_tag = VT_define_process_template("Release", "Released");
    tag_t tmpl = NULLTAG;
    ASSERT_EQ(WKF_find_process_template("Release", &tmpl), 0);
    EXPECT_EQ(tmpl, tmpl_tag);
    tag_t a = VT_create_workspace_object("Folder", "a"), b = VT_create_workspace_object("Folder", "b");
    tag_t objs[] = {a, b};
    // Type 1 makes a the target and type 3 makes b a reference, so the root task counts one target
    // and the template's status lands on a alone.
    int types[] = {1, 3};
    tag_t job = NULLTAG;
    ASSERT_EQ(WKF_create_process("TMP_1", "", tmpl, 2, objs, types, &job), 0);
    tag_t root = NULLTAG;
    ASSERT_EQ(WKF_ask_root_task(job, &root), 0);
    EXPECT_EQ(VT_attachments(root, 1, nullptr), 1);
    EXPECT_EQ(VT_get_prop_tags(a, "release_status_list", nullptr), 1);
    EXPECT_EQ(VT_get_prop_tags(b, "release_status_list", nullptr), 0) << "a reference gets no status";
    EXPECT_EQ(WKF_create_process("x", "", NULLTAG, 0, nullptr, nullptr, &job), WKF_ERR_NO_TEMPLATE);
}

TEST(WkfProcess, TaskTypesStatesAndConditionResultsNeedTheLock) {
    VT_reset();
    tag_t root = NULLTAG;
    tag_t job = VT_create_job("job", &root);
    tag_t c1 = VT_create_sub_task(root, "C");
    tag_t r1 = VT_create_sub_task(root, "R");
    // C2 sits one level deeper, under R, so finding it shows that the search goes below the root's
    // direct sub tasks. R itself keeps its default type and serves later as the task that is no
    // condition task.
    tag_t c2 = VT_create_sub_task(r1, "C2");
    for (tag_t c : {c1, c2}) VT_set_task_type(c, eWKFConditionTask);
    int n = 0;
    tag_t* tasks = nullptr;
    ASSERT_EQ(WKF_get_type_tasks(job, eWKFConditionTask, &n, &tasks), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(tasks[0], c1);
    EXPECT_EQ(tasks[1], c2);
    HPA_free(tasks);
    char text[WKF_state_name_size + 1];
    EXPECT_EQ(WKF_ask_state_string(WKF_completed, text), 0);
    EXPECT_STREQ(text, "completed");
    EXPECT_EQ(WKF_ask_state_string(3, text), WKF_ERR_UNKNOWN_STATE);

    // The number and the text result of a condition task are refused alike.
    for (tag_t refused : {c1, r1, NULLTAG}) {
        // c1 has the right type but no lock, r1 has the wrong type, and NULLTAG is no task, so
        // three different refusals are expected.
        int expected = refused == c1 ? WKF_ERR_TASK_NOT_LOCKED : refused == r1 ? WKF_ERR_NOT_CONDITION_TASK : 515146;
        EXPECT_EQ(WKF_set_condition_task_result(refused, 1), expected);
        EXPECT_EQ(WKF_set_task_result(refused, "yes"), expected);
    }
    ASSERT_EQ(PRV_refresh(c1, true), 0);
    EXPECT_EQ(WKF_set_condition_task_result(c1, 1), 0);
    EXPECT_EQ(WKF_set_task_result(c1, "yes"), 0);
    int result = -1;
    // Both setters have succeeded under the lock, yet no result can be read until the save below.
    EXPECT_FALSE(VT_condition_result(c1, &result)) << "kept only by a save";
    ASSERT_EQ(PRV_save(c1), 0);
    EXPECT_TRUE(VT_condition_result(c1, &result));
    EXPECT_EQ(result, 1);
}

TEST(WkfProcess, SignoffMembersAndFolders) {
    VT_reset();
    VT_define_standard_model();
    tag_t root = NULLTAG;
    VT_create_job("job", &root);
    tag_t pool = VT_create_resource_pool(NULLTAG, NULLTAG, true);
    tag_t s = VT_add_signoff(root, pool, SIGNOFF_RESOURCEPOOL);
    tag_t member = NULLTAG;
    int type = -1;
    EXPECT_EQ(WKF_ask_signoff_member(s, &member, &type), 0);
    EXPECT_EQ(member, pool);
    EXPECT_EQ(type, SIGNOFF_RESOURCEPOOL);

    tag_t folder = NULLTAG, a = VT_create_workspace_object("Folder", "a");
    ASSERT_EQ(FLD_create("f", "d", &folder), 0);
    ASSERT_EQ(PRV_save(folder), 0);
    // Refreshing with false leaves the folder unlocked, so the insert fails with 7005. The same
    // insert succeeds once the refresh is repeated with true.
    ASSERT_EQ(PRV_refresh(folder, false), 0);
    EXPECT_EQ(FLD_insert_instances(folder, 1, &a, 0), 7005) << "a saved folder needs the lock";
    ASSERT_EQ(PRV_refresh(folder, true), 0);
    EXPECT_EQ(FLD_insert_instances(folder, 1, &a, FLD_append_position), 0);
}

}  // namespace
