// The item-id registry around a rename by the user services: the check of the old and the new id,
// the registering of the new id after the rename and the unregistering of the old one.
#include <velmora/dgn.h>
#include <velmora/nrg.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rename_fixture.hpp"

namespace {

using jolvtest::RenameTest;

// Calls CheckItemIdRegistry and UnregisterOldItemId directly, with no rename between them. The
// fixture supplies an item ABC-100 and a site 7 named hub; the tests put ids into the registry by
// hand and steer the outcome through preferences and rename settings. Results come back through
// variables the test owns, so a test can preset them to the opposite of what it expects and tell a
// written value from an untouched one.
class Registry : public RenameTest {
protected:
    void SetUp() override {
        RenameTest::SetUp();
        abc = item("A");
        VT_define_site(7, "hub");
        // Taken last, so that blocks allocated by the set-up itself are already in the count.
        live_ = VT_live_hpa_blocks();
    }
    static void prefs(std::vector<std::pair<const char*, const char*>> rows) {
        for (auto& [name, value] : rows) {
            const char* values[] = {value};
            VT_set_preference(name, 1, values);
        }
    }
    // The buffer starts with a known text, so a check that ends without filling in the old id is
    // visible as "untouched". The copy is made whatever the status is, because refused calls are
    // expected to deliver the old id too.
    int check(const char* newId, std::string* oldId, bool* unregister, int* mode, bool* registerNew) {
        char buffer[jolv::rn::kIdBuffer] = "untouched";
        int rc = CheckItemIdRegistry(abc.item, newId, buffer, unregister, mode, registerNew);
        *oldId = buffer;
        return rc;
    }
    VT_item_t abc{};
};

// Only the old id is registered, so the outcome hangs on the mode, the group and the privilege. In
// mode 1 the group has to match exactly: a different case or a trailing blank is enough for a
// refusal.
TEST_F(Registry, TheModeDecidesWhetherARegisteredOldIdMayChange) {
    struct Case {
        const char* what;
        const char* mode;
        const char* group;   // the session's group
        bool publish;
        int status;
    };
    const Case cases[] = {
        {"mode 0", "0", "dba", false, 0},
        {"mode 1, dba", "1", "dba", false, 0},
        {"mode 1, DBA", "1", "DBA", false, 919345},
        {"mode 1, 'dba '", "1", "dba ", false, 919345},
        {"mode 2", "2", "dba", false, 919345},
        {"mode 3 with PUBLISH", "3", "dba", true, 0},
        {"mode 3 without", "3", "dba", false, 919345},
    };
    for (const Case& c : cases) {
        // Every row starts from a fresh fixture. These calls come on top of the ones gtest makes
        // around the test body, so SetUp and TearDown must both bear being run twice in a row.
        SetUp();
        std::string row = std::string("ChangeRegisteredItemId=") + c.mode;
        settings({row.c_str()});
        prefs({{"ITEM_id_registry", "true"}, {"ITEM_id_registry_site", "hub"}});
        NRG_register_item_id("ABC-100", 7);
        VT_add_group(c.group);
        tag_t bert = VT_add_user("bert", "Bert", "pw", false, c.group);
        VT_login("bert", c.group);
        // The grant goes to the logged-in user on this one item; it is all that separates the two
        // rows of mode 3.
        if (c.publish) VT_grant_privilege(abc.item, bert, "PUBLISH");
        const std::string group = c.group;
        const std::vector<std::string> refusal = {
            "ChangeRegisteredItemId=" + std::string(c.mode) + ", current group=" + group + "\n",
            "The Item Id is registered, so not allow to rename this Item\n",
            "If current group is dba and you want to be able to change the Id\n",
            "the ChangeRegisteredItemId mode needs to be set to 1 instead of 2.\n"};
        // Three of the four lines are the same for every refusal, so the test compares growth by
        // one and does not depend on whether the log still holds an earlier row's text.
        std::vector<int> refusalsBefore;
        for (const std::string& line : refusal) refusalsBefore.push_back(count_in_log(line));
        std::string oldId;
        // Preset against the expected results: an accepted row must turn unregister to true, and
        // every row must turn registerNew to false.
        bool unregister = false, registerNew = true;
        int mode = -1;
        EXPECT_EQ(check("XYZ-200", &oldId, &unregister, &mode, &registerNew), c.status) << c.what;
        EXPECT_EQ(oldId, "ABC-100") << c.what;
        // The mode is reported for refused rows as well; for "3" the expected value is '3' - '0' =
        // 3.
        EXPECT_EQ(mode, c.mode[0] - '0') << c.what;
        if (c.status != 0) {
            ASSERT_GE(VT_error_count(), 1) << c.what;
            EXPECT_EQ(VT_error_code(VT_error_count() - 1), 919345) << c.what;
            for (size_t i = 0; i < refusal.size(); ++i)
                EXPECT_EQ(count_in_log(refusal[i]), refusalsBefore[i] + 1) << c.what << ": " << refusal[i];
        } else {
            EXPECT_TRUE(unregister) << c.what;
        }
        EXPECT_FALSE(registerNew) << c.what << ": only asked for by ITEM_id_always_register_on_creation";
        TearDown();
    }
}

// The steps share one item, one registry and the same result variables, so each builds on the
// preferences and ids left by those before it.
TEST_F(Registry, NewIdsRegisteredDownRegistriesAndNoRegistry) {
    settings({});
    std::string oldId;
    bool unregister = true, registerNew = true;
    int mode = -1;
    EXPECT_EQ(check("XYZ-200", &oldId, &unregister, &mode, &registerNew), 0) << "ITEM_id_registry false";
    EXPECT_EQ(oldId, "untouched");
    EXPECT_FALSE(unregister);
    EXPECT_EQ(VT_call_count("NRG_is_item_id_registered"), 0);

    prefs({{"ITEM_id_registry", "true"}, {"ITEM_id_registry_site", "hub"}});
    // The call count has not been reset since the start, so 0 covers both calls: neither a
    // disabled registry nor an unchanged id leads to a query.
    EXPECT_EQ(check("ABC-100", &oldId, &unregister, &mode, &registerNew), 0) << "unchanged id";
    EXPECT_EQ(VT_call_count("NRG_is_item_id_registered"), 0);
    EXPECT_FALSE(unregister);

    NRG_register_item_id("XYZ-200", 7);
    EXPECT_EQ(check("XYZ-200", &oldId, &unregister, &mode, &registerNew), 100304);
    ASSERT_GE(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), 100304);
    EXPECT_STREQ(VT_error_text(VT_error_count() - 1), "XYZ-200");

    prefs({{"ITEM_id_always_register_on_creation", "true"}});
    // Drops the test's own registering of XYZ-200 from the count, which leaves only what the check
    // does.
    VT_reset_call_counts();
    EXPECT_EQ(check("XYZ-201", &oldId, &unregister, &mode, &registerNew), 0);
    EXPECT_TRUE(registerNew) << "asked for, left to the caller";
    EXPECT_EQ(VT_call_count("NRG_register_item_id"), 0) << "registered after a successful rename only";

    // Registered before the queries start to fail, so unregister stays false because the answer is
    // missing and not because the id is unknown.
    NRG_register_item_id("ABC-100", 7);
    VT_fail_from("NRG_is_item_id_registered", 1, 100309);
    prefs({{"ITEM_id_allow_if_registry_down", "true"}});
    EXPECT_EQ(check("NEW-1", &oldId, &unregister, &mode, &registerNew), 0) << "down, allowed";
    EXPECT_FALSE(unregister);
    prefs({{"ITEM_id_allow_if_registry_down", "false"}});
    EXPECT_EQ(check("NEW-1", &oldId, &unregister, &mode, &registerNew), 100309) << "down, not allowed";
}

// All four calls return 0: leaving an id registered is a normal outcome here, so only the
// registry, the log and the call counts tell them apart.
TEST_F(Registry, TheOldIdIsUnregisteredWhenNoItemCarriesItAndTheModeAllows) {
    prefs({{"ITEM_id_registry_site", "hub"}});
    NRG_register_item_id("OLD-1", 7);
    int registered = 0;
    EXPECT_EQ(UnregisterOldItemId("OLD-1", 0), 0);
    NRG_is_item_id_registered("OLD-1", &registered, 7);
    EXPECT_EQ(registered, 0);

    NRG_register_item_id("ABC-100", 7);
    EXPECT_EQ(UnregisterOldItemId("ABC-100", 0), 0);
    EXPECT_EQ(count_in_log("ABC-100 still exists in DB, so do not unregister\n"), 1);
    NRG_register_item_id("OLD-2", 7);
    EXPECT_EQ(UnregisterOldItemId("OLD-2", 3), 0);
    EXPECT_EQ(count_in_log("Mode=3; no unregister here\n"), 1);
    prefs({{"ITEM_id_unregister_on_delete", "false"}});
    // The query made above by the test itself would otherwise be counted.
    VT_reset_call_counts();
    EXPECT_EQ(UnregisterOldItemId("OLD-2", 0), 0);
    EXPECT_EQ(VT_call_count("NRG_is_item_id_registered"), 0);
    // One look covers both calls for OLD-2, the one with mode 3 and the one with the preference
    // off. The variable still holds 0 from OLD-1, so the 1 has to come from this query.
    NRG_is_item_id_registered("OLD-2", &registered, 7);
    EXPECT_EQ(registered, 1);
}

}  // namespace
