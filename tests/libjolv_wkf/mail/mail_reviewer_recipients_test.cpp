// Recipients among the reviewers of a release level, from lists of values and
// from the owner and signoff keywords.
#include <velmora/chv.h>
#include <velmora/stu.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>
#include <velmora/testing_workflow.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail_recipients_fixture.hpp"

namespace {

using jolvtest::Recipients;
using jolvtest::RecipientTest;
using Lines = std::vector<std::string>;

// Release level "L1" of a job; its select-signoff-team holds the group members r1, r2 (Eng) and,
// as resource pools, "Ops" with role Design (p1, p2) and "Eng" with role Test (t1). The mail
// runs in the level's task "perform-signoffs", owned by o1.
class ReviewerTest : public RecipientTest {
protected:
    // The order of the steps matters: roles and users come first, because the role assignments,
    // group member tags and pools below refer to them by name. The pools are made here but not yet
    // put on the team, so a test without add_pool_reviewers sees r1 and r2 as the sole reviewers.
    void SetUp() override {
        RecipientTest::SetUp();
        VT_add_role("Design");
        VT_add_role("Test");
        for (const char* id : {"r1", "r2", "t1", "o1"}) user(id, (std::string(id) + "@x").c_str(), "Eng");
        for (const char* id : {"p1", "p2"}) user(id, (std::string(id) + "@x").c_str(), "Ops");
        for (const char* id : {"r1", "r2", "p1", "p2"}) VT_set_user_role(id, "Design");
        VT_set_user_role("t1", "Test");
        tag_t root = NULLTAG;
        VT_create_job("J", &root);
        tag_t level = VT_create_sub_task(root, "L1");
        VT_set_task_type(level, eWKFReviewTask);
        team = VT_create_sub_task(level, "select-signoff-team");
        task = VT_create_sub_task(level, "perform-signoffs");
        tag_t owner = NULLTAG;
        URG_find_user("o1", &owner);
        // The Jobowner keyword is tested against this property. o1 is not on the signoff team, so
        // its address in a result can come only from the ownership.
        VT_set_prop_tag(task, "owning_user", owner);
        // The signoff tags are kept so that tests can set a decision on r1's or r2's signoff.
        // Without that step both stay undecided.
        s1 = VT_add_signoff(team, VT_group_member("r1", "Eng"), SIGNOFF_GROUPMEMBER);
        s2 = VT_add_signoff(team, VT_group_member("r2", "Eng"), SIGNOFF_GROUPMEMBER);
        ops = VT_create_resource_pool(group("Ops"), role("Design"), false);
        eng = VT_create_resource_pool(group("Eng"), role("Test"), false);
    }
    // The lookup status is ignored. The tag starts as NULLTAG, so a lookup that writes nothing
    // returns NULLTAG.
    static tag_t group(const char* name) {
        tag_t g = NULLTAG;
        URG_find_group(name, &g);
        return g;
    }
    static tag_t role(const char* name) {
        tag_t r = NULLTAG;
        URG_find_role2(name, &r);
        return r;
    }
    // Pools join the team behind r1 and r2 in the order given. OnlyTheLastPoolsStatusIsReturned
    // relies on that order.
    void add_pool_reviewers(std::vector<tag_t> pools) {
        for (tag_t p : pools) VT_add_signoff(team, p, SIGNOFF_RESOURCEPOOL);
    }
    // The pointers in v refer to the strings of values, which outlive the call. Calling this again
    // with the same name gives several lists of that name, which AListOfIntegersEndsTheWalkWithOne
    // needs.
    static void lov(const char* name, const Lines& values, int type = CHV_string_type) {
        std::vector<const char*> v;
        for (const auto& s : values) v.push_back(s.c_str());
        VT_create_lov(name, type, static_cast<int>(v.size()), v.data());
    }
    // How often the text stands in the log after its first `from` characters.
    int count_after(size_t from, const std::string& text) const {
        // The start may equal the log's length, which gives an empty tail and a count of 0; a
        // larger start makes substr throw std::out_of_range.
        std::string tail = log().substr(from);
        int n = 0;
        for (size_t at = tail.find(text); at != std::string::npos; at = tail.find(text, at + 1)) ++n;
        return n;
    }
    tag_t team = 0, task = 0, s1 = 0, s2 = 0, ops = 0, eng = 0;
};

TEST_F(ReviewerTest, GroupMemberReviewersAreAddedAndPoolReviewersAreNot) {
    add_pool_reviewers({ops});
    Recipients r;
    EXPECT_EQ(JOLV_add_reviewers_as_recipients(task, &r.addresses, &r.tags), 0);
    EXPECT_EQ(r.texts(), (Lines{"r1@x", "r2@x"}));
}

TEST_F(ReviewerTest, AGivenPoolAddsItsActiveMembersAlsoWithoutAJob) {
    // p1 stays a member of the pool but is inactive, so p2 is the one address expected from it.
    VT_set_groupmember_inactive(VT_group_member("p1", "Ops"), true);
    for (bool jobFails : {false, true}) {
        SCOPED_TRACE(jobFails);
        // In the second round the first job query fails. Status and addresses must be the same as
        // in the first round, because a pool handed in directly needs no job to be found.
        if (jobFails) VT_fail_call("WKF_ask_job", 1, 515146);
        Recipients r;
        EXPECT_EQ(JOLV_add_reviewers_from_resourcepool(task, ops, &r.addresses, &r.tags), 0);
        EXPECT_EQ(r.texts(), Lines{"p2@x"});
    }
    // The log runs on over both rounds, so each round gives one skipped member (p1) and one added
    // member (p2). The line with 2 GroupMembers shows that inactive members are counted before
    // they are skipped.
    EXPECT_EQ(count_in_log("user is INACTIVE, we skip ...\n"), 2) << log();
    EXPECT_EQ(count_in_log("user is active, we add to recipients list ...\n"), 2);
    EXPECT_EQ(count_in_log("Processing 2 GroupMembers\n"), 2);
}

TEST_F(ReviewerTest, WithoutAGivenPoolThePoolsOfTheLevelAndNoGroupMembersAreAdded) {
    add_pool_reviewers({ops});
    Recipients r;
    // NULLTAG in place of a pool makes the function take the pools from the signoff team. r1 and
    // r2 sit on the same team as group members and must be missing from the result.
    EXPECT_EQ(JOLV_add_reviewers_from_resourcepool(task, NULLTAG, &r.addresses, &r.tags), 0);
    EXPECT_EQ(r.texts(), (Lines{"p1@x", "p2@x"}));
}

TEST_F(ReviewerTest, OnlyTheLastPoolsStatusIsReturned) {
    add_pool_reviewers({ops, eng});
    struct Case {
        long failingPool;
        int status;
        Lines wanted;
    };
    // The team holds ops, then eng. If the query for pool 1 fails, eng still adds t1 and its
    // success gives status 0. If the query for pool 2 fails, p1 and p2 are already in the list and
    // 919001 is returned.
    for (const Case& c : {Case{1, 0, {"t1@x"}}, Case{2, 919001, {"p1@x", "p2@x"}}}) {
        SCOPED_TRACE(c.failingPool);
        VT_fail_call("WKF_ask_resource_pool_group_role", c.failingPool, 919001);
        Recipients r;
        EXPECT_EQ(JOLV_add_reviewers_from_resourcepool(task, NULLTAG, &r.addresses, &r.tags), c.status);
        EXPECT_EQ(r.texts(), c.wanted);
        // A pool whose query fails still logs a line with 0 members. The log is not cleared
        // between rounds, so the total is 1 after the first case and 2 after the second, which
        // happens to equal failingPool.
        EXPECT_EQ(count_in_log("Processing 0 GroupMembers\n"), static_cast<int>(c.failingPool));
    }
}

TEST_F(ReviewerTest, ListOfValuesGivesItsStringValuesWithoutUser) {
    lov("team", {"a@x", "B@x"});
    Recipients r;
    // b@x is in the list beforehand, so B@x from the list of values counts as a duplicate in other
    // letter case and is dropped. Of the two values only a@x is added, behind b@x.
    JOLV_add_to_list(&r.addresses, &r.tags, "b@x", NULLTAG);
    EXPECT_EQ(JOLV_process_lov_recipient("team", &r.addresses, &r.tags), 0);
    EXPECT_EQ(r.texts(), (Lines{"b@x", "a@x"}));
    EXPECT_EQ(r.users(), (std::vector<tag_t>{NULLTAG, NULLTAG}));
    EXPECT_EQ(count_in_log("\nValue in list : a@x\n"), 1) << log();
    EXPECT_EQ(count_in_log("\nFound 1 LOVs"), 1);
}

TEST_F(ReviewerTest, AListOfIntegersEndsTheWalkWithOne) {
    lov("team", {"a@x"});
    // Three lists share one name. The walk adds a@x from the first, returns 1 at the integer list
    // and never reaches late@x. What was added before the stop stays in the list.
    lov("team", {"12"}, CHV_int_type);
    lov("team", {"late@x"});
    Recipients r;
    EXPECT_EQ(JOLV_process_lov_recipient("team", &r.addresses, &r.tags), 1);
    EXPECT_EQ(r.texts(), Lines{"a@x"});
}

TEST_F(ReviewerTest, ListOfValuesKeywords) {
    // For these keywords the user's id is the name of the list to read. r2 and t1 have lists too,
    // so a rejected or undecided signoff that was wrongly taken would show up as two@x or three@x.
    lov("o1", {"owner@x"});
    lov("r1", {"one@x"});
    lov("r2", {"two@x"});
    lov("t1", {"three@x"});
    VT_set_signoff_decision(s1, STU_approve_decision, "ok", date_s{});
    VT_set_signoff_decision(s2, STU_reject_decision, "no", date_s{});
    VT_add_signoff(team, VT_group_member("t1", "Eng"), SIGNOFF_GROUPMEMBER);  // undecided
    struct Case {
        const char* keyword;
        Lines wanted;
        int unknownLines;
        int noApproverLines;
    };
    // Keywords are compared with their letter case, and Signoff without the final s is unknown
    // here although JOLV_process_userkey_recipient accepts it. An unknown keyword still returns 0
    // and shows itself only by one line of each error text.
    const std::vector<Case> cases = {
        {"Jobowner", {"owner@x"}, 0, 0},
        {"Signoffs", {"one@x"}, 0, 0},
        {"jobowner", {}, 1, 1},
        {"Signoff", {}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        // The log grows over the cases, so its length is noted first and the counts below cover
        // the current case alone.
        size_t from = log().size();
        Recipients r;
        EXPECT_EQ(JOLV_process_lovkey_recipient(task, c.keyword, &r.addresses, &r.tags), 0);
        EXPECT_EQ(r.texts(), c.wanted);
        EXPECT_EQ(count_after(from, "ERROR: unknown keyword or LOV-name\n"), c.unknownLines) << log();
        EXPECT_EQ(count_after(from, "ERROR: no approver found or lov unknown\n"), c.noApproverLines);
    }
}

TEST_F(ReviewerTest, NoApproverOrNoListOfTheUserAddsNothing) {
    Recipients r;
    // No decision has been set, so there is no approver to look up. That is logged but is no
    // failure: the status stays 0.
    EXPECT_EQ(JOLV_process_lovkey_recipient(task, "Signoffs", &r.addresses, &r.tags), 0);
    EXPECT_EQ(count_in_log("ERROR: no approver found or lov unknown\n"), 1) << log();
    EXPECT_EQ(count_in_log("curr RelLevel [L1]\n"), 1);
    EXPECT_EQ(JOLV_process_lovkey_recipient(task, "Jobowner", &r.addresses, &r.tags), 0);
    // The owner o1 is found, but no list bears that id. The search reports 0 lists and again
    // returns 0.
    EXPECT_EQ(count_in_log("\nFound 0 LOVs"), 1);
    EXPECT_EQ(r.addresses.count, 0);
}

TEST_F(ReviewerTest, AFailingDecisionQueryEndsTheWalkWithoutTheClosingLine) {
    // The failure hits the first signoff's decision. The status is passed on, unlike the case
    // without an approver, which returns 0 and logs the closing line.
    VT_fail_call("STU_ask_decision", 1, 919002);
    Recipients r;
    EXPECT_EQ(JOLV_process_lovkey_recipient(task, "Signoffs", &r.addresses, &r.tags), 919002);
    EXPECT_EQ(count_in_log("ERROR: no approver found or lov unknown\n"), 0) << log();
}

TEST_F(ReviewerTest, AReviewerWhoseUserCannotBeReadIsNeverCreditedWithAnotherApproval) {
    lov("r1", {"one@x"});
    VT_set_signoff_decision(s1, STU_approve_decision, "ok", date_s{});
    // r1's user is read by the first call and r2's by the second. If r1's data were still in use
    // when r2's turn comes, r1's list would be read twice.
    VT_fail_call("URG_ask_groupmember_user", 2, 919003);  // r2's user
    Recipients r;
    EXPECT_EQ(JOLV_process_lovkey_recipient(task, "Signoffs", &r.addresses, &r.tags), 0);
    EXPECT_EQ(r.texts(), Lines{"one@x"});
    // The addresses alone would not show a second reading of r1's list, since one@x would be
    // dropped as a duplicate. The number of searches in the log does.
    EXPECT_EQ(count_in_log("\nFound 1 LOVs"), 1) << log();
}

TEST_F(ReviewerTest, UserKeywords) {
    struct Case {
        const char* keyword;
        int status;
        Lines wanted;
    };
    // No decision is set in this test, so both Signoff spellings give the group member reviewers
    // whether or not they approved. An unknown keyword is an error here, 10568, where the
    // list-of-values function returns 0.
    const std::vector<Case> cases = {
        {"Jobowner", 0, {"o1@x"}},
        {"Signoff", 0, {"r1@x", "r2@x"}},
        {"Signoffs", 0, {"r1@x", "r2@x"}},
        {"jobowner", 10568, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        Recipients r;
        size_t from = log().size();
        EXPECT_EQ(JOLV_process_userkey_recipient(task, c.keyword, &r.addresses, &r.tags), c.status);
        EXPECT_EQ(r.texts(), c.wanted);
        if (c.status) {
            // The unknown keyword is reported by the status alone, with nothing written to the
            // log.
            EXPECT_EQ(log().substr(from), "");
        }
    }
}

}  // namespace
