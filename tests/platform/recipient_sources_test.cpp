// CHV lists of values, decisions by user and review task, and a project team as a group:
// the answers the mail recipients rely on, and the refusals.
#include <velmora/chv.h>
#include <velmora/hpa.h>
#include <velmora/stu.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>
#include <velmora/testing_workflow.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds small models of value lists, a workflow job and a project team, and checks what the CHV,
// STU, WKF and URG calls answer about them. Each test starts from the reset standard model and
// adds its own data. Absent data mostly gives status 0 with an empty answer, while a tag of the
// wrong kind gives an error.
class RecipientSourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_define_standard_model();
    }
};

TEST_F(RecipientSourcesTest, ListsOfValuesShareNamesAndKeepTheirType) {
    const char* mails[] = {"a@x", "b@x"};
    tag_t strings = VT_create_lov("L", CHV_string_type, 2, mails);
    const char* numbers[] = {"1"};
    // The same name with another type makes a second list and does not replace the first; CHV_find
    // returns both, here in the order they were made.
    tag_t ints = VT_create_lov("L", CHV_int_type, 1, numbers);
    int count = 0;
    tag_t* lists = nullptr;
    ASSERT_EQ(CHV_find("L", &count, &lists), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(lists[0], strings);
    EXPECT_EQ(lists[1], ints);
    HPA_free(lists);
    char** values = nullptr;
    ASSERT_EQ(CHV_ask_values_string(strings, &count, &values), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(values[1], "b@x");
    HPA_free(values);
    EXPECT_EQ(CHV_ask_values_string(ints, &count, &values), CHV_wrong_type);
    int type = 0;
    EXPECT_EQ(CHV_ask_value_type(ints + 1000, &type), CHV_invalid_list);
    EXPECT_EQ(CHV_find("none", &count, &lists), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(RecipientSourcesTest, ADecisionIsTheUsersSignoffInTheNamedReviewTask) {
    tag_t r1 = VT_add_user("r1", nullptr, nullptr, false, "Eng");
    tag_t r2 = VT_add_user("r2", nullptr, nullptr, false, "Eng");
    tag_t root = NULLTAG;
    tag_t job = VT_create_job("J", &root);
    tag_t level = VT_create_sub_task(root, "L1");
    VT_set_task_type(level, eWKFReviewTask);
    // The signoff sits one level below the review task, yet the decision is asked for by the
    // review task's name, L1.
    tag_t team = VT_create_sub_task(level, "select-signoff-team");
    tag_t s = VT_add_signoff(team, VT_group_member("r1", "Eng"), SIGNOFF_GROUPMEMBER);
    // The 300 characters are expected back as exactly STU_comment_size characters, so the answer
    // is cut to fit the caller's buffer.
    VT_set_signoff_decision(s, STU_approve_decision, std::string(300, 'c').c_str(), date_s{2026, 1, 2, 3, 4, 5});
    struct Case {
        const char* level;
        tag_t user;
        int decision;
    };
    // Just r1 at L1 has decided. A user without signoff, a null user and the unknown level L2 are
    // no errors: they give status 0, STU_no_decision and an empty comment.
    for (const Case& c : {Case{"L1", r1, STU_approve_decision}, Case{"L1", r2, STU_no_decision},
                          Case{"L1", NULLTAG, STU_no_decision}, Case{"L2", r1, STU_no_decision}}) {
        SCOPED_TRACE(c.level);
        int decision = -1;
        // One more than STU_comment_size, for the terminating null.
        char comment[STU_comment_size + 1];
        date_s when{};
        EXPECT_EQ(STU_ask_decision(job, c.level, c.user, &decision, comment, &when), 0);
        EXPECT_EQ(decision, c.decision);
        EXPECT_EQ(std::string(comment).size(), c.decision ? size_t{STU_comment_size} : 0u);
    }
    int decision = 0;
    char comment[STU_comment_size + 1];
    date_s when{};
    EXPECT_NE(STU_ask_decision(r1, "L1", r1, &decision, comment, &when), 0) << "a user is no job";
    char* name = nullptr;
    tag_t perform = VT_create_sub_task(level, "perform-signoffs");
    ASSERT_EQ(WKF_ask_review_task_name2(perform, &name), 0);
    EXPECT_STREQ(name, "L1");
    HPA_free(name);
    // The root lies above the review task, so there is no name to give: status 0 and a null
    // pointer.
    ASSERT_EQ(WKF_ask_review_task_name2(root, &name), 0);
    EXPECT_EQ(name, nullptr);
}

TEST_F(RecipientSourcesTest, AProjectTeamServesAsAGroup) {
    VT_add_user("u1", nullptr, nullptr, false, "Eng");
    VT_define_class("ProjectTeam", nullptr);
    VT_define_attribute("ProjectTeam", "project_members");
    tag_t team = VT_create_object("ProjectTeam", "ProjectTeam");
    tag_t member = VT_group_member("u1", "Eng");
    // The group query finds the team's members in this attribute, so it has to be defined and
    // filled before the call.
    VT_set_prop_tags(team, "project_members", 1, &member);
    int count = 0;
    tag_t* members = nullptr;
    ASSERT_EQ(URG_find_groupmembers_by_group(team, &count, &members), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(members[0], member);
    HPA_free(members);
    EXPECT_EQ(URG_find_groupmembers_by_group(VT_create_workspace_object("Folder", "F"), &count, &members),
              URG_invalid_group);
}

}  // namespace
