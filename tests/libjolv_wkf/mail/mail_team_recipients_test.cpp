// Recipients through the targets of the job: participants of a type on the
// target revisions and the members of the targets' project teams.
#include <velmora/knd.h>
#include <velmora/prv.h>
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

// Users u1..u5 in Eng (u1 also in Ops), a job whose targets the test attaches, the participant
// types Analyst ("ANALYST") and Reviewer ("PROPOSED_REVIEWER"), and projects with teams.
class TeamTest : public RecipientTest {
protected:
    // The base fixture is set up before anything is created. The job J gives root and the sub task
    // gives task: targets are attached to root, while the tests pass task to the functions, so the
    // targets have to be found through the task's job.
    void SetUp() override {
        RecipientTest::SetUp();
        for (const char* id : {"u1", "u2", "u3", "u4", "u5"}) user(id, (std::string(id) + "@x").c_str(), "Eng");
        VT_add_group("Ops");
        VT_add_user_to_group("u1", "Ops");
        VT_create_job("J", &root);
        task = VT_create_sub_task(root, "notify");
        define_teams();
    }
    // The id doubles as the item name, and the only revision, "A", becomes a target of the job.
    // Call order matters to tests that depend on which target is looked at first.
    tag_t target_revision(const char* id) {
        tag_t rev = VT_build_item("Item", id, id, "A").revs[0];
        VT_attach(root, rev, WKF_target_attachment);
        return rev;
    }
    // Without a call to this the revision has no allowable types set, which the participant test
    // uses for its third target.
    static void allow(tag_t rev, const std::vector<const char*>& types) {
        std::vector<tag_t> tags;
        for (const char* t : types) tags.push_back(type(t));
        VT_set_prop_tags(rev, "allowable_participant_types", static_cast<int>(tags.size()), tags.data());
    }
    static tag_t type(const char* name) {
        tag_t t = NULLTAG;
        KND_find_type(name, "Participant", &t);
        return t;
    }
    // A user in two groups has two different group members, so gm("u1") and gm("u1", "Ops") are
    // distinct tags that lead to one user.
    static tag_t gm(const char* id, const char* group = "Eng") { return VT_group_member(id, group); }
    static tag_t user_tag(const char* id) {
        tag_t u = NULLTAG;
        URG_find_user(id, &u);
        return u;
    }
    // A project whose team (none for an empty list) holds the group members.
    static tag_t project(const std::vector<tag_t>& members, bool with_team = true) {
        tag_t p = VT_create_object("VL_project", "VL_project");
        // The flag decides whether there is a team, not the member list: an empty list with the
        // flag left at true still gets a team object, one without members.
        if (!with_team) return p;
        tag_t team = VT_create_object("ProjectTeam", "ProjectTeam");
        VT_set_prop_tags(team, "project_members", static_cast<int>(members.size()), members.data());
        VT_set_prop_tag(p, "project_team", team);
        return p;
    }
    static void assign(tag_t rev, const std::vector<tag_t>& projects) {
        VT_set_prop_tags(rev, "project_list", static_cast<int>(projects.size()), projects.data());
    }
    tag_t root = 0, task = 0;
};

// The keyword is given in lower case and still matches the type's PROPOSED_REVIEWER. u5 is left
// out because A1 allows only Analyst, and u3 because he is an Analyst on A2. A2 gives u1 and u2,
// and A3 adds u4 although it has no allowable types set.
TEST_F(TeamTest, ParticipantsOfTheMatchedTypeEachUserOnce) {
    VT_attach(root, VT_create_workspace_object("Folder", "F"), WKF_target_attachment);
    tag_t first = target_revision("A1");  // lacks the keyword: asked with the null type
    allow(first, {"Analyst"});
    VT_add_participant(first, "Reviewer", gm("u5"));
    tag_t second = target_revision("A2");
    allow(second, {"Analyst", "Reviewer"});
    VT_add_participant(second, "Analyst", gm("u3"));
    // u1 comes twice, through Eng and through Ops, which gives the single "User already in list"
    // line below.
    for (tag_t m : {gm("u1"), gm("u2"), gm("u1", "Ops")}) VT_add_participant(second, "Reviewer", m);
    tag_t third = target_revision("A3");  // the matched type stays in force
    VT_add_participant(third, "Reviewer", gm("u4"));
    Recipients r;
    EXPECT_EQ(JOLV_process_participant_recipient(task, "proposed_reviewer", &r.addresses, &r.tags), 0);
    EXPECT_EQ(r.texts(), (Lines{"u1@x", "u2@x", "u4@x"}));
    // The user tags have to match the addresses in number and order.
    EXPECT_EQ(r.users(), (std::vector<tag_t>{user_tag("u1"), user_tag("u2"), user_tag("u4")}));
    // One match for three revisions shows that the type is not searched again once it is found.
    EXPECT_EQ(count_in_log("Matched participant\n"), 1) << log();
    EXPECT_EQ(count_in_log("ParticipantType=Reviewer; Keyword=PROPOSED_REVIEWER\n"), 1);
    EXPECT_EQ(count_in_log("User added to list\n"), 3);
    EXPECT_EQ(count_in_log("User already in list\n"), 1);
    EXPECT_EQ(count_in_log("JOLV_process_participant_recipient() will now add 3 e-mail addresses\n"), 1);
}

// The shared project is on both revisions and holds u1 through two groups, so each row also checks
// that neither a project nor a user counts twice. The teamless project has no team and no authors
// and must add nothing, without an error.
TEST_F(TeamTest, ProjectKeywordsAsATable) {
    // The role must exist and be held by u2 alone, otherwise the $PROJECT_ADMINISTRATOR row could
    // not single him out from u1.
    VT_add_role("Project Administrator");
    VT_set_user_role("u2", "Project Administrator");
    tag_t shared = project({gm("u1"), gm("u1", "Ops"), gm("u2")});
    tag_t u3 = user_tag("u3");
    VT_set_project_authors(shared, 1, &u3);
    tag_t teamless = project({}, false);
    VT_set_project_authors(teamless, 0, nullptr);
    assign(target_revision("P1"), {shared, teamless});
    assign(target_revision("P2"), {shared});
    struct Case {
        const char* keyword;
        Lines wanted;
    };
    const std::vector<Case> cases = {
        {"$project_member", {"u1@x", "u2@x"}},
        {"$PROJECT_AUTHOR", {"u3@x"}},
        {"$PROJECT_ADMINISTRATOR", {"u2@x"}},
        {"$PROJECT_TEAM_ADMINISTRATOR", {"u1@x", "u2@x"}},  // no such role: every team member
        {"$PROJECT_LEADER", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        Recipients r;
        EXPECT_EQ(JOLV_process_project_recipient(task, c.keyword, &r.addresses, &r.tags), 0);
        EXPECT_EQ(r.texts(), c.wanted);
    }
    // P2 repeats the shared project once for each of the five keywords. Only the leader row ends
    // with no addresses, hence the single line with 0 below.
    EXPECT_EQ(count_in_log("Project already in list\n"), 5) << log();
    EXPECT_EQ(count_in_log("JOLV_process_project_recipient() will now add 0 e-mail addresses\n"), 1);
}

TEST_F(TeamTest, TheAttributeIdsAreLookedUpOncePerProcess) {
    assign(target_revision("P1"), {project({gm("u1")})});
    Recipients r;
    // The counter must start at zero here, because setting up the fixture may have made such calls
    // too.
    VT_reset_call_counts();
    EXPECT_EQ(JOLV_process_project_recipient(task, "$PROJECT_MEMBER", &r.addresses, &r.tags), 0);
    long first = VT_call_count("KDB_attr_id_of_attr");
    EXPECT_TRUE(first == 2 || first == 0) << first;  // 0 when an earlier test of this process found them
    EXPECT_EQ(JOLV_process_project_recipient(task, "$PROJECT_MEMBER", &r.addresses, &r.tags), 0);
    // The count runs on since the reset, so an unchanged value means that the second call looked
    // up nothing. It reuses the same lists, and u1 is still there only once.
    EXPECT_EQ(VT_call_count("KDB_attr_id_of_attr"), first);
    EXPECT_EQ(r.texts(), Lines{"u1@x"});
}

// The first half runs before a target is attached: both functions return 0 and add nothing. The
// second half gives the revision the same three users as participants and as team members, so one
// loop can check both functions.
TEST_F(TeamTest, NoTargetsAndAFailingAddressLookup) {
    Recipients none;
    EXPECT_EQ(JOLV_process_participant_recipient(task, "ANALYST", &none.addresses, &none.tags), 0);
    EXPECT_EQ(JOLV_process_project_recipient(task, "$PROJECT_MEMBER", &none.addresses, &none.tags), 0);
    EXPECT_EQ(count_in_log("JOLV_process_participant_recipient() will now add 0 e-mail addresses\n"), 1) << log();
    EXPECT_EQ(count_in_log("JOLV_process_project_recipient() will now add 0 e-mail addresses\n"), 1);

    tag_t rev = target_revision("A1");
    allow(rev, {"Analyst"});
    for (const char* id : {"u1", "u2", "u3"}) VT_add_participant(rev, "Analyst", gm(id));
    assign(rev, {project({gm("u1"), gm("u2"), gm("u3")})});
    for (bool participants : {true, false}) {
        SCOPED_TRACE(participants);
        // Armed anew in each round: the lookup for u1 succeeds, the one for u2 fails with 919004,
        // and u3 is not added. The status reaches the caller and u1 stays in the list.
        VT_fail_call("URG_ask_user_person", 2, 919004);
        Recipients r;
        int status = participants ? JOLV_process_participant_recipient(task, "ANALYST", &r.addresses, &r.tags)
                                  : JOLV_process_project_recipient(task, "$PROJECT_MEMBER", &r.addresses, &r.tags);
        EXPECT_EQ(status, 919004);
        EXPECT_EQ(r.texts(), Lines{"u1@x"});
    }
}

}  // namespace
