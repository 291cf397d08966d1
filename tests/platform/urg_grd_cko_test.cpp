#include <velmora/cko.h>
#include <velmora/grd.h>
#include <velmora/testing.h>
#include <velmora/urg.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class Directory : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        alice = VT_add_user("alice", "Alice Adler", "secret");
        dba = VT_add_group("dba");
        designer = VT_add_role("Designer");
        member = VT_add_group_member(alice, dba, designer);
    }
    tag_t alice = 0, dba = 0, designer = 0, member = 0;
};

TEST_F(Directory, FindsByNameAndLeavesTheNullTagForUnknownNames) {
    tag_t t = 99;
    ASSERT_EQ(URG_find_user("alice", &t), 0);
    EXPECT_EQ(t, alice);
    ASSERT_EQ(URG_find_user("Alice", &t), 0);
    EXPECT_EQ(t, 0u) << "user ids are exact";
    ASSERT_EQ(URG_find_group("dba", &t), 0);
    EXPECT_EQ(t, dba);
    ASSERT_EQ(URG_find_group("nobody", &t), 0);
    EXPECT_EQ(t, 0u);
    EXPECT_EQ(VT_error_count(), 0);
}

TEST_F(Directory, NamesGoIntoTheCallersBufferAndWrongTagsFail) {
    char buf[URG_user_id_size_c + 1];
    ASSERT_EQ(URG_ask_user_identifier(alice, buf), 0);
    EXPECT_STREQ(buf, "alice");
    ASSERT_EQ(URG_ask_group_name(dba, buf), 0);
    EXPECT_STREQ(buf, "dba");
    ASSERT_EQ(URG_ask_role_name(designer, buf), 0);
    EXPECT_STREQ(buf, "Designer");
    EXPECT_EQ(URG_ask_user_identifier(dba, buf), URG_invalid_user);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(URG_ask_role_name(0, buf), URG_invalid_role);
    ASSERT_EQ(VT_error_count(), 2);
    EXPECT_EQ(VT_error_code(1), URG_invalid_role);
}

TEST_F(Directory, SeedingRefusesNamesThePlatformCannotHold) {
    std::string longest(URG_user_id_size_c, 'u');
    EXPECT_NE(VT_add_user(longest.c_str(), "", ""), 0u);
    EXPECT_EQ(VT_add_user((longest + "u").c_str(), "", ""), 0u);
    EXPECT_EQ(VT_add_user("alice", "again", ""), 0u);
    EXPECT_EQ(VT_add_group(""), 0u);
    EXPECT_EQ(VT_add_group_member(alice, designer, dba), 0u);
}

TEST_F(Directory, GroupMemberParts) {
    tag_t t = 0;
    ASSERT_EQ(URG_ask_groupmember_user(member, &t), 0);
    EXPECT_EQ(t, alice);
    ASSERT_EQ(URG_ask_groupmember_group(member, &t), 0);
    EXPECT_EQ(t, dba);
    ASSERT_EQ(URG_ask_groupmember_role(member, &t), 0);
    EXPECT_EQ(t, designer);
    EXPECT_EQ(URG_ask_groupmember_role(alice, &t), URG_invalid_groupmember);
    EXPECT_EQ(t, 0u);
}

TEST_F(Directory, AccessorPrivilegesAreGrantedPerObject) {
    tag_t obj = VT_create_object("WorkspaceObject", "WorkspaceObject");
    tag_t other = VT_create_object("WorkspaceObject", "WorkspaceObject");
    VT_grant_privilege(obj, dba, "WRITE");
    const tag_t accessors[] = {alice, dba};
    logical verdict = false;
    ASSERT_EQ(GRD_check_accessors_privilege(2, accessors, obj, "WRITE", &verdict), 0);
    EXPECT_TRUE(verdict) << "granted through the group";
    ASSERT_EQ(GRD_check_accessors_privilege(1, accessors, obj, "WRITE", &verdict), 0);
    EXPECT_FALSE(verdict) << "the user alone has no grant";
    ASSERT_EQ(GRD_check_accessors_privilege(2, accessors, other, "WRITE", &verdict), 0);
    EXPECT_FALSE(verdict);
    ASSERT_EQ(GRD_check_accessors_privilege(2, accessors, obj, "DELETE", &verdict), 0);
    EXPECT_FALSE(verdict);
    VT_revoke_privilege(obj, dba, "WRITE");
    ASSERT_EQ(GRD_check_accessors_privilege(2, accessors, obj, "WRITE", &verdict), 0);
    EXPECT_FALSE(verdict);
    EXPECT_EQ(GRD_check_accessors_privilege(2, accessors, 4242, "WRITE", &verdict), GRD_invalid_object);
    EXPECT_EQ(GRD_check_accessors_privilege(2, accessors, obj, nullptr, &verdict), 33080);
}

TEST_F(Directory, CheckOutAndModifiableFlags) {
    tag_t obj = VT_create_object("WorkspaceObject", "WorkspaceObject");
    logical out = true;
    EXPECT_EQ(CKO_assert_object_modifiable(obj), 0);
    ASSERT_EQ(CKO_is_checked_out(obj, &out), 0);
    EXPECT_FALSE(out);
    VT_set_checked_out(obj, true);
    VT_set_modifiable(obj, false);
    ASSERT_EQ(CKO_is_checked_out(obj, &out), 0);
    EXPECT_TRUE(out);
    EXPECT_EQ(CKO_assert_object_modifiable(obj), CKO_object_not_modifiable);
    EXPECT_EQ(CKO_assert_object_modifiable(0), CKO_invalid_object);
}

}  // namespace
