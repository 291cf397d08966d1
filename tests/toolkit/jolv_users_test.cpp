/*
 * Checks queries on users, ownership, access, locks and modifiability against a test platform
 * whose state the VT_ calls set up. One fixture logs a user in under a chosen group, the other
 * adds an item with one revision. A test typically changes that state, calls a JOLV function, then
 * compares the status, the outputs and the log text. Log counts add up over a whole test, so an
 * expected number includes lines from earlier calls, while call counts restart at
 * VT_reset_call_counts.
 */
#include <jolv/jolv_users.h>

#include <velmora/art.h>
#include <velmora/grd.h>
#include <velmora/knd.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>

#include "toolkit_fixture.hpp"

namespace {

// Logs alice in under qa, not under eng, the group she is created with, so a function that
// reported her first group instead of the session's would fail the comparison.
class UserQueries : public jolvtest::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        alice = VT_add_user("alice", "Alice Adler", "pw", false, "eng");
        VT_add_user_to_group("alice", "qa");
        // The two calls above already use these group names; the tags kept here have to be those
        // of the same groups, because the tests compare them with what the functions return.
        eng = VT_add_group("eng");
        qa = VT_add_group("qa");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // session.
        ASSERT_TRUE(VT_login("alice", "qa"));
    }
    tag_t alice = 0, eng = 0, qa = 0;
};

TEST_F(UserQueries, CurrentUserAndGroup) {
    tag_t user = 0, group = 0;
    EXPECT_EQ(JOLV_get_current_user_and_group(&user, &group), 0);
    EXPECT_EQ(user, alice);
    EXPECT_EQ(group, qa);
    EXPECT_EQ(count_in_log("current user:Alice Adler:\n"), 1);
    EXPECT_EQ(count_in_log("Current group:qa\n"), 1);

    VT_logout();
    user = group = 7;
    EXPECT_EQ(JOLV_get_current_user_and_group(&user, &group), 0) << "failures reach only the log";
    // The count covers both calls of this test, one with a session and one after the logout: 1 + 1
    // = 2.
    EXPECT_EQ(VT_call_count("KDB_ask_group"), 2) << "the group is asked whatever the user query gave";
}

// A null name is not looked up and gives 0, an unknown name gives 0 and a log line, and the status
// is 0 in each of these cases.
TEST_F(UserQueries, IdentifyUserAndGroup) {
    struct Case {
        const char* user_name;
        const char* group_name;
        tag_t user;
        tag_t group;
        const char* line;  // expected trace line, null for none
    };
    const Case cases[] = {
        {"alice", "eng", alice, eng, nullptr},
        {nullptr, "qa", 0, qa, nullptr},
        {"bob", nullptr, 0, 0, "User:bob: does not exist!\n"},
        {"alice", "sales", alice, 0, "Group:sales:does not exist!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user_name ? c.user_name : "(null)");
        // Starting at 99 shows that the function writes both outputs even when a name is null or
        // unknown; an untouched output would still be 99.
        tag_t user = 99, group = 99;
        EXPECT_EQ(JOLV_identify_user_and_group(c.user_name, c.group_name, &user, &group), 0);
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(group, c.group);
        if (c.line) {
            EXPECT_EQ(count_in_log(c.line), 1);
        }
    }
    EXPECT_EQ(count_in_log("does not exist!"), 2);
    // Three of the four cases name a user (alice, bob, alice); the null name causes no lookup.
    EXPECT_EQ(VT_call_count("URG_find_user"), 3);
}

}  // namespace

namespace {

// Provides item 000123 with the single revision A, kept as rev. The item and item master inside
// shaft serve as further objects when a test needs one in a different lock state.
class ObjectChecks : public jolvtest::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        VT_define_standard_model();
        alice = VT_add_user("alice", "Alice Adler", "pw", false, "eng");
        eng = VT_add_group("eng");
        ASSERT_TRUE(VT_login("alice", nullptr));
        shaft = VT_build_item(nullptr, "000123", "Shaft", "A");
        rev = shaft.revs[0];
    }
    tag_t alice = 0, eng = 0, rev = 0;
    VT_item_t shaft{};
};

TEST_F(ObjectChecks, OwnershipAsTagsAndNames) {
    VT_set_prop_tag(rev, "owning_user", alice);
    VT_set_prop_tag(rev, "owning_group", eng);
    tag_t owner = 0, group = 0;
    EXPECT_EQ(JOLV_ask_ownership(rev, &owner, &group), 0);
    EXPECT_EQ(owner, alice);
    EXPECT_EQ(group, eng);
    // The buffers start as "x" so that an untouched one cannot pass the comparison. The extra byte
    // is for the terminating null.
    char user_id[URG_user_id_size_c + 1] = "x";
    char group_name[URG_group_name_size_c + 1] = "x";
    EXPECT_EQ(JOLV_ask_ownership_names(rev, user_id, group_name), 0);
    EXPECT_STREQ(user_id, "alice");
    EXPECT_STREQ(group_name, "eng");

    // The successful call above has already used these queries, so the counts must restart before
    // the zeros below can mean anything.
    VT_reset_call_counts();
    EXPECT_NE(JOLV_ask_ownership_names(4242, user_id, group_name), 0);
    EXPECT_EQ(VT_call_count("PRV_ask_group"), 0) << "no step after a failed one";
    EXPECT_EQ(VT_call_count("URG_ask_user_identifier"), 0);
}

// The result is 0 for access and 1 for a refusal. READ is granted to the group only, yet the check
// for alice and eng together passes, with both counted as accessors in the log.
TEST_F(ObjectChecks, CheckAccess) {
    VT_grant_privilege(rev, eng, "READ");
    EXPECT_EQ(JOLV_check_access(alice, eng, rev, "READ"), 0);
    EXPECT_EQ(count_in_log("\tn_accessors:2:\tprivileg:READ:\n"), 1);
    EXPECT_EQ(count_in_log(" <-JOLV_check_access"), 1);

    EXPECT_EQ(JOLV_check_access(alice, eng, rev, "WRITE"), 1);
    EXPECT_EQ(count_in_log("You do not have access on the object:Shaft\n"), 1);
    EXPECT_EQ(count_in_log(" <-JOLV_check_access"), 1) << "a refusal writes no exit line";

    // The first call to the privilege check from here on returns 4711. That status does not reach
    // the caller, which gets the same 1 and the same log line as for a missing privilege, so that
    // line's count goes from 1 to 2.
    VT_fail_call("GRD_check_accessors_privilege", 1, 4711);
    EXPECT_EQ(JOLV_check_access(alice, eng, rev, "READ"), 1) << "a failed check is a refusal";
    EXPECT_EQ(count_in_log("You do not have access on the object:Shaft\n"), 2);
}

// Goes through an object already loaded and locked, one that is neither, one locked by another
// session, and one whose state cannot be asked. The status is 0 in all four, so a caller cannot
// tell from it whether the lock was obtained.
TEST_F(ObjectChecks, VerifyStateAndLock) {
    ASSERT_EQ(PRV_lock(rev), 0);
    VT_reset_call_counts();
    EXPECT_EQ(JOLV_verify_state_and_lock_of_object(rev), 0);
    EXPECT_EQ(VT_call_count("PRV_load") + VT_call_count("PRV_lock"), 0);
    std::string id = std::to_string(rev);
    EXPECT_EQ(count_in_log("Object: " + id + " is loaded!\n"), 1);
    EXPECT_EQ(count_in_log("Object: " + id + " is locked!\n"), 1);
    EXPECT_EQ(count_in_log("object:" + id + ": locked by :alice:\n"), 1);

    tag_t other = shaft.item;
    VT_set_loaded(other, false);
    EXPECT_EQ(JOLV_verify_state_and_lock_of_object(other), 0);
    EXPECT_EQ(VT_call_count("PRV_load"), 1);
    EXPECT_EQ(VT_call_count("PRV_lock"), 1);
    // A holder of 1 is this session; the object locked for bob below gives 2.
    EXPECT_EQ(VT_lock_holder(other), 1);

    VT_lock_by_other_session(shaft.item_master, "bob", "node7");
    VT_reset_call_counts();
    EXPECT_EQ(JOLV_verify_state_and_lock_of_object(shaft.item_master), 0) << "failures reach only the log";
    EXPECT_EQ(VT_call_count("PRV_lock"), 1) << "another session's lock is no lock of this session";
    ASSERT_GT(VT_error_count(), 0);
    // Reads the newest entry of the error stack, which is the one at count - 1.
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), 33030) << "the lock is refused";
    EXPECT_EQ(VT_lock_holder(shaft.item_master), 2);
    EXPECT_EQ(count_in_log("object:" + std::to_string(shaft.item_master) + ": locked by :bob:\n"), 1);

    VT_reset_call_counts();
    // Both queries fail once while the object really is unloaded, so a function that took a failed
    // query for "not loaded" or "not locked" would show up in the counts.
    VT_fail_call("KDB_ask_instance_state", 1, 4711);
    VT_fail_call("KDB_ask_instance_lock", 1, 4712);
    tag_t fresh = VT_create_workspace_object("Folder", "unloaded");
    VT_set_loaded(fresh, false);
    EXPECT_EQ(JOLV_verify_state_and_lock_of_object(fresh), 0);
    EXPECT_EQ(VT_call_count("PRV_load") + VT_call_count("PRV_lock"), 0) << "no answer, no change";
}

// The checks have a fixed order: modifiable, then write access, then check-out, and the first that
// fails supplies the code. With all three against the change, as in {false, false, true}, the code
// is 919317.
TEST_F(ObjectChecks, ModifiableWritableNotCheckedOut) {
    struct Case {
        bool modifiable, writable, checked_out;
        int code;  // 0: may be changed
    };
    const Case cases[] = {
        {true, true, false, 0},
        {true, true, true, 919315},
        {true, false, false, 919316},
        {true, false, true, 919316},    // no write access is told before the check-out
        {false, false, true, 919317},   // not modifiable before everything else
        {false, true, false, 919317},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        VT_set_modifiable(rev, c.modifiable);
        VT_set_checked_out(rev, c.checked_out);
        // The privilege is set in both directions because rev is shared by the cases: the grant of
        // the second case would otherwise still hold in the third.
        if (c.writable)
            VT_grant_privilege(rev, alice, "WRITE");
        else
            VT_revoke_privilege(rev, alice, "WRITE");
        // The log keeps the lines of earlier cases, so an allowed change is recognised by the
        // count staying as it was.
        int before = count_in_log("TestModifiableAndNotCheckout=");
        EXPECT_EQ(JOLV_TestModifiableAndNotCheckout(rev), c.code == 0);
        if (c.code == 0) {
            EXPECT_EQ(count_in_log("TestModifiableAndNotCheckout="), before);
        } else {
            std::string line = "TestModifiableAndNotCheckout=" + std::to_string(c.code) + " on Object:000123/A\n";
            // At least one, not exactly one, since 919316 and 919317 each occur in two cases and
            // their lines add up.
            EXPECT_GE(count_in_log(line), 1) << log();
        }
    }
    EXPECT_EQ(count_in_log(" ->JOLV_TestModifiableAndNotCheckout"), 0) << "no function trace of its own";
}

// When the object id cannot be read either, the line ends after the code, without the "on Object:"
// part. Each injected failure is used up by one call, so the second check gets past the privilege
// query and fails on the check-out query alone.
TEST_F(ObjectChecks, ModifiableCheckWithFailingQueries) {
    VT_grant_privilege(rev, alice, "WRITE");
    VT_fail_call("GRD_check_privilege", 1, 4711);
    VT_fail_call("ELM_ask_object_id_string", 1, 4712);
    EXPECT_FALSE(JOLV_TestModifiableAndNotCheckout(rev));
    EXPECT_EQ(count_in_log("TestModifiableAndNotCheckout=4711\n"), 1) << "the privilege query's status, no id";
    VT_fail_call("CKO_is_checked_out", 1, 4713);
    EXPECT_FALSE(JOLV_TestModifiableAndNotCheckout(rev)) << "an unanswered check-out query counts as checked out";
}

// An object counts as new only if it belongs to a newly created item that is neither a save-as
// copy nor an item that existed before. The same new revision is therefore tested before and after
// its item gets the ROMB_based_on relation.
TEST_F(ObjectChecks, NewItemSaveAsAndRevise) {
    tag_t item_type = 0, rev_type = 0, ci = 0, rev_ci = 0, item = 0, new_rev = 0;
    ASSERT_EQ(KND_find_type("Item", nullptr, &item_type), 0);
    ASSERT_EQ(KND_find_type("ItemRevision", nullptr, &rev_type), 0);
    ASSERT_EQ(KND_construct_create_input(item_type, &ci), 0);
    ASSERT_EQ(KND_construct_create_input(rev_type, &rev_ci), 0);
    // The revision's input hangs on the item's input, so the single create call makes both, and
    // the revision can be fetched from the item afterwards. Neither is saved here.
    ASSERT_EQ(PRV_set_value_tag(ci, "revision", rev_ci), 0);
    ASSERT_EQ(KND_create_object(ci, &item), 0);
    ASSERT_EQ(ART_ask_latest_rev(item, &new_rev), 0);

    bool is_new = false;
    EXPECT_EQ(JOLV_Test_KDB_instance_isNew(new_rev, &is_new), 0);
    EXPECT_TRUE(is_new) << "a new item";
    EXPECT_EQ(count_in_log("KDB_ask_instance_state returned 7004 \n"), 1);
    EXPECT_EQ(JOLV_Test_KDB_instance_isNew(new_rev, nullptr), 0) << "the is-new pointer may be null";

    VT_relate(item, shaft.item, "ROMB_based_on");
    // Set to true before each call that should answer false, so the answer must have been written
    // by that call.
    is_new = true;
    EXPECT_EQ(JOLV_Test_KDB_instance_isNew(new_rev, &is_new), 0);
    EXPECT_FALSE(is_new) << "a save-as copy";
    EXPECT_EQ(count_in_log("Found ROMB_based_on relation. Skip SaveAs case. \n"), 1);

    tag_t revised = VT_add_revision(shaft.item, "B");
    is_new = true;
    EXPECT_EQ(JOLV_Test_KDB_instance_isNew(revised, &is_new), 0);
    EXPECT_FALSE(is_new) << "a new revision of an existing item";
    EXPECT_EQ(count_in_log("Skip Revise case. \n"), 1);

    VT_fail_call("LNK_list_relations", 1, 4711);
    is_new = true;
    EXPECT_EQ(JOLV_Test_KDB_instance_isNew(new_rev, &is_new), 4711);
    EXPECT_FALSE(is_new);
    // Five calls were made: new item, null pointer, save-as copy, new revision and failed relation
    // query. All five log their entry, but only four log an exit.
    EXPECT_EQ(count_in_log(" ->JOLV_Test_KDB_instance_isNew"), 5);
    EXPECT_EQ(count_in_log(" <-JOLV_Test_KDB_instance_isNew"), 4) << "the short form returns without an exit line";
}

}  // namespace
