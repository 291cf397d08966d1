/*
 * Checks how attachments are stored on a workflow task and read back by type. The fixture builds
 * one job with a root task, a sub task and two items, and the tests attach through the WKF calls
 * and then count through the VT control calls.
 */
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

namespace {

class Jobs : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        job = VT_create_job("Release", &root);
        sub = VT_create_sub_task(root, "review");
        a = VT_create_object("Item", "Item");
        b = VT_create_object("Item", "Item");
    }
    tag_t job = 0, root = 0, sub = 0, a = 0, b = 0;
};

TEST_F(Jobs, AttachmentsByTypeInAttachOrder) {
    // Object b goes before a although a was created first, so the expected list b, a reflects
    // attach order and not creation order.
    tag_t objs[] = {b, a, b};
    int types[] = {WKF_target_attachment, WKF_target_attachment, WKF_reference_attachment};
    ASSERT_EQ(WKF_add_attachments(root, 3, objs, types), 0);

    long blocks = VT_live_hpa_blocks();
    int n = 0;
    tag_t* list = nullptr;
    ASSERT_EQ(WKF_ask_attachments(root, WKF_target_attachment, &n, &list), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list[0], b);
    EXPECT_EQ(list[1], a);
    HPA_free(list);
    EXPECT_EQ(VT_live_hpa_blocks(), blocks);

    ASSERT_EQ(WKF_ask_attachments(sub, WKF_target_attachment, &n, &list), 0);
    EXPECT_EQ(n, 0) << "attachments belong to their task";
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(VT_attachments(root, WKF_reference_attachment, nullptr), 1);
}

TEST_F(Jobs, NothingIsAttachedWhenOneObjectIsInvalid) {
    // The valid object comes first, so a count of zero afterwards proves that it was not attached
    // before the bad one was noticed.
    tag_t objs[] = {a, 999999};
    int types[] = {1, 1};
    EXPECT_EQ(WKF_add_attachments(root, 2, objs, types), 515146);
    EXPECT_EQ(VT_attachments(root, 1, nullptr), 0);
    EXPECT_EQ(WKF_add_attachments(job, 1, objs, types), 515146) << "a job is no task";
    EXPECT_EQ(WKF_add_attachments(root, -1, objs, types), 33080);
    EXPECT_EQ(WKF_add_attachments(root, 0, nullptr, nullptr), 0);
}

}  // namespace
