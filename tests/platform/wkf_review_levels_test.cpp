/*
 * Checks how a review task is named and who its reviewers are. The fixture builds a job whose
 * review task "Check" has a team task and a perform task below it. Names are asked on a task and
 * resolved upwards, while reviewers are asked on the job by the name of the review task and come
 * from signoffs on the team task.
 */
#include <velmora/hpa.h>
#include <velmora/stu.h>
#include <velmora/testing.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ReviewLevels : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_add_group("dba");
        VT_add_user("anna", nullptr, nullptr, false, "dba");
        VT_add_user("bert", nullptr, nullptr, false, "dba");
        job = VT_create_job("job", &root);
        level = VT_create_sub_task(root, "Check");
        VT_set_task_type(level, eWKFReviewTask);
        team = VT_create_sub_task(level, "select-signoff-team");
        perform = VT_create_sub_task(level, "perform-signoffs");
    }
    std::vector<tag_t> reviewers(const char* name, int expected_status = 0) {
        int count = -1;
        tag_t* list = nullptr;
        EXPECT_EQ(STU_ask_reviewers(job, name, &count, &list), expected_status);
        // The count starts at -1 and is clamped at zero, so a refused call that leaves it alone
        // gives an empty vector and no invalid range.
        std::vector<tag_t> out(list, list + (count > 0 ? count : 0));
        HPA_free(list);
        return out;
    }
    tag_t job = NULLTAG, root = NULLTAG, level = NULLTAG, team = NULLTAG, perform = NULLTAG;
};

TEST_F(ReviewLevels, ReviewTaskNameOfTheTaskOrOfTheTaskAbove) {
    char name[WKF_name_size + 1] = "x";
    for (tag_t task : {level, team, perform}) {
        EXPECT_EQ(WKF_ask_review_task_name(task, name), 0);
        EXPECT_STREQ(name, "Check");
    }
    EXPECT_EQ(WKF_ask_review_task_name(root, name), 0);
    // The buffer still holds "Check" from the loop, so the empty text proves that the call cleared
    // it while returning 0.
    EXPECT_STREQ(name, "") << "the root task lies under no review task";
    EXPECT_NE(WKF_ask_review_task_name(job, name), 0) << "a job is no task";
    char* copy = nullptr;
    EXPECT_EQ(WKF_ask_name2(perform, &copy), 0);
    EXPECT_STREQ(copy, "perform-signoffs");
    HPA_free(copy);
    EXPECT_NE(WKF_ask_name2(job, &copy), 0);
    // The pointer was freed above but not reset, so null here shows that the refused call clears
    // its output.
    EXPECT_EQ(copy, nullptr);
}

TEST_F(ReviewLevels, ReviewersAreTheGroupMembersOfTheTeamSignoffsInOrder) {
    // Anna was added as a user before bert, but bert signs first below, so the expected order
    // bert, anna can only follow the signoffs. The resource pool between them is left out of the
    // result.
    tag_t bert = VT_group_member("bert", "dba"), anna = VT_group_member("anna", "dba");
    VT_add_signoff(team, bert, SIGNOFF_GROUPMEMBER);
    VT_add_signoff(team, VT_create_resource_pool(VT_add_group("dba"), VT_add_role("r"), false), SIGNOFF_RESOURCEPOOL);
    VT_add_signoff(team, anna, SIGNOFF_GROUPMEMBER);
    VT_add_signoff(perform, anna, SIGNOFF_GROUPMEMBER);  // not the team's
    EXPECT_EQ(reviewers("Check"), (std::vector<tag_t>{bert, anna}));
    EXPECT_TRUE(reviewers("check").empty()) << "names are compared with regard to case";
    EXPECT_TRUE(reviewers("").empty());
    int count = 0;
    tag_t* list = nullptr;
    EXPECT_NE(STU_ask_reviewers(root, "Check", &count, &list), 0) << "a task is no job";
    EXPECT_NE(STU_ask_reviewers(job, nullptr, &count, &list), 0);
}

}  // namespace
