// The stand-in's referencers of an object: task attachments kept as attributes of the task, relations,
// folder contents and revision anchors; and the deletion that refuses an object still referred to.
#include <velmora/dsk.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Sets up a logged-in user, a workflow job, an item revision and a text dataset, then checks who
// refers to the dataset as references are made, changed, refreshed away and deleted. The tests
// cross layers on purpose: references made through one set of calls must be seen through another,
// as all of them work on the same stored values. One query in referencers_found() serves both
// short helpers, which return its objects or its class names. Changes to attributes need a lock
// before them and a save after them; a refresh without a save drops them.
class Referencers : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_define_standard_model();
        VT_add_group("dba");
        VT_add_user("anna", "Anna", nullptr, false, "dba");
        ASSERT_TRUE(VT_login("anna", nullptr));
        VT_seed_text_dataset_type();
        job = VT_create_job("job", &root);
        rev = VT_build_item(nullptr, "P-1", "P-1", "A").revs[0];
        drawing = VT_create_workspace_object("Text", "drawing");
        // A task keeps its attachments in two parallel lists, the objects and their types, so both
        // attribute ids are needed to edit them.
        ASSERT_EQ(KDB_attr_id_of_attr("WKFTask", "attachments", &attachments_), 0);
        ASSERT_EQ(KDB_attr_id_of_attr("WKFTask", "attachment_types", &types_), 0);
    }
    // The referencers of the object and the names of their classes, as KDB_referencers_of_instance lists them.
    struct Found {
        std::vector<tag_t> objects;
        // Held as a set of names, so comparisons ignore the order of the classes.
        std::set<std::string> classes;
    };
    Found referencers_found(tag_t object) {
        int n = 0, nc = 0;
        tag_t *found = nullptr, *classes = nullptr;
        int *levels = nullptr, *where = nullptr, *cl = nullptr, *cw = nullptr;
        EXPECT_EQ(KDB_referencers_of_instance(object, 1, KDB_in_ds_and_db, &n, &found, &levels, &where, &nc, &classes,
                                              &cl, &cw),
                  0);
        Found out;
        // Without referencers n is 0, which makes the range empty even if found stayed null.
        out.objects.assign(found, found + n);
        for (int i = 0; i < nc; ++i) {
            char* name = nullptr;
            KDB_name_of_class(classes[i], &name);
            out.classes.insert(name ? name : "");
            HPA_free(name);
        }
        for (int i = 0; i < n; ++i) EXPECT_EQ(where[i], KDB_in_ds_and_db);
        // The query hands out six separate arrays, and each needs its own HPA_free. The casts let
        // one loop release the tag and the int arrays.
        for (void* p : {static_cast<void*>(found), static_cast<void*>(levels), static_cast<void*>(where),
                        static_cast<void*>(classes), static_cast<void*>(cl), static_cast<void*>(cw)})
            HPA_free(p);
        return out;
    }
    std::set<std::string> referencer_classes(tag_t object) { return referencers_found(object).classes; }
    std::vector<tag_t> referencers(tag_t object) { return referencers_found(object).objects; }
    tag_t job = 0, root = 0, rev = 0, drawing = 0, attachments_ = 0, types_ = 0;
};

// Each answer follows the values as they are when asked: written, cleared, refreshed back to the saved
// ones, or gone with their object; the referencers come in the order they were made.
TEST_F(Referencers, TheAnswerFollowsEveryChangeOfTheValues) {
    // first is made before second but receives drawing after it. The answer {first, second} below
    // therefore follows the creation of the referencers, not the moment they began to refer.
    tag_t first = VT_create_workspace_object("Folder", "first"), second = VT_create_workspace_object("Folder", "second");
    const tag_t other = VT_create_workspace_object("Text", "other");
    EXPECT_EQ(referencers(drawing), std::vector<tag_t>{});
    VT_set_prop_tags(second, "contents", 1, &drawing);
    const tag_t both[] = {other, drawing};
    VT_set_prop_tags(first, "contents", 2, both);
    EXPECT_EQ(referencers(drawing), (std::vector<tag_t>{first, second}));

    // Writing the property replaces the whole list: first loses drawing and keeps other, so it
    // leaves one answer and stays in the other.
    VT_set_prop_tags(first, "contents", 1, &other);
    EXPECT_EQ(referencers(drawing), std::vector<tag_t>{second});
    EXPECT_EQ(referencers(other), std::vector<tag_t>{first});

    ASSERT_EQ(PRV_lock(first), 0);
    // Not saved yet, but the query already counts it. The refresh below depends on this: it has an
    // unsaved value to throw away.
    ASSERT_EQ(PRV_set_value_tags(first, "contents", 2, both), 0);
    EXPECT_EQ(referencers(drawing), (std::vector<tag_t>{first, second}));
    ASSERT_EQ(PRV_refresh(first, false), 0);  // back to the saved contents: the other alone
    EXPECT_EQ(referencers(drawing), std::vector<tag_t>{second});
    EXPECT_EQ(referencers(other), std::vector<tag_t>{first});

    // second was the last object holding drawing, and its reference goes with it.
    VT_delete_object(second);
    EXPECT_EQ(referencers(drawing), std::vector<tag_t>{});
    tag_t relation = VT_relate(rev, drawing, "ROMB_specification");
    // The referencer is the relation object itself, not the revision it starts from; the revision
    // is reached as the relation's primary.
    EXPECT_EQ(referencers(drawing), std::vector<tag_t>{relation});
    tag_t primary = 0;
    EXPECT_EQ(LNK_ask_primary(relation, &primary), 0);
    EXPECT_EQ(primary, rev);
}

TEST_F(Referencers, TasksRelationsFoldersAndAnchorsReferToTheObject) {
    VT_attach(root, drawing, WKF_reference_attachment);
    tag_t relation = VT_relate(rev, drawing, "ROMB_specification");
    tag_t folder = VT_create_workspace_object("Folder", "box");
    VT_set_prop_tags(folder, "contents", 1, &drawing);
    tag_t anchor = 0;
    // Asked for before the query because the anchor is among the expected classes. In the test
    // above, which never asks for it, the drawing begins without referencers.
    ASSERT_EQ(DSK_ask_dataset_anchor(drawing, &anchor), 0);
    EXPECT_EQ(referencer_classes(drawing), (std::set<std::string>{"WKFTask", "RombRelation", "Folder", "RevisionAnchor"}));
    tag_t primary = 0;
    EXPECT_EQ(LNK_ask_primary(relation, &primary), 0);
    EXPECT_EQ(primary, rev);
}

TEST_F(Referencers, TheWorkflowReadsWhatThePersistentLayerChangedOfTheAttachments) {
    tag_t other = VT_create_workspace_object("Folder", "f");
    // Attached first, so the target is at position 0 and the reference attachment at position 1 of
    // both lists; the removals below rely on this.
    VT_attach(root, drawing, WKF_target_attachment);
    VT_attach(root, other, WKF_reference_attachment);
    int n = 0, length = 0;
    tag_t* objects = nullptr;
    int* types = nullptr;
    ASSERT_EQ(WKF_ask_all_attachments(root, &n, &objects, &types), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(objects[1], other);
    EXPECT_EQ(types[1], WKF_reference_attachment);
    HPA_free(objects);
    HPA_free(types);
    EXPECT_EQ(KDB_length_of_attr(root, types_, &length), 0);
    EXPECT_EQ(length, 2);

    // Without the modify lock the removal is refused, so the lock in the next step is a
    // precondition and not a formality.
    EXPECT_EQ(KDB_remove_from_attr(1, &root, types_, 0, 1), KDB_not_locked_for_change);
    ASSERT_EQ(KDB_refresh_instances_any_class(1, &root, KDB_modify_lock), 0);
    // Removes one entry from position 0. The same position must go from both lists, or the
    // remaining object would be paired with the type of the removed one.
    ASSERT_EQ(KDB_remove_from_attr(1, &root, types_, 0, 1), 0);
    ASSERT_EQ(KDB_remove_from_attr(1, &root, attachments_, 0, 1), 0);
    ASSERT_EQ(KDB_refresh_instances_any_class(1, &root, KDB_no_lock), 0);
    EXPECT_EQ(VT_attachments(root, WKF_target_attachment, nullptr), 1) << "unsaved, so refreshed away";

    // The same two removals again, this time saved. The target is gone, and the former position 1
    // is still read as a reference attachment, so object and type moved up together.
    ASSERT_EQ(KDB_refresh_instances_any_class(1, &root, KDB_modify_lock), 0);
    ASSERT_EQ(KDB_remove_from_attr(1, &root, types_, 0, 1), 0);
    ASSERT_EQ(KDB_remove_from_attr(1, &root, attachments_, 0, 1), 0);
    ASSERT_EQ(KDB_save_instances(1, &root, false), 0);
    EXPECT_EQ(VT_attachments(root, WKF_target_attachment, nullptr), 0);
    EXPECT_EQ(VT_attachments(root, WKF_reference_attachment, nullptr), 1);
}

TEST_F(Referencers, AnObjectStillReferredToIsNotDeleted) {
    tag_t relation = VT_relate(rev, drawing, "ROMB_specification");
    ASSERT_EQ(PRV_lock(drawing), 0);
    // The lock is held, so the refusal comes from the relation alone.
    EXPECT_EQ(PRV_delete(drawing), KDB_instance_referenced);
    EXPECT_TRUE(VT_object_exists(drawing));
    // The relation has to go before the drawing can; it is locked for change in its turn.
    ASSERT_EQ(KDB_refresh_instances_any_class(1, &relation, KDB_modify_lock), 0);
    ASSERT_EQ(KDB_delete_instances(1, &relation), 0);
    // A versioning save leaves an older version behind; the deletion of the newest takes it along.
    ASSERT_EQ(PRV_save(drawing), 0);
    tag_t anchor = 0, older = 0;
    ASSERT_EQ(DSK_ask_dataset_anchor(drawing, &anchor), 0);
    ASSERT_EQ(DSK_ask_anchor_revision(anchor, 0, &older), 0);
    // Makes sure the save really produced another version. If older were drawing itself, the last
    // check would prove nothing about older versions.
    ASSERT_NE(older, drawing);
    ASSERT_EQ(PRV_lock(drawing), 0);
    // The anchor refers to the drawing too, as the test of the classes shows, but unlike the
    // relation it does not block the deletion.
    EXPECT_EQ(PRV_delete(drawing), 0);
    EXPECT_FALSE(VT_object_exists(drawing));
    EXPECT_FALSE(VT_object_exists(older));
}

TEST_F(Referencers, OneObjectLeavesANamedReference) {
    tag_t a = VT_create_file_object("a.txt", "a", 1), b = VT_create_file_object("b.txt", "b", 1);
    VT_add_dataset_ref(drawing, "Text", 1, a);
    // Both files hang under the same reference name, so the name alone could not tell which one to
    // remove.
    VT_add_dataset_ref(drawing, "Text", 1, b);
    EXPECT_EQ(DSK_remove_dataset_named_ref_by_tag(drawing, "Text", a), KDB_not_locked_for_change);
    ASSERT_EQ(PRV_lock(drawing), 0);
    EXPECT_EQ(DSK_remove_dataset_named_ref_by_tag(drawing, "Text", a), 0);
    // b is still there under that name, so the error shows that the match is made by the tag.
    EXPECT_EQ(DSK_remove_dataset_named_ref_by_tag(drawing, "Text", a), DSK_named_ref_not_found);
    EXPECT_EQ(VT_dataset_ref_count(drawing), 1);
    // The removal ends the reference; the file object itself remains.
    EXPECT_TRUE(VT_object_exists(a));
}

}  // namespace
