// delete_object and ProcessSingleReferencer: an object deleted after its task attachments, relations and
// folder entries are cleared away, or kept, attached as before, when something else still refers to it.
#include <velmora/dsk.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>

#include <functional>
#include <string>
#include <vector>

#include "delete_fixture.hpp"
#include "jolv_delete_object.hpp"

namespace {

// Calls delete_object directly and checks what it clears away, what it puts back and which locks
// it leaves. The remove helper takes and gives back the object's lock as a handler would, so a
// test can look at the locks on the task and the folder by themselves. Referencers are built per
// test as job attachments, relations or folder contents, and all_attachments and contents read
// them back afterwards.
class DeleteObjectTest : public jolvtest::DeleteTest {
protected:
    // delete_object of a locked object (a dataset's current version locked), as the delete handlers call it.
    int remove(tag_t object, bool isDataset, tag_t primary = NULLTAG) {
        // For a dataset the lock goes on the current version, which may be another object than the
        // one handed in. A tag whose object is gone is neither resolved nor locked, but still
        // passed on.
        tag_t current = object;
        if (isDataset && VT_object_exists(object)) DSK_ask_dataset(object, &current);
        if (VT_object_exists(object)) PRV_lock(current);
        int status = delete_object(object, isDataset, primary);
        // A deleted object takes its lock with it; one that is kept is still locked by this
        // helper, which has to give the lock back.
        if (VT_object_exists(object)) PRV_refresh(object, false);
        return status;
    }
    tag_t folder_holding(std::vector<tag_t> contents) {
        tag_t folder = VT_create_workspace_object("Folder", "box");
        VT_set_prop_tags(folder, "contents", static_cast<int>(contents.size()), contents.data());
        return folder;
    }
    std::vector<tag_t> contents(tag_t folder) const {
        const tag_t* values = nullptr;
        int n = VT_get_prop_tags(folder, "contents", &values);
        return std::vector<tag_t>(values, values + n);
    }
    // The two lists run in parallel: types[i] belongs to objects[i], and an object attached in two
    // ways appears twice.
    struct Attached {
        std::vector<tag_t> objects;
        std::vector<int> types;
    };
    Attached all_attachments() const {
        const tag_t* objects = nullptr;
        const int* types = nullptr;
        int n = VT_all_attachments(root, &objects, &types);
        return {std::vector<tag_t>(objects, objects + n), std::vector<int>(types, types + n)};
    }
    // A member and not a local, because one function of a case creates the folder and another
    // looks at it after the deletion.
    tag_t box = 0;
};

TEST_F(DeleteObjectTest, DeletesWhatOnlyRevisionAnchorsStillReferTo) {
    struct Case {
        const char* what;
        std::function<tag_t()> build;  // the object handed over
        bool isDataset;
        bool deleted;
        const char* traced;
        std::function<void()> check;
    };
    // The functions capture this and not the tags, since the table is built once while each case
    // gets new objects; they read the members when they are called.
    const Case cases[] = {
        {"already deleted",
         [this] {
             // A tag whose object has already been deleted counts as success, so the expected
             // status is 0.
             tag_t gone = this->dataset("gone");
             VT_delete_object(gone);
             return gone;
         },
         true, true, "instance no longer exists - may already have been deleted", nullptr},
        {"an older version, deleted through the current one",
         [this] {
             // Saving the locked dataset adds a version, which makes version 0 of the anchor an
             // older one. Handing that over must still delete the dataset through its current
             // version.
             PRV_lock(this->drawing);
             PRV_save(this->drawing);
             PRV_refresh(this->drawing, false);
             tag_t anchor = 0, older = 0;
             DSK_ask_dataset_anchor(this->drawing, &anchor);
             DSK_ask_anchor_revision(anchor, 0, &older);
             EXPECT_NE(older, this->drawing);
             return older;
         },
         true, true, "found old Dataset Revision, need to continue with actual revision",
         [this] { EXPECT_FALSE(VT_object_exists(this->drawing)) << "the current version"; }},
        {"no referencers", [this] { return this->dataset("loose"); }, true, true,
         "Number of Instances (iNumInstances) = 0", nullptr},
        {"only its revision anchor left",
         [this] {
             tag_t anchor = 0;
             DSK_ask_dataset_anchor(this->drawing, &anchor);
             return this->drawing;
         },
         true, true, "Number of Instances (AFTER) (iNumReferencers) = 1", nullptr},
        {"a task holding it as target and reference",
         [this] {
             // Four attachments, two of them drawing, give the traced length of 4. The two others
             // must remain, with their types still paired to the right objects.
             this->attach(this->part.revs[0]);
             this->attach(this->drawing);
             this->attach(this->drawing, WKF_reference_attachment);
             this->attach(this->other.revs[0], WKF_reference_attachment);
             return this->drawing;
         },
         true, true, "iAttachmentsLength=4",
         [this] {
             Attached left = this->all_attachments();
             EXPECT_EQ(left.objects, (std::vector<tag_t>{this->part.revs[0], this->other.revs[0]}));
             EXPECT_EQ(left.types, (std::vector<int>{WKF_target_attachment, WKF_reference_attachment}));
         }},
        {"a folder holding it twice",
         [this] {
             // drawing stands at both ends of the folder, so removing it must take out every
             // occurrence: the traced 3 entries shrink to the one item between them.
             this->box = this->folder_holding({this->drawing, this->part.item, this->drawing});
             return this->drawing;
         },
         true, true, "iContentsLength=3",
         [this] { EXPECT_EQ(this->contents(this->box), std::vector<tag_t>{this->part.item}); }},
        {"a plain form keeps its master-form relation", [this] { return this->part.rev_masters[0]; },
         false, false, "is kept: other objects still refer to it",
         [this] {
             // For an object that is not a dataset the master-form relation is left in place. It
             // still refers to the form, so the form is kept, and this counts as status 0, not as
             // an error.
             EXPECT_EQ(this->relations(this->rev, this->part.rev_masters[0], "ROMB_master_form"), 1);
         }},
        {"a dataset loses a master-form relation too",
         [this] {
             // A dataset is treated differently: the master-form relation is cleared like the
             // others, the count of referencers drops to 0 and the deletion goes ahead.
             this->relate(this->other.revs[0], this->drawing, "ROMB_master_form");
             return this->drawing;
         },
         true, true, "Number of Instances (AFTER) (iNumReferencers) = 0",
         [this] {
             EXPECT_EQ(this->relations(this->other.revs[0], this->drawing, "ROMB_master_form"), 0);
             EXPECT_EQ(this->relations(this->rev, this->drawing), 0);
         }},
    };
    for (const Case& c : cases) {
        VT_reset();
        SetUp();
        tag_t object = c.build();
        int tracedBefore = count_in_log(c.traced);  // the log runs on over the cases
        EXPECT_EQ(remove(object, c.isDataset), 0) << c.what;
        EXPECT_EQ(VT_object_exists(object), !c.deleted) << c.what;
        EXPECT_EQ(count_in_log(c.traced) - tracedBefore, 1) << c.what << "\n" << log();
        // An empty std::function tests as false, so cases with nullptr have no further checks.
        if (c.check) c.check();
        EXPECT_EQ(VT_error_count(), 0) << c.what;
    }
}

TEST_F(DeleteObjectTest, WithAPrimaryObjectOnlyItsRelationsGo) {
    // drawing is now held from both items. Passing P-100/A as the primary object limits the
    // clearing to its relation, and the one from P-200/A then prevents the deletion.
    relate(other.revs[0], drawing, "ROMB_specification");
    EXPECT_EQ(remove(drawing, true, part.revs[0]), 0);
    EXPECT_TRUE(VT_object_exists(drawing));
    EXPECT_EQ(relations(part.revs[0], drawing), 0);
    EXPECT_EQ(relations(other.revs[0], drawing), 1) << "another item's relation stays";
}

TEST_F(DeleteObjectTest, LocksHeldBeforehandStayAndLocksTakenHereAreGivenBack) {
    for (bool lockedBefore : {false, true}) {
        VT_reset();
        SetUp();
        attach(drawing, WKF_reference_attachment);
        box = folder_holding({drawing});
        // Both the task and the folder have to be changed to let go of drawing. A lock that was
        // there before must survive that change, and one taken only for it must not.
        if (lockedBefore) {
            PRV_lock(root);
            PRV_lock(box);
        }
        EXPECT_EQ(remove(drawing, true), 0);
        EXPECT_FALSE(VT_object_exists(drawing));
        EXPECT_EQ(VT_lock_holder(root), lockedBefore ? 1 : 0) << "the task, locked before: " << lockedBefore;
        EXPECT_EQ(VT_lock_holder(box), lockedBefore ? 1 : 0) << "the folder, locked before: " << lockedBefore;
        EXPECT_TRUE(contents(box).empty());
    }
}

TEST_F(DeleteObjectTest, AnObjectThatStaysStaysAttachedWithItsTypes) {
    struct Case {
        const char* what;
        bool keptByRelation;  // else the deletion fails
        int status;
    } cases[] = {{"kept by another item's relation", true, 0}, {"the deletion fails", false, 515001}};
    // The object stays for two different reasons, a remaining relation with status 0 or a failed
    // PRV_delete with 515001. Either way its attachments have already been removed by then and
    // must be restored.
    for (const Case& c : cases) {
        VT_reset();
        SetUp();
        attach(drawing);
        attach(drawing, WKF_reference_attachment);
        if (c.keptByRelation) relate(other.revs[0], drawing, "ROMB_specification");
        else VT_fail_call("PRV_delete", 1, 515001);
        // The primary object is needed in the first case only: without it the relation from
        // P-200/A would be cleared too and nothing would keep the dataset.
        tag_t primary = c.keptByRelation ? part.revs[0] : NULLTAG;
        int warnedBefore = count_in_log("is kept: other objects still refer to it");
        EXPECT_EQ(remove(drawing, true, primary), c.status) << c.what;
        EXPECT_TRUE(VT_object_exists(drawing)) << c.what;
        Attached after = all_attachments();
        // One object attached twice must come back as two entries, target first and reference
        // second, as they were attached.
        EXPECT_EQ(after.objects, (std::vector<tag_t>{drawing, drawing})) << c.what;
        EXPECT_EQ(after.types, (std::vector<int>{WKF_target_attachment, WKF_reference_attachment})) << c.what;
        // The warning belongs to an object kept by its referencers; a failing deletion reports
        // through its status and must not log it.
        EXPECT_EQ(count_in_log("is kept: other objects still refer to it") - warnedBefore, c.keptByRelation ? 1 : 0)
            << c.what;
        EXPECT_EQ(VT_lock_holder(root), 0) << c.what;
    }
}

TEST_F(DeleteObjectTest, TheStandInKeepsAReferencedObjectFromDeletion) {
    // The tests above rely on PRV_delete refusing an object that is still referred to. If it
    // accepted one, they could not tell cleared referencers from ignored ones.
    PRV_lock(drawing);
    EXPECT_EQ(PRV_delete(drawing), KDB_instance_referenced) << "the relation from the revision";
    EXPECT_TRUE(VT_object_exists(drawing));
}

}  // namespace
