// The persistent layer's attribute writes and saves, and the workspace-object texts.
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/grd.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_session.h>
#include <velmora/urg.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Every test gets one instance of a small class with a single string attribute, unlocked and with
// a known value. The class has no parent, so the instance is not a workspace object.
class KdbAttributes : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_define_standard_model();
        VT_define_class("icm0", nullptr);
        id_attr = VT_define_attribute("icm0", "id");
        ico = VT_create_object("icm0", nullptr);
        VT_set_prop_string(ico, "id", "ABC-100-CLS");
    }
    tag_t id_attr = 0, ico = 0;
};

// The order is lock, write, save, unlock. Until the save, the new value exists only in the session
// and the database still answers the old one.
TEST_F(KdbAttributes, AttributeWriteNeedsTheLockAndReachesTheDatabaseOnlyBySaving) {
    EXPECT_EQ(KDB_set_attr_string(1, &ico, id_attr, "XYZ-200-CLS"), KDB_not_locked_for_change);
    ASSERT_EQ(KDB_refresh_instances_any_class(1, &ico, KDB_modify_lock), 0);
    // The holder is 0 for nobody, 1 for this session and 2 for another session.
    EXPECT_EQ(VT_lock_holder(ico), 1);
    ASSERT_EQ(KDB_set_attr_string(1, &ico, id_attr, "XYZ-200-CLS"), 0);
    EXPECT_STREQ(VT_get_saved_prop_string(ico, "id"), "ABC-100-CLS");
    ASSERT_EQ(KDB_save_instances(1, &ico, false), 0);
    EXPECT_STREQ(VT_get_saved_prop_string(ico, "id"), "XYZ-200-CLS");
    // Refreshing without a lock gives the lock up, which is why the save that follows is refused.
    ASSERT_EQ(KDB_refresh_instances_any_class(1, &ico, KDB_no_lock), 0);
    EXPECT_EQ(VT_lock_holder(ico), 0);
    EXPECT_EQ(KDB_save_instances(1, &ico, true), KDB_not_locked_for_change);
}

TEST_F(KdbAttributes, RefusalsLeaveTheInstanceAsItWas) {
    tag_t item_id = 0;
    ASSERT_EQ(KDB_attr_id_of_attr("Item", "item_id", &item_id), 0);
    // The attribute exists but belongs to another class. The instance is not locked either, so the
    // answer also shows that the attribute is checked before the lock.
    EXPECT_EQ(KDB_set_attr_string(1, &ico, item_id, "x"), KDB_attr_not_found);
    VT_lock_by_other_session(ico, "bob", "host2");
    EXPECT_EQ(KDB_refresh_instances_any_class(1, &ico, KDB_modify_lock), KDB_locked_by_other);
    // The status names the other session's lock and not merely a missing one, so a caller can tell
    // the two cases apart. The failed attempts leave both the holder and the value as they were.
    EXPECT_EQ(KDB_set_attr_string(1, &ico, id_attr, "x"), KDB_locked_by_other);
    EXPECT_EQ(VT_lock_holder(ico), 2);
    EXPECT_STREQ(VT_get_prop_string(ico, "id"), "ABC-100-CLS");
}

TEST_F(KdbAttributes, WorkspaceTextsAreReadAndWrittenUnderTheLock) {
    tag_t ds = VT_create_workspace_object("Text", "ABC-100 drawing");
    VT_set_prop_string(ds, "object_desc", "old");
    // Filled with other text first, so the "old" read below must come from the call. The extra
    // byte is for the terminating null.
    char desc[ELM_desc_size + 1] = "x";
    ASSERT_EQ(ELM_ask_description(ds, desc), 0);
    EXPECT_STREQ(desc, "old");
    char* id = nullptr;
    ASSERT_EQ(ELM_ask_id_string(ds, &id), 0);
    EXPECT_STREQ(id, "ABC-100 drawing");
    HPA_free(id);
    EXPECT_EQ(ELM_set_name(ds, "XYZ-200 drawing"), KDB_not_locked_for_change);
    // Takes the lock for change, without which the same rename was refused just above.
    ASSERT_EQ(PRV_refresh(ds, true), 0);
    ASSERT_EQ(ELM_set_name(ds, "XYZ-200 drawing"), 0);
    // An empty description is a valid value and erases the old one; it does not mean "leave as
    // is".
    ASSERT_EQ(ELM_set_description(ds, ""), 0);
    // One character over the limit is refused, not cut short, and the name set before stays in
    // place.
    EXPECT_EQ(ELM_set_name(ds, std::string(ELM_name_size + 1, 'n').c_str()), 2010);
    EXPECT_EQ(ELM_set_description(ds, std::string(ELM_desc_size + 1, 'd').c_str()), 2010);
    EXPECT_STREQ(VT_get_prop_string(ds, "object_name"), "XYZ-200 drawing");
    EXPECT_STREQ(VT_get_prop_string(ds, "object_desc"), "");
    // The instance is not locked, yet the answer concerns its class, so the kind of object is
    // checked before the lock.
    EXPECT_EQ(ELM_set_name(ico, "x"), ELM_not_workspace_object);
}

// Status lists and release dates of a saved object owned by another user are written only with WRITE granted
// to the session's user, group or role, or under the application bypass.
TEST_F(KdbAttributes, StatusWritesOnAnotherUsersObjectNeedWriteOrTheBypass) {
    // Anna and Olaf are in different groups, so a grant to dba reaches Anna through her group
    // while Olaf's objects stay closed to her otherwise.
    tag_t anna = VT_add_user("anna", "Anna", nullptr, false, "dba");
    tag_t olaf = VT_add_user("olaf", "Olaf", nullptr, false, "eng");
    ASSERT_TRUE(VT_login("anna", nullptr));
    tag_t dba = 0, statusList = 0, released = 0;
    URG_find_group("dba", &dba);
    KDB_attr_id_of_attr("WorkspaceObject", "release_status_list", &statusList);
    KDB_attr_id_of_attr("WorkspaceObject", "date_released", &released);
    // Every folder starts as Olaf's, and each case changes one thing about it before the writes.
    // The second changes nothing and shows the plain refusal.
    struct Case {
        const char* what;
        std::function<void(tag_t)> arrange;
        int status;
    } cases[] = {
        {"owned by anna", [&](tag_t o) { VT_set_prop_tags(o, "owning_user", 1, &anna); }, 0},
        {"owned by olaf", [](tag_t) {}, KDB_no_write_access},
        {"WRITE granted to anna", [&](tag_t o) { VT_grant_privilege(o, anna, "WRITE"); }, 0},
        {"WRITE granted to her group", [&](tag_t o) { VT_grant_privilege(o, dba, "WRITE"); }, 0},
        {"READ only", [&](tag_t o) { VT_grant_privilege(o, anna, "READ"); }, KDB_no_write_access},
        {"application bypass", [](tag_t) { GRD__set_application_bypass(true); }, 0},
    };
    for (const Case& c : cases) {
        tag_t status = VT_create_object("ReleaseStatus", nullptr);
        tag_t folder = VT_create_workspace_object("Folder", "f");
        VT_set_prop_tags(folder, "owning_user", 1, &olaf);
        c.arrange(folder);
        // The lock is granted in every case, even to a user without write access. A refused write
        // below is therefore due to the access rights and not to a missing lock.
        ASSERT_EQ(KDB_refresh_instances_any_class(1, &folder, KDB_modify_lock), 0);
        EXPECT_EQ(KDB_append_attr_tags(1, &folder, statusList, 1, &status), c.status) << c.what;
        EXPECT_EQ(KDB_set_attr_date(1, &folder, released, date_s{2026, 1, 2, 3, 4, 5}), c.status) << c.what;
        const tag_t* held = nullptr;
        // The number of statuses on the folder confirms the returned status: one after an accepted
        // write, none after a refused one.
        EXPECT_EQ(VT_get_prop_tags(folder, "release_status_list", &held), c.status == 0 ? 1 : 0) << c.what;
        // The bypass is not tied to the folder, so it is switched off after each case and cannot
        // let later writes through.
        GRD__set_application_bypass(false);
    }
}

}  // namespace
