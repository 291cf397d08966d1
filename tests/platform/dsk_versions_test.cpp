// Dataset versions behind their revision anchor, the secondary relation records,
// classification ids and the original-file-name write.
#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/hpa.h>
#include <velmora/klz.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds one text dataset that starts with a single version, "v1". The helpers add versions and
// list them, so a test can state the whole history as a list of names.
class DatasetVersions : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_define_standard_model();
        ds = VT_create_workspace_object("Text", "v1");
    }
    // Renames and saves the dataset with a new version.
    void save_as(const char* name) {
        // The refresh with true takes the lock that a change needs, and the one with false gives
        // it back. A failing ASSERT leaves only this helper and not the test that called it.
        ASSERT_EQ(PRV_refresh(ds, true), 0);
        ASSERT_EQ(PRV_set_value_string(ds, "object_name", name), 0);
        ASSERT_EQ(PRV_save(ds), 0);
        ASSERT_EQ(PRV_refresh(ds, false), 0);
    }
    // Goes from the dataset to its anchor and reads each version by index. These indexes start at
    // 0 with the oldest, unlike DSK_ask_dataset_at, whose positions start at 1.
    std::vector<std::string> version_names() {
        tag_t anchor = 0;
        int n = 0;
        EXPECT_EQ(DSK_ask_dataset_anchor(ds, &anchor), 0);
        EXPECT_EQ(DSK_count_anchor_revisions(anchor, &n), 0);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            tag_t v = 0;
            EXPECT_EQ(DSK_ask_anchor_revision(anchor, i, &v), 0);
            names.push_back(VT_get_prop_string(v, "object_name"));
        }
        return names;
    }
    tag_t ds = 0;
};

TEST_F(DatasetVersions, PrvSaveKeepsTheTagNewestAndPutsThePreviousStateBehindIt) {
    save_as("v2");
    save_as("v3");
    // The version saved last keeps the tag, and each earlier state gets a new one. A tag held from
    // before a save therefore shows the new name afterwards.
    EXPECT_EQ(version_names(), (std::vector<std::string>{"v1", "v2", "v3"}));
    tag_t newest = 0, prev = 0, older = 0, oldest = 0;
    ASSERT_EQ(DSK_ask_dataset_prev_rev(ds, &prev), 0);
    EXPECT_STREQ(VT_get_prop_string(prev, "object_name"), "v2");
    // Leads from an older version back to the newest, so the tag of any version found is enough to
    // reach the current one.
    ASSERT_EQ(DSK_ask_dataset(prev, &newest), 0);
    EXPECT_EQ(newest, ds);
    ASSERT_EQ(DSK_ask_dataset_prev_rev(prev, &older), 0);
    // At the oldest version the call answers a status but still fills its output, with the version
    // it was asked about. A loop going back has to stop on the status, as the tag never becomes
    // null.
    EXPECT_EQ(DSK_ask_dataset_prev_rev(older, &oldest), DSK_no_previous_version);
    EXPECT_EQ(oldest, older);
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), DSK_no_previous_version);
    const tag_t* named = nullptr;
    EXPECT_EQ(VT_datasets_named("v2", &named), 0) << "older versions are no datasets of their own";
    EXPECT_EQ(VT_datasets_named("v3", &named), 1);
}

TEST_F(DatasetVersions, SaveMyselfMakesNoVersionAndNeedsTheLock) {
    // Without the lock the save is refused.
    EXPECT_EQ(DSK_save_myself(ds), 7005);
    ASSERT_EQ(PRV_refresh(ds, true), 0);
    ASSERT_EQ(PRV_set_value_string(ds, "object_name", "renamed"), 0);
    ASSERT_EQ(DSK_save_myself(ds), 0);
    // The old name is gone: this save writes over the current version, where save_as("renamed")
    // would have left "v1" behind it.
    EXPECT_EQ(version_names(), (std::vector<std::string>{"renamed"}));
    EXPECT_STREQ(VT_get_saved_prop_string(ds, "object_name"), "renamed");
    tag_t prev = 0;
    EXPECT_EQ(DSK_ask_dataset_prev_rev(ds, &prev), DSK_no_previous_version);
    tag_t folder = VT_create_workspace_object("Folder", "f");
    EXPECT_EQ(DSK_save_myself(folder), 515146);
    tag_t v = 1;
    tag_t anchor = 0;
    ASSERT_EQ(DSK_ask_dataset_anchor(ds, &anchor), 0);
    // With one version only index 0 exists, so 1 is already out of range.
    EXPECT_EQ(DSK_ask_anchor_revision(anchor, 1, &v), 33080);
}

TEST(RenameSupport, SecondaryRecordsClassificationIdsAndOriginalNames) {
    // There is no fixture here, so the test has to set up its own state.
    VT_reset();
    VT_define_standard_model();
    tag_t item = VT_create_workspace_object("Item", "I");
    tag_t a = VT_create_workspace_object("Text", "a");
    tag_t b = VT_create_workspace_object("Folder", "b");
    tag_t r1 = VT_relate(item, a, "ROMB_reference");
    VT_relate(item, b, "ROMB_based_on");
    tag_t type = 0;
    ASSERT_EQ(LNK_find_relation_type("ROMB_reference", &type), 0);
    int n = 0;
    LNK_relation_t* records = nullptr;
    // A type of 0 lists the relations of each type, in the order they were made. Each record gives
    // the relation, its type and the secondary object, all in one array for the caller to free.
    ASSERT_EQ(LNK_list_secondary_objects(item, 0, &n, &records), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(records[0].relation, r1);
    EXPECT_EQ(records[0].secondary, a);
    EXPECT_EQ(records[0].relation_type, type);
    EXPECT_EQ(records[1].secondary, b);
    HPA_free(records);
    ASSERT_EQ(LNK_list_secondary_objects(item, type, &n, &records), 0);
    EXPECT_EQ(n, 1);
    HPA_free(records);

    VT_define_class("icm0", nullptr);
    VT_define_attribute("icm0", "id");
    tag_t ico = VT_create_object("icm0", nullptr);
    char* id = nullptr;
    // The object is of the right class but has no id yet, which has its own status, different from
    // that of an object that is not a classification object.
    EXPECT_EQ(KLZ_ask_classification_object_id(ico, &id), KLZ_no_classification_id);
    VT_set_prop_string(ico, "id", "ABC-100-CLS");
    ASSERT_EQ(KLZ_ask_classification_object_id(ico, &id), 0);
    EXPECT_STREQ(id, "ABC-100-CLS");
    HPA_free(id);
    EXPECT_EQ(KLZ_ask_classification_object_id(a, &id), KLZ_not_classification_object);
    // The pointer still held the freed text of the call before, so the null shows that a refused
    // call clears its output.
    EXPECT_EQ(id, nullptr);

    tag_t file = VT_create_file_object("ABC_100.prt", "x", FXR_binary_file);
    // The file has to be locked before its original name can be changed; the same call goes
    // through once PRV_lock has succeeded.
    EXPECT_EQ(FXR_set_original_file_name(file, "XYZ_200.prt"), 7005);
    ASSERT_EQ(PRV_lock(file), 0);
    ASSERT_EQ(FXR_set_original_file_name(file, "XYZ_200.prt"), 0);
    EXPECT_STREQ(VT_file_original_name(file), "XYZ_200.prt");
}

}  // namespace

namespace {

// Takes over the dataset and helpers of the version tests, so that deletion can be tested under a
// suite name of its own.
class DatasetDeletion : public DatasetVersions {};

TEST_F(DatasetDeletion, PurgeKeepsTheGivenVersionAndTheNewerOnes) {
    save_as("v2");
    save_as("v3");
    tag_t anchor = 0, middle = 0, oldest = 0;
    DSK_ask_dataset_anchor(ds, &anchor);
    DSK_ask_anchor_revision(anchor, 0, &oldest);
    DSK_ask_anchor_revision(anchor, 1, &middle);
    // With v1, v2 and v3, purging at v2 removes only v1; the version given is kept. Purging at the
    // newest then leaves v3 alone.
    EXPECT_EQ(DSK_purge_dataset_revs(middle), 0);
    EXPECT_EQ(version_names(), (std::vector<std::string>{"v2", "v3"}));
    EXPECT_FALSE(VT_object_exists(oldest));
    EXPECT_EQ(DSK_purge_dataset_revs(ds), 0);
    EXPECT_EQ(version_names(), std::vector<std::string>{"v3"});
    // A purge with nothing to remove succeeds, so it can be repeated without harm.
    EXPECT_EQ(DSK_purge_dataset_revs(ds), 0) << "nothing older";
    EXPECT_NE(DSK_purge_dataset_revs(VT_create_workspace_object("Folder", "f")), 0);
}

TEST_F(DatasetDeletion, DeletingAllVersionsIsRefusedWhileOneIsCheckedOut) {
    save_as("v2");
    tag_t older = 0;
    DSK_ask_dataset_prev_rev(ds, &older);
    // The older version is the one checked out, though the deletion is asked for through the
    // newest. One such version is enough to refuse the whole call, and the newest must still be
    // there afterwards.
    VT_set_checked_out(older, true);
    EXPECT_EQ(DSK_delete_all_dataset_revs(ds), 32011);
    EXPECT_TRUE(VT_object_exists(ds));
    VT_set_checked_out(older, false);
    EXPECT_EQ(DSK_delete_all_dataset_revs(ds), 0);
    EXPECT_FALSE(VT_object_exists(ds));
    EXPECT_FALSE(VT_object_exists(older));
}

TEST_F(DatasetDeletion, ARelationIsDeletedAndItsObjectsStay) {
    tag_t folder = VT_create_workspace_object("Folder", "f");
    tag_t relation = VT_relate(folder, ds, "ROMB_specification");
    // The folder is an end of the relation and not the relation itself, so its tag is refused.
    EXPECT_NE(LNK_delete_relation(folder), 0) << "no relation";
    EXPECT_EQ(LNK_delete_relation(relation), 0);
    const tag_t* held = nullptr;
    EXPECT_EQ(VT_secondary_objects(folder, "ROMB_specification", &held), 0);
    EXPECT_TRUE(VT_object_exists(ds));
}

}  // namespace
