// The sources of signoff data: decided signoffs, job owners, performers, target owners and modifiers.
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include "signoff_fixture.hpp"

namespace {

using jolvtest::Source;

// Tests of the modes that start from a job or a task, run through job_sources, which also frees
// the lists handed out.
class SignoffSources : public jolvtest::SignoffTest {
protected:
    // A sub-task of its own under the root task, so the signoffs hang on the task that the test
    // passes on and not on the root.
    tag_t review_task() { return VT_create_sub_task(root, "perform-signoffs"); }
};

// Three signoffs of which two are decided. The sources have to keep the order of attachment and
// take user, group and role from each signoff's group member.
TEST_F(SignoffSources, DecidedSignoffsInAttachmentOrderWithMembersAndDecisionDates) {
    tag_t task = review_task();
    tag_t first = signoff(task, "anna", "dba", 89, 3);
    // Decision 0 makes the helper skip the decision call, so bert's signoff stays undecided and
    // must not appear. Its day 4 is unused for that reason.
    signoff(task, "bert", "eng", 0, 4);
    // The value 78 counts as decided just as 89 does, so carl follows anna directly as the second
    // source.
    tag_t third = signoff(task, "carl", "qa", 78, 5);

    std::vector<Source> got = job_sources("signoff", task);

    // ASSERT, since the lines below index the vector.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(jolvtest::member_is(got[0], anna, group("dba"), role("designer")));
    EXPECT_EQ(got[0].signoff, first);
    EXPECT_TRUE(jolvtest::same_date(got[0].date, date_on(3)));
    EXPECT_TRUE(jolvtest::member_is(got[1], carl, group("qa"), role("approver")));
    EXPECT_EQ(got[1].signoff, third);
    EXPECT_TRUE(jolvtest::same_date(got[1].date, date_on(5)));
    // The role must come from the group member itself; asking for the user's default role could
    // give another one for a user with several roles.
    EXPECT_EQ(VT_call_count("URG_ask_user_default_role_in_group"), 0);
}

// A resource pool names a group and a role but no user. The user therefore comes from the
// last_mod_user of the signoff, here bert.
TEST_F(SignoffSources, PoolSignoffGivesPoolGroupAndRoleAndTheSignoffsLastModifier) {
    tag_t task = review_task();
    tag_t pool = VT_create_resource_pool(group("eng"), role("checker"), false);
    tag_t s = VT_add_signoff(task, pool, SIGNOFF_RESOURCEPOOL);
    VT_set_signoff_decision(s, 89, "fine", date_on(7));
    // Set after the decision, so that it is the value in place when the sources are read.
    VT_set_prop_tag(s, "last_mod_user", bert);

    std::vector<Source> got = job_sources("signoff", task);

    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(jolvtest::member_is(got[0], bert, group("eng"), role("checker")));
    EXPECT_EQ(got[0].signoff, s);
    EXPECT_EQ(VT_call_count("URG_ask_user_default_role_in_group"), 0);
}

// The role is queried after user and group are stored, so a failure there leaves a source that is
// filled except for its role, and this source is still counted.
TEST_F(SignoffSources, FailingRoleQueryKeepsTheSourceFoundSoFarAndReadsNoFurtherSignoff) {
    tag_t task = review_task();
    signoff(task, "anna", "dba", 89, 3);
    signoff(task, "bert", "eng", 78, 4);
    signoff(task, "carl", "qa", 89, 5);
    // Call 1 is for anna and succeeds, call 2 is for bert and fails, and carl's turn must not
    // come.
    VT_fail_call("URG_ask_groupmember_role", 2, 515004);
    int status = 0;

    std::vector<Source> got = job_sources("signoff", task, "", &status);

    EXPECT_EQ(status, 515004);
    ASSERT_EQ(got.size(), 2u);
    // User and group of bert are there, the role is NULLTAG.
    EXPECT_TRUE(jolvtest::member_is(got[1], bert, group("eng"), NULLTAG));
    // One read of the decision for each signoff visited, so 2 out of 3 shows that the loop ended
    // at the error.
    EXPECT_EQ(VT_call_count("PRV_ask_value_int"), 2) << "the third signoff is not read";
    // The lists filled in part were freed by take() after the failing call, so the number of live
    // blocks is back at the baseline.
    EXPECT_EQ(VT_live_hpa_blocks(), live_);
}

// No task is needed for this mode, hence NULLTAG. The job belongs to anna because she was logged
// in when the fixture created it, and her group and default role complete the source.
TEST_F(SignoffSources, JobOwnerGivesOwnerGroupDefaultRoleAndCreationDate) {
    VT_set_prop_date(job, "creation_date", date_on(9));

    std::vector<Source> got = job_sources("jobowner", NULLTAG);

    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(jolvtest::member_is(got[0], anna, group("dba"), role("designer")));
    EXPECT_EQ(got[0].signoff, NULLTAG);
    EXPECT_TRUE(jolvtest::same_date(got[0].date, date_on(9)));
}

// Goes through four cases in turn: no parent at all, a parent chosen by its template name, a name
// that fits none, and an empty name.
TEST_F(SignoffSources, ParentJobOwnerFallsBackToTheJobAndPicksTheParentByTemplateName) {
    // The logged-in user becomes the owner of a new job, so "pa" belongs to bert and "pb" to carl,
    // and the user of a source tells which job was chosen.
    VT_login("bert", nullptr);
    tag_t parent_a = VT_create_job("pa", nullptr);
    VT_login("carl", nullptr);
    tag_t parent_b = VT_create_job("pb", nullptr);
    VT_set_prop_tag(parent_a, "process_template", VT_define_process_template("A", ""));
    VT_set_prop_tag(parent_b, "process_template", VT_define_process_template("B", ""));

    // Has to run before the parents are set below. The current job, owned by anna, is used
    // instead, and the log says so once.
    std::vector<Source> alone = job_sources("parentjobowner", NULLTAG);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].user, anna);
    EXPECT_EQ(count_in_log("No parentjob found, so we will use the current WKFJob\n"), 1);

    const tag_t parents[] = {parent_a, parent_b};
    // The parents are read from the root task of the job, not from the job object.
    VT_set_prop_tags(root, "parent_processes", 2, parents);
    // Template "B" is found by "b", so the comparison ignores case. The second parent is picked,
    // which shows that the name decides and not the position.
    std::vector<Source> named = job_sources("parentjobowner", NULLTAG, "b");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].user, carl);
    EXPECT_EQ(named[0].role, role("approver"));
    // A name that matches no parent leads back to the current job and so to anna, not to the first
    // parent.
    std::vector<Source> unknown = job_sources("parentjobowner", NULLTAG, "C");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].user, anna);
    // An empty name matches nothing in particular and takes the first parent, whose owner is bert.
    std::vector<Source> any = job_sources("parentjobowner", NULLTAG, "");
    ASSERT_EQ(any.size(), 1u);
    EXPECT_EQ(any[0].user, bert);
}

// The user and date come from the task's last modification; group and role are those of the user,
// since the task holds neither.
TEST_F(SignoffSources, PerformerIsTheTasksLastModifierWithLoginGroupAndDate) {
    tag_t task = review_task();
    VT_set_prop_tag(task, "last_mod_user", bert);
    VT_set_prop_date(task, "last_mod_date", date_on(11));

    std::vector<Source> got = job_sources("performer", task);

    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(jolvtest::member_is(got[0], bert, group("eng"), role("checker")));
    EXPECT_TRUE(jolvtest::same_date(got[0].date, date_on(11)));
    EXPECT_TRUE(job_sources("performer", NULLTAG).empty()) << "no current task, no source";
}

// In these job-based calls "Signoff" and "JobOwner" do not count as modes, and "owner" belongs to
// the target-based ones. They end with no source, although the task has a decided signoff.
TEST_F(SignoffSources, JobModesCountCaseAndNoModeAllocatesNothing) {
    tag_t task = review_task();
    signoff(task, "anna", "dba", 89, 3);
    EXPECT_TRUE(job_sources("Signoff", task).empty());
    EXPECT_TRUE(job_sources("JobOwner", task).empty());
    EXPECT_TRUE(job_sources("owner", task).empty());
    // Starts at 7 so that the 0 below shows that the call resets the count even when the mode is
    // null.
    int count = 7;
    tag_t *users = nullptr, *groups = nullptr, *roles = nullptr, *signoffs = nullptr;
    date_s* dates = nullptr;
    EXPECT_EQ(GetSourceObjectsAndDate(nullptr, task, job, "", &count, &users, &groups, &roles, &signoffs, &dates), 0);
    EXPECT_EQ(count, 0);
    // The list pointers stay null, which is why this test has nothing to free.
    EXPECT_EQ(users, nullptr);
}

// Tests of the modes that start from a target object, on an item with two revisions that differ in
// owner, group and creation date.
class TargetSources : public jolvtest::SignoffTest {
protected:
    void SetUp() override {
        SignoffTest::SetUp();
        // This relation and the dataset type "Spec" let a test put a dataset under a revision, or
        // leave one without any.
        VT_define_type("ROMB_specification", "RombRelation", "RombRelation");
        const char* refs[] = {"Text"};
        VT_define_dataset_type("Spec", nullptr, 0, 1, refs);
        item = VT_build_item("Item", "4711", "Part", "A,B");
        // A goes to bert, "eng" and day 1, B to carl, "qa" and day 2, so each source shows which
        // revision it was read from.
        for (int i = 0; i < 2; ++i) {
            VT_set_prop_tag(item.revs[i], "owning_user", i == 0 ? bert : carl);
            VT_set_prop_tag(item.revs[i], "owning_group", group(i == 0 ? "eng" : "qa"));
            VT_set_prop_date(item.revs[i], "creation_date", date_on(1 + i));
        }
        live_ = VT_live_hpa_blocks();
    }
    VT_item_t item{};
};

// The words for targets are compared without regard to case, unlike those in the job-based tests
// above.
TEST_F(TargetSources, OwnerAndModifierIgnoringCase) {
    tag_t rev_b = item.revs[1];
    // Modifier and owner of B are different users with different dates (bert on day 20, carl on
    // day 2), so mixing up the two modes would show.
    VT_set_prop_tag(rev_b, "last_mod_user", bert);
    VT_set_prop_date(rev_b, "last_mod_date", date_on(20));

    std::vector<Source> owner = target_sources("Owner", rev_b, true);
    ASSERT_EQ(owner.size(), 1u);
    EXPECT_TRUE(jolvtest::member_is(owner[0], carl, group("qa"), role("approver")));
    EXPECT_TRUE(jolvtest::same_date(owner[0].date, date_on(2)));

    std::vector<Source> modifier = target_sources("MODIFIER", rev_b, true);
    ASSERT_EQ(modifier.size(), 1u);
    EXPECT_TRUE(jolvtest::member_is(modifier[0], bert, group("eng"), role("checker")));
    EXPECT_TRUE(jolvtest::same_date(modifier[0].date, date_on(20)));
}

TEST_F(TargetSources, OwnerOfFirstRevisionFromRevisionOrHoldingRevisionOfDataset) {
    // Starts from B and must arrive at A: bert and day 1, not carl and day 2.
    std::vector<Source> of_rev = target_sources("ownerfirstrev", item.revs[1], true);
    ASSERT_EQ(of_rev.size(), 1u);
    EXPECT_EQ(of_rev[0].user, bert);
    EXPECT_TRUE(jolvtest::same_date(of_rev[0].date, date_on(1)));

    // The way is from the dataset to the revision that holds it, B, and from there to the first
    // one, A, whose owner is bert again.
    tag_t held = VT_create_workspace_object("Spec", "held");
    VT_relate(item.revs[1], held, "ROMB_specification");
    std::vector<Source> of_dataset = target_sources("ownerfirstrev", held, false, true);
    ASSERT_EQ(of_dataset.size(), 1u);
    EXPECT_EQ(of_dataset[0].user, bert);

    // Without a holding revision there is no first one to look for, which gives no source and not
    // an empty one.
    tag_t loose = VT_create_workspace_object("Spec", "loose");
    EXPECT_TRUE(target_sources("ownerfirstrev", loose, false, true).empty());
}

// Clearing needs no person, yet one source is handed out, with null tags and the null date. The
// job modes and an unknown word give none for a target, whatever their case.
TEST_F(TargetSources, DeleteModesGiveOneEmptySourceAndJobModesNone) {
    for (const char* mode : {"delete", "delete_all", "DELETE"}) {
        std::vector<Source> got = target_sources(mode, item.revs[0], true);
        ASSERT_EQ(got.size(), 1u) << mode;
        EXPECT_TRUE(jolvtest::member_is(got[0], NULLTAG, NULLTAG, NULLTAG)) << mode;
        EXPECT_TRUE(jolvtest::same_date(got[0].date, KDB_null_date()));
    }
    for (const char* mode : {"signoff", "jobowner", "Performer", "bogus"})
        EXPECT_TRUE(target_sources(mode, item.revs[0], true).empty()) << mode;
}

}  // namespace
