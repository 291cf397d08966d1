// Recipients from groups, roles, resource pools and platform users, and from alias
// lists, distribution lists and a task's stored recipients.
#include <velmora/testing.h>
#include <velmora/testing_mail.h>
#include <velmora/urg.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail_recipients_fixture.hpp"

namespace {

using jolvtest::Recipients;
using jolvtest::RecipientTest;
using Lines = std::vector<std::string>;

// Group Eng: u1 (Design), u2 (Test); group Ops: u3 (Design), u4 (R::x).
class OrgTest : public RecipientTest {
protected:
    void SetUp() override {
        RecipientTest::SetUp();
        // The last role has "::", the separator of resource pool names, in its own name.
        // "Ops::R::x" therefore shows that a pool name is split at the first "::" only, into group
        // "Ops" and role "R::x".
        for (const char* r : {"Design", "Test", "R::x"}) VT_add_role(r);
        u1 = user("u1", "u1@x", "Eng");
        u2 = user("u2", "u2@x", "Eng");
        u3 = user("u3", "u3@x", "Ops");
        u4 = user("u4", "u4@x", "Ops");
        VT_set_user_role("u1", "Design");
        VT_set_user_role("u2", "Test");
        VT_set_user_role("u3", "Design");
        VT_set_user_role("u4", "R::x");
    }
    // The status of the lookup is dropped, so a name that is not found shows only in the tag,
    // which starts out as NULLTAG.
    tag_t group(const char* name) {
        tag_t g = NULLTAG;
        URG_find_group(name, &g);
        return g;
    }
    tag_t u1 = 0, u2 = 0, u3 = 0, u4 = 0;
};

TEST_F(OrgTest, AGroupAddsEveryMemberAndAUserListedAlreadyOnce) {
    Recipients r;
    // u2 is added ahead of its group. The group then yields u1 and u2, u2 is held already and is
    // skipped, and the list keeps the order of arrival: u2, u1.
    JOLV_process_user_recipient(u2, &r.addresses, &r.tags);
    EXPECT_EQ(JOLV_process_group_recipient(group("Eng"), &r.addresses, &r.tags), 0);
    EXPECT_EQ(r.texts(), (Lines{"u2@x", "u1@x"}));
    // The tags run parallel to the addresses, so a skipped duplicate must leave both lists
    // unchanged.
    EXPECT_EQ(r.users(), (std::vector<tag_t>{u2, u1}));
}

TEST_F(OrgTest, RolesAndResourcePoolsAsATable) {
    struct Case {
        const char* value;
        bool pool;
        Lines wanted;
    };
    // In a pool name the part before "::" limits the group and the part after it the role. An
    // empty part limits nothing: "::Design" finds u1 and u3 across both groups, "Eng::" finds all
    // of Eng, and "Eng" without a separator means the same. A role without members is no error; it
    // gives status 0 and an empty list.
    const std::vector<Case> cases = {
        {"Design", false, {"u1@x", "u3@x"}},  {"Nobody", false, {}},
        {"Eng::Design", true, {"u1@x"}},       {"::Design", true, {"u1@x", "u3@x"}},
        {"Eng::", true, {"u1@x", "u2@x"}},     {"Eng", true, {"u1@x", "u2@x"}},
        {"Ops::R::x", true, {"u4@x"}},        {"Eng::Nobody", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Each case needs fresh lists: u1 is wanted in several rows and would be dropped as a
        // duplicate if the lists were shared.
        Recipients r;
        int status = c.pool ? JOLV_process_resource_pool_recipient(c.value, &r.addresses, &r.tags)
                            : JOLV_process_role_recipient(c.value, &r.addresses, &r.tags);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(r.texts(), c.wanted);
    }
    EXPECT_EQ(count_in_log("For Eng::Design num_of_groupmembers = 1\n"), 1) << log();
    EXPECT_EQ(count_in_log("For ::Design num_of_groupmembers = 2\n"), 1);
    EXPECT_EQ(count_in_log("For Ops::R::x num_of_groupmembers = 1\n"), 1);
}

TEST_F(OrgTest, APlatformUserIsAPseudoAddressWithoutObject) {
    Recipients r;
    EXPECT_EQ(JOLV_process_rombuser_recipient("jdoe", &r.addresses, &r.tags), 0);
    EXPECT_EQ(r.texts(), Lines{"ROMBUSER$jdoe"});
    EXPECT_EQ(r.users(), std::vector<tag_t>{NULLTAG});
    // The limit is checked from both sides: 1025 characters are refused with status 1 and the list
    // stays at one entry, 1024 are accepted and make it two.
    std::string long_id(1025, 'a');
    EXPECT_EQ(JOLV_process_rombuser_recipient(long_id.c_str(), &r.addresses, &r.tags), 1);
    EXPECT_EQ(r.addresses.count, 1);
    EXPECT_EQ(VT_error_count(), 0) << "nothing pushed";
    EXPECT_EQ(JOLV_process_rombuser_recipient(std::string(1024, 'b').c_str(), &r.addresses, &r.tags), 0);
    EXPECT_EQ(r.addresses.count, 2);
}

TEST_F(OrgTest, AMemberWhoseUserCannotBeReadEndsTheWalk) {
    Recipients r;
    // The second read fails, so u1 is added and u2 is not. The code is returned unchanged and u1
    // is not taken back, so a caller that sees an error may hold a partly filled list.
    VT_fail_call("URG_ask_groupmember_user", 2, 919002);
    EXPECT_EQ(JOLV_process_group_recipient(group("Eng"), &r.addresses, &r.tags), 919002);
    EXPECT_EQ(r.texts(), Lines{"u1@x"});
}

TEST_F(OrgTest, AnAliasListAddsUsersGroupsAndExternalAddressesInOrder) {
    VT_add_group("u3");  // a string that is a user id and a group name is the user
    tag_t list = alias_list("A", {"u3", "Eng", "ext@x"});
    Recipients r;
    EXPECT_EQ(JOLV_process_alias_recipient(list, &r.addresses, &r.tags), 0);
    // The members of Eng take the place of the group's name in the order. "ext@x" is neither a
    // user nor a group, so it is kept as it stands, with NULLTAG beside it.
    EXPECT_EQ(r.texts(), (Lines{"u3@x", "u1@x", "u2@x", "ext@x"}));
    EXPECT_EQ(r.users(), (std::vector<tag_t>{u3, u1, u2, NULLTAG}));
    EXPECT_EQ(count_in_log("member_list[0]=u3 => this is an romb userid\n"), 1) << log();
    EXPECT_EQ(count_in_log("member_list[1]=Eng => this is an romb groupname\n"), 1);
    EXPECT_EQ(count_in_log("member_list[2]=ext@x => this is an external email address\n"), 1);
}

TEST_F(OrgTest, AliasListsReachDistributionListsAndTheirIdsAreLookedUpOnce) {
    tag_t inner_members[] = {u4};
    VT_create_distribution_list("inner", 1, inner_members);
    tag_t list = alias_list("A", {"B", "inner"});
    // "B" is created after the list that names it. Members are stored as text and resolved when
    // the list is expanded, so the order of creation does not matter.
    alias_list("B", {"b@x"});
    for (int run = 0; run < 2; ++run) {
        Recipients r;
        EXPECT_EQ(JOLV_process_alias_recipient(list, &r.addresses, &r.tags), 0);
        EXPECT_EQ(r.texts(), (Lines{"b@x", "u4@x"}));
    }
    // The counts cover both runs together. The second run adds nothing, so the ids are kept beyond
    // one resolution; a lookup per run would give 8 and 4.
    EXPECT_EQ(VT_call_count("KDB_class_id_of_class"), 4) << "RombAliasList, User, Group, DistributionList";
    EXPECT_EQ(VT_call_count("KDB_attr_id_of_attr"), 2) << "alName, listOfMembers";
}

TEST_F(OrgTest, ADistributionListExpandsInnerListsAndStopsAtAFolder) {
    // u3 is reached directly and again through Ops, but appears once in the result; the group
    // contributes only u4.
    tag_t inner_members[] = {u3, group("Ops")};
    tag_t inner = VT_create_distribution_list("inner", 2, inner_members);
    tag_t folder = VT_create_workspace_object("Folder", "f");
    tag_t members[] = {u1, inner, folder, u2};
    tag_t outer = VT_create_distribution_list("outer", 4, members);
    Recipients r;
    // Members are taken in order: u1, then u3 and u4 from the inner list, then the folder, whose
    // class ends the walk with an error. u2 stands behind it and is missing.
    EXPECT_EQ(JOLV_process_dlist_recipient(outer, &r.addresses, &r.tags), kUnhandledMemberClass);
    EXPECT_EQ(r.texts(), (Lines{"u1@x", "u3@x", "u4@x"}));
}

TEST_F(OrgTest, TaskRecipientsByClass) {
    tag_t root = NULLTAG;
    VT_create_job("job", &root);
    tag_t alias = alias_list("A", {"a@x"});
    tag_t dlist_members[] = {u4};
    tag_t dlist = VT_create_distribution_list("d", 1, dlist_members);
    // One entry of each kind. u1 belongs to Eng as well, so the group adds only u2.
    tag_t entries[] = {u1, group("Eng"), dlist, alias};
    VT_set_prop_tags(root, "recipients", 4, entries);
    Recipients r;
    EXPECT_EQ(JOLV_process_task_recipient(root, "ignored", &r.addresses, &r.tags), 0);
    EXPECT_EQ(r.texts(), (Lines{"u1@x", "u2@x", "u4@x", "a@x"}));
    EXPECT_EQ(count_in_log("members_count=4\n"), 1) << log();

    // A task without stored recipients is valid: the status is 0 and nothing is added.
    VT_set_prop_tags(root, "recipients", 0, nullptr);
    Recipients none;
    EXPECT_EQ(JOLV_process_task_recipient(root, nullptr, &none.addresses, &none.tags), 0);
    EXPECT_EQ(none.addresses.count, 0);
}

TEST_F(OrgTest, AListThatCannotBeLoadedGives515111) {
    tag_t list = alias_list("A", {"a@x"});
    VT_set_stub(list, true);
    Recipients r;
    EXPECT_EQ(JOLV_process_alias_recipient(list, &r.addresses, &r.tags), kUnableToLoadInstance);
    EXPECT_EQ(count_in_log("ERROR: Unable to load instance\n"), 1) << log();
    tag_t root = NULLTAG;
    VT_create_job("job", &root);
    VT_set_stub(root, true);
    EXPECT_EQ(JOLV_process_task_recipient(root, nullptr, &r.addresses, &r.tags), kUnableToLoadInstance);
    // The task's count is logged even though loading failed, and it reads 0. Neither failure adds
    // an address.
    EXPECT_EQ(count_in_log("members_count=0\n"), 1);
    EXPECT_EQ(r.addresses.count, 0);
}

TEST_F(OrgTest, ListsThatContainThemselvesAreExpandedOnce) {
    {  // alias list A holds B, B holds A
        tag_t a = alias_list("A", {"a@x", "B"});
        alias_list("B", {"b@x", "A"});
        Recipients r;
        EXPECT_EQ(JOLV_process_alias_recipient(a, &r.addresses, &r.tags), 0);
        EXPECT_EQ(r.texts(), (Lines{"a@x", "b@x"}));
    }
    {  // a distribution list holding itself
        tag_t members[] = {u1};
        tag_t d = VT_create_distribution_list("self", 1, members);
        // The list's own tag exists only once it is created, so it is first made with u1 alone and
        // its members are replaced afterwards.
        tag_t with_self[] = {u1, d, u2};
        VT_set_prop_tags(d, "list_members", 3, with_self);
        Recipients r;
        EXPECT_EQ(JOLV_process_dlist_recipient(d, &r.addresses, &r.tags), 0);
        EXPECT_EQ(r.texts(), (Lines{"u1@x", "u2@x"}));
    }
    {  // an alias list whose member's address names it again
        set_pref("ROMB_use_romb_alias_in_pa8", "ON");
        set_mail("u3", "C");
        // Expanding C reaches u3, whose address is "C" again. That second visit is skipped, so u3
        // contributes nothing and only c@x remains.
        tag_t c = alias_list("C", {"u3", "c@x"});
        Recipients r;
        EXPECT_EQ(JOLV_process_alias_recipient(c, &r.addresses, &r.tags), 0);
        EXPECT_EQ(r.texts(), Lines{"c@x"});
        Recipients again;  // a new resolution expands it anew
        EXPECT_EQ(JOLV_get_user_email_addr(u3, &again.addresses, &again.tags), 0);
        EXPECT_EQ(again.texts(), Lines{"c@x"});
    }
    // Each of the three cycles logs a skip, and the later resolution starting from u3 can log one
    // more, so the count is a lower bound.
    EXPECT_GE(count_in_log("already expanded - skipping\n"), 3) << log();
}

}  // namespace
