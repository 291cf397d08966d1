// The persistent layer's attribute writes and saves, and the workspace-object texts.
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>

namespace {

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

TEST_F(KdbAttributes, AttributeWriteNeedsTheLockAndReachesTheDatabaseOnlyBySaving) {
    EXPECT_EQ(KDB_set_attr_string(1, &ico, id_attr, "XYZ-200-CLS"), KDB_not_locked_for_change);
    ASSERT_EQ(KDB_refresh_instances_any_class(1, &ico, KDB_modify_lock), 0);
    EXPECT_EQ(VT_lock_holder(ico), 1);
    ASSERT_EQ(KDB_set_attr_string(1, &ico, id_attr, "XYZ-200-CLS"), 0);
    EXPECT_STREQ(VT_get_saved_prop_string(ico, "id"), "ABC-100-CLS");
    ASSERT_EQ(KDB_save_instances(1, &ico, false), 0);
    EXPECT_STREQ(VT_get_saved_prop_string(ico, "id"), "XYZ-200-CLS");
    ASSERT_EQ(KDB_refresh_instances_any_class(1, &ico, KDB_no_lock), 0);
    EXPECT_EQ(VT_lock_holder(ico), 0);
    EXPECT_EQ(KDB_save_instances(1, &ico, true), KDB_not_locked_for_change);
}

TEST_F(KdbAttributes, RefusalsLeaveTheInstanceAsItWas) {
    tag_t item_id = 0;
    ASSERT_EQ(KDB_attr_id_of_attr("Item", "item_id", &item_id), 0);
    EXPECT_EQ(KDB_set_attr_string(1, &ico, item_id, "x"), KDB_attr_not_found);
    VT_lock_by_other_session(ico, "bob", "host2");
    EXPECT_EQ(KDB_refresh_instances_any_class(1, &ico, KDB_modify_lock), KDB_locked_by_other);
    EXPECT_EQ(KDB_set_attr_string(1, &ico, id_attr, "x"), KDB_locked_by_other);
    EXPECT_EQ(VT_lock_holder(ico), 2);
    EXPECT_STREQ(VT_get_prop_string(ico, "id"), "ABC-100-CLS");
}

TEST_F(KdbAttributes, WorkspaceTextsAreReadAndWrittenUnderTheLock) {
    tag_t ds = VT_create_workspace_object("Text", "ABC-100 drawing");
    VT_set_prop_string(ds, "object_desc", "old");
    char desc[ELM_desc_size + 1] = "x";
    ASSERT_EQ(ELM_ask_description(ds, desc), 0);
    EXPECT_STREQ(desc, "old");
    char* id = nullptr;
    ASSERT_EQ(ELM_ask_id_string(ds, &id), 0);
    EXPECT_STREQ(id, "ABC-100 drawing");
    HPA_free(id);
    EXPECT_EQ(ELM_set_name(ds, "XYZ-200 drawing"), KDB_not_locked_for_change);
    ASSERT_EQ(PRV_refresh(ds, true), 0);
    ASSERT_EQ(ELM_set_name(ds, "XYZ-200 drawing"), 0);
    ASSERT_EQ(ELM_set_description(ds, ""), 0);
    EXPECT_EQ(ELM_set_name(ds, std::string(ELM_name_size + 1, 'n').c_str()), 2010);
    EXPECT_EQ(ELM_set_description(ds, std::string(ELM_desc_size + 1, 'd').c_str()), 2010);
    EXPECT_STREQ(VT_get_prop_string(ds, "object_name"), "XYZ-200 drawing");
    EXPECT_STREQ(VT_get_prop_string(ds, "object_desc"), "");
    EXPECT_EQ(ELM_set_name(ico, "x"), ELM_not_workspace_object);
}

}  // namespace
