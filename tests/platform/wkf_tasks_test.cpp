#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

namespace {

TEST(WkfTasks, RootTaskJobAndParserOfATask) {
    VT_reset();
    tag_t root = NULLTAG;
    tag_t job = VT_create_job("job", &root);
    tag_t sub = VT_create_sub_task(root, "sub");
    tag_t deeper = VT_create_sub_task(sub, "deeper");
    for (tag_t asked : {job, root, sub, deeper}) {
        tag_t found = NULLTAG;
        EXPECT_EQ(WKF_ask_root_task(asked, &found), 0);
        EXPECT_EQ(found, root);
    }
    tag_t found = NULLTAG;
    EXPECT_EQ(WKF_ask_job(deeper, &found), 0);
    EXPECT_EQ(found, job);
    EXPECT_EQ(WKF_setup_parser(deeper), 0);
}

TEST(WkfTasks, UnknownTagsAndMissingOutputsAreRefused) {
    VT_reset();
    tag_t root = NULLTAG;
    tag_t job = VT_create_job("job", &root);
    tag_t found = 7;
    EXPECT_EQ(WKF_ask_root_task(NULLTAG, &found), 515146);
    EXPECT_EQ(WKF_ask_job(job, &found), 515146) << "a job is no task";
    EXPECT_EQ(found, 7u);
    EXPECT_EQ(WKF_setup_parser(job), 515146);
    EXPECT_EQ(WKF_ask_root_task(root, nullptr), 33080);
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), 33080) << "a failing call pushes its status";
}

}  // namespace
