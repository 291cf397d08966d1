/*
 * Checks users, groups and roles, the privileges granted to them, and the check-out state of
 * objects. The fixture sets up two users, two groups and a role, and the tests compare the tags it
 * keeps with those the calls return. Logging in picks the user and group from which the current
 * membership, the current role and the session's privileges follow. Several tests therefore ask
 * before the login as well, to see the calls refuse.
 */
#include <velmora/cko.h>
#include <velmora/grd.h>
#include <velmora/testing.h>
#include <velmora/urg.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class Directory : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        // Alice is created in eng and then joins qa, which lets a test log her in under either
        // group. Bob has no role, which a later test relies on.
        alice = VT_add_user("alice", "Alice Adler", "secret", false, "eng");
        VT_add_user_to_group("alice", "qa");
        VT_set_user_role("alice", "Designer");
        bob = VT_add_user("bob", "Bob", "pw", false, "eng");
        // The groups and the role were already named above. Adding them again yields their tags,
        // the same ones that the session calls report later.
        eng = VT_add_group("eng");
        qa = VT_add_group("qa");
        designer = VT_add_role("Designer");
    }
    tag_t alice = 0, bob = 0, eng = 0, qa = 0, designer = 0;
};

TEST_F(Directory, FindsByNameAndLeavesTheNullTagForUnknownNames) {
    // The value 99 is no tag of the fixture, so a call that left the output alone would be caught.
    tag_t t = 99;
    ASSERT_EQ(URG_find_user("alice", &t), 0);
    EXPECT_EQ(t, alice);
    ASSERT_EQ(URG_find_user("Alice", &t), 0);
    EXPECT_EQ(t, 0u) << "user ids are exact";
    ASSERT_EQ(URG_find_group("qa", &t), 0);
    EXPECT_EQ(t, qa);
    ASSERT_EQ(URG_find_group("nobody", &t), 0);
    EXPECT_EQ(t, 0u);
    // A name that is not found counts as an answer, not an error, so nothing is recorded.
    EXPECT_EQ(VT_error_count(), 0);
}

TEST_F(Directory, NamesGoIntoTheCallersBufferAndWrongTagsFail) {
    char buf[URG_user_id_size_c + 1];
    ASSERT_EQ(URG_ask_user_identifier(alice, buf), 0);
    EXPECT_STREQ(buf, "alice");
    ASSERT_EQ(URG_ask_group_name(qa, buf), 0);
    EXPECT_STREQ(buf, "qa");
    ASSERT_EQ(URG_ask_role_name(designer, buf), 0);
    EXPECT_STREQ(buf, "Designer");
    // A tag of the wrong kind fails and empties the buffer, so the name from the call before
    // cannot be mistaken for the answer.
    EXPECT_EQ(URG_ask_user_identifier(qa, buf), URG_invalid_user);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(URG_ask_role_name(0, buf), URG_invalid_role);
    ASSERT_EQ(VT_error_count(), 2);
    EXPECT_EQ(VT_error_code(1), URG_invalid_role);
}

// The name is five characters too long. The buffer receives the first URG_group_name_size_c of
// them and the terminator.
TEST_F(Directory, LongNamesAreCutAtTheBuffer) {
    std::string longest(URG_group_name_size_c + 5, 'g');
    tag_t group = VT_add_group(longest.c_str());
    char buf[URG_group_name_size_c + 1];
    ASSERT_EQ(URG_ask_group_name(group, buf), 0);
    EXPECT_EQ(std::string(buf), longest.substr(0, URG_group_name_size_c));
}

TEST_F(Directory, CurrentGroupMemberAndRole) {
    tag_t t = 99;
    // Asked before the login on purpose: having no session and having a session without a role are
    // different errors, as the end of the test shows with bob.
    EXPECT_EQ(URG_ask_current_role(&t), URG_not_logged_in);
    ASSERT_TRUE(VT_login("alice", "qa"));
    tag_t member = 0;
    ASSERT_EQ(URG_ask_current_groupmember(&member), 0);
    ASSERT_EQ(URG_ask_current_groupmember(&t), 0);
    EXPECT_EQ(t, member) << "one tag per membership";
    ASSERT_EQ(URG_ask_groupmember_user(member, &t), 0);
    EXPECT_EQ(t, alice);
    ASSERT_EQ(URG_ask_groupmember_group(member, &t), 0);
    EXPECT_EQ(t, qa);
    ASSERT_EQ(URG_ask_groupmember_role(member, &t), 0);
    EXPECT_EQ(t, designer);
    ASSERT_EQ(URG_ask_current_role(&t), 0);
    EXPECT_EQ(t, designer);
    // A user's tag is not a membership. The call fails and overwrites the designer tag still held
    // in t with null.
    EXPECT_EQ(URG_ask_groupmember_role(alice, &t), URG_invalid_groupmember);
    EXPECT_EQ(t, 0u);

    ASSERT_TRUE(VT_login("bob", nullptr));
    EXPECT_EQ(URG_ask_current_role(&t), URG_no_current_role);
    EXPECT_EQ(t, 0u);
}

// A check succeeds if at least one of the given accessors has the grant for just this object and
// privilege.
TEST_F(Directory, AccessorPrivilegesAreGrantedPerObject) {
    tag_t obj = VT_create_object("WorkspaceObject", "WorkspaceObject");
    tag_t other = VT_create_object("WorkspaceObject", "WorkspaceObject");
    VT_grant_privilege(obj, qa, "WRITE");
    // The count decides how much of the array takes part: 2 covers alice and qa, 1 covers alice
    // alone, who has no grant of her own.
    const tag_t accessors[] = {alice, qa};
    logical verdict = false;
    ASSERT_EQ(GRD_check_accessors_privilege(2, accessors, obj, "WRITE", &verdict), 0);
    EXPECT_TRUE(verdict) << "granted through the group";
    ASSERT_EQ(GRD_check_accessors_privilege(1, accessors, obj, "WRITE", &verdict), 0);
    EXPECT_FALSE(verdict) << "the user alone has no grant";
    ASSERT_EQ(GRD_check_accessors_privilege(2, accessors, other, "WRITE", &verdict), 0);
    EXPECT_FALSE(verdict);
    ASSERT_EQ(GRD_check_accessors_privilege(2, accessors, obj, "DELETE", &verdict), 0);
    EXPECT_FALSE(verdict);
    EXPECT_EQ(GRD_check_accessors_privilege(2, accessors, 4242, "WRITE", &verdict), GRD_invalid_object);
    EXPECT_EQ(GRD_check_accessors_privilege(2, accessors, obj, nullptr, &verdict), 33080);

    // This form takes no accessors but uses the session's, so it needs a login. In eng the grant
    // to qa does not count, although alice is a member there too.
    EXPECT_EQ(GRD_check_privilege(obj, "WRITE", &verdict), GRD_not_logged_in);
    ASSERT_TRUE(VT_login("alice", "eng"));
    ASSERT_EQ(GRD_check_privilege(obj, "WRITE", &verdict), 0);
    EXPECT_FALSE(verdict) << "the grant is for qa, the session is in eng";
    VT_grant_privilege(obj, designer, "WRITE");
    ASSERT_EQ(GRD_check_privilege(obj, "WRITE", &verdict), 0);
    EXPECT_TRUE(verdict) << "granted through the session's role";
    // A revoked grant is gone at the next check, within the same session.
    VT_revoke_privilege(obj, designer, "WRITE");
    ASSERT_EQ(GRD_check_privilege(obj, "WRITE", &verdict), 0);
    EXPECT_FALSE(verdict);
}

// Checked out and modifiable are two separate flags: setting the first does not change the answer
// for the second.
TEST_F(Directory, CheckOutAndModifiableFlags) {
    tag_t obj = VT_create_object("WorkspaceObject", "WorkspaceObject");
    logical out = true;
    EXPECT_EQ(CKO_assert_object_modifiable(obj), 0);
    ASSERT_EQ(CKO_is_checked_out(obj, &out), 0);
    EXPECT_FALSE(out);
    VT_set_checked_out(obj, true);
    ASSERT_EQ(CKO_is_checked_out(obj, &out), 0);
    EXPECT_TRUE(out);
    EXPECT_EQ(CKO_assert_object_modifiable(obj), 0) << "a checked-out object stays modifiable";
    VT_set_modifiable(obj, false);
    EXPECT_EQ(CKO_assert_object_modifiable(obj), CKO_object_not_modifiable);
    // The null tag has an error of its own, different from that of an object that may not be
    // modified.
    EXPECT_EQ(CKO_assert_object_modifiable(0), CKO_invalid_object);
}

}  // namespace
