// The rename driver: a whole item or one revision in a test and a perform pass,
// revisions under release statuses, the per-type settings, the old id recorded in a
// property and the workflow started after the rename.
#include <velmora/dgn.h>
#include <velmora/prv.h>
#include <velmora/wkf.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <jolv/jolv_rename.h>

#include "rename_fixture.hpp"

namespace {

using jolvtest::RenameTest;

// Builds one small product structure per test, renames it through the driver and reads the stored
// values back. The item ABC-100 "Bracket" has revisions A and B, a dataset "ABC-100 drawing" under
// A and a BOM view "ABC-100-view", so one rename shows what happens to the item, its revisions and
// the objects that follow them. Tests call rename() for the whole item or extended() for one
// chosen revision, then check statuses, log lines, pushed errors and locks. Tests that loop over
// cases call SetUp() and TearDown() themselves to start each case from ABC-100 again.
class RenameItem : public RenameTest {
protected:
    void SetUp() override {
        RenameTest::SetUp();
        abc = item("A,B");
        VT_set_prop_string(abc.item, "object_desc", "old bracket");
        // The revisions get a text other than the item's "old bracket", so a test can tell a
        // revision that kept its description from one that took the item's.
        for (int i = 0; i < abc.rev_count; ++i) VT_set_prop_string(abc.revs[i], "object_desc", "rev desc");
        drawing = object("Text", "ABC-100 drawing");
        VT_relate(abc.revs[0], drawing, "ROMB_specification");
        view = writable(VT_create_bom_view(abc.item, VT_define_view_type("view")));
        VT_set_prop_string(view, "object_name", "ABC-100-view");
        // Taken again after the build: the base SetUp() set live_ before the item, drawing and
        // view existed, and this value replaces that one.
        live_ = VT_live_hpa_blocks();
    }
    // Empty name and description are meaningful here: the item's name becomes the new id and its
    // description is cleared. Tests that need another description call CJOLV_ReName::RenameItem
    // directly.
    int rename(const char* newId = "XYZ-200") { return CJOLV_ReName::RenameItem(abc.item, newId, "", ""); }
    // The action is a sum of flags. The perform pass is the test pass plus 4, so 3 becomes 7; a
    // direct call with 7 therefore writes without a test pass of its own before it.
    int extended(tag_t rev, const char* newRevId, int action, const char* newId = "XYZ-200") {
        return CJOLV_ReName::RenameItemExtended(abc.item, rev, newId, newRevId, "", "", action);
    }
    std::string item_id() const { return VT_get_saved_prop_string(abc.item, "item_id"); }
    std::string rev_id(int i) const { return VT_get_saved_prop_string(abc.revs[i], "item_revision_id"); }
    // Both calls are needed: the refusal tested here is for a revision that is read-only and has a
    // status, and setting the status alone leaves A modifiable.
    void release_first_revision() {
        VT_add_release_status(abc.revs[0], "Released", date_s{2020, 1, 2, 3, 4, 5});
        VT_set_modifiable(abc.revs[0], false);  // the stand-in's modifiable test does not look at statuses
    }
    // Compares with the values SetUp() gave, so it fits only while no rename has succeeded in the
    // test. Both revisions and the drawing and view are checked because a refusal must come before
    // the first write, wherever in the structure its cause lies. Revision ids are not compared.
    void expect_untouched(const char* what) {
        EXPECT_EQ(item_id(), "ABC-100") << what;
        EXPECT_EQ(name_of(abc.item), "Bracket") << what;
        EXPECT_STREQ(VT_get_saved_prop_string(abc.item, "object_desc"), "old bracket") << what;
        EXPECT_EQ(name_of(abc.revs[0]), "Bracket") << what;
        EXPECT_EQ(name_of(abc.revs[1]), "Bracket") << what;
        EXPECT_EQ(name_of(drawing), "ABC-100 drawing") << what;
        EXPECT_EQ(name_of(view), "ABC-100-view") << what;
    }
    VT_item_t abc{};
    tag_t drawing = 0, view = 0;
};

TEST_F(RenameItem, WholeItemWithoutSettingsFollowsTheNewId) {
    settings({});
    ASSERT_EQ(rename(), 0);
    EXPECT_EQ(item_id(), "XYZ-200");
    EXPECT_EQ(name_of(abc.item), "XYZ-200") << "an empty new name gives the new id";
    EXPECT_STREQ(VT_get_saved_prop_string(abc.item, "object_desc"), "") << "an empty description clears it";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(name_of(abc.revs[i]), "XYZ-200");
        EXPECT_STREQ(VT_get_saved_prop_string(abc.revs[i], "object_desc"), "rev desc");
        EXPECT_EQ(VT_lock_holder(abc.revs[i]), 0);
    }
    // rename() passes no revision id, so the id A stays although the revision's name changes.
    EXPECT_EQ(rev_id(0), "A");
    EXPECT_EQ(name_of(drawing), "XYZ-200 drawing");
    EXPECT_EQ(name_of(view), "XYZ-200-view");
    EXPECT_EQ(VT_lock_holder(abc.item), 0);

    // The template is defined and configured so that a missing process can only come from the
    // unchanged id, not from a missing template. The counters are reset right before the second
    // rename, as the first one wrote the id.
    VT_define_process_template("Release", nullptr);
    settings({"StartWorkflowItem=Release"});
    VT_reset_call_counts();
    ASSERT_EQ(rename(), 0);
    EXPECT_EQ(VT_call_count("KDB_set_attr_string"), 0) << "the same id is not written again";
    EXPECT_EQ(VT_call_count("WKF_create_process"), 0) << "no workflow for an unchanged id";

    // An empty id is refused by both entry points with the same status, but they report
    // differently: the whole-item call leaves the error stack empty, while each extended() call
    // below pushes one error, which makes two.
    EXPECT_EQ(rename(""), jolv::rn::kNoItemId);
    EXPECT_EQ(VT_error_count(), 0) << "the whole-item rename pushes nothing";
    EXPECT_EQ(count_in_log("CJOLV_ReName::RenameIdOK no ItemId\n"), 1);
    EXPECT_EQ(extended(abc.revs[1], "C", 7, ""), jolv::rn::kNoItemId);
    // A missing revision id gives the same status as a missing item id; the log line is what tells
    // the two apart.
    EXPECT_EQ(extended(abc.revs[1], "", 7), jolv::rn::kNoItemId);
    ASSERT_EQ(VT_error_count(), 2);
    EXPECT_EQ(VT_error_code(1), jolv::rn::kNoItemId);
    EXPECT_EQ(count_in_log("CJOLV_ReName::RenameIdOK no RevisionId\n"), 1);
}

TEST_F(RenameItem, ReleasedRevisionsStopTheRenameOrArePassedOver) {
    release_first_revision();
    settings({});
    EXPECT_EQ(rename(), jolv::rn::kStatusNotAllowed);
    EXPECT_EQ(count_in_log("Revision readonly, and has latest Status Released which is not allowed for rename\n"), 1);
    ASSERT_GE(VT_error_count(), 1);
    // Looks at the top of the stack and not at an exact count, so errors pushed before the final
    // one do not matter.
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), jolv::rn::kStatusNotAllowed);
    expect_untouched("refused in the test pass");

    // With the status listed, A no longer blocks the item. It is skipped together with the drawing
    // related to it, while B and the item itself take XYZ-200.
    settings({"RenameOnRevisionStatus=Released"});
    ASSERT_EQ(rename(), 0);
    EXPECT_EQ(name_of(abc.revs[0]), "Bracket") << "released A passed over";
    EXPECT_EQ(name_of(drawing), "ABC-100 drawing") << "with its datasets";
    EXPECT_EQ(name_of(abc.revs[1]), "XYZ-200");
    EXPECT_EQ(item_id(), "XYZ-200");
}

TEST_F(RenameItem, OnePassWithAChosenRevision) {
    release_first_revision();
    settings({});
    // Action 7 goes straight to the perform pass, yet choosing the released revision itself is
    // still refused.
    EXPECT_EQ(extended(abc.revs[0], "C", 7), jolv::rn::kStatusNotAllowed) << "A chosen";
    // The released A that stops a whole-item rename does not stop this one, even without
    // RenameOnRevisionStatus, because B is the chosen revision and has no status. A keeps both its
    // name and its id.
    ASSERT_EQ(extended(abc.revs[1], "C", 7, "XYZ-201"), 0) << "B chosen: the pre-check leaves only B";
    EXPECT_EQ(rev_id(1), "C");
    EXPECT_EQ(name_of(abc.revs[1]), "XYZ-201");
    EXPECT_EQ(rev_id(0), "A");
    EXPECT_EQ(name_of(abc.revs[0]), "Bracket");
    EXPECT_EQ(VT_lock_holder(abc.revs[1]), 0);
}

TEST_F(RenameItem, CheckedOutRevisionsAndViewsRefuseBeforeAnyChange) {
    settings({});
    // B is the second revision, so an untouched A shows that the driver checks the whole structure
    // before it writes to the first revision.
    VT_set_checked_out(abc.revs[1], true);
    EXPECT_EQ(rename(), jolv::rn::kNotModifiable);
    EXPECT_EQ(count_in_log("Revision readonly or checked out\n"), 1);
    expect_untouched("checked-out revision");
    // B is checked in again so that the next refusal can come from the BOM view alone.
    VT_set_checked_out(abc.revs[1], false);
    VT_set_checked_out(view, true);
    EXPECT_EQ(rename(), jolv::rn::kNotModifiable);
    expect_untouched("checked-out BOM view");
}

TEST_F(RenameItem, TypedSettingsWinOrFallBackAsTheirFormSays) {
    tag_t ref = object("Folder", "ABC-100 folder");
    VT_relate(abc.revs[1], ref, "ROMB_reference");
    // Two rules for an empty typed key meet here. The plain list excludes both relations in use,
    // but the empty ExcludeRevisionRelations.Item replaces it, so drawing and folder are both
    // renamed. The empty ChangeRevisionName.Item does not replace the plain 0, so the revisions
    // stay "Bracket". ChangeRevisionDescription=1 hands the item's new description to the
    // revisions.
    settings({"ExcludeRevisionRelations=ROMB_reference;ROMB_specification", "ExcludeRevisionRelations.Item=",
              "ChangeRevisionName.Item=", "ChangeRevisionName=0", "ChangeRevisionDescription=1"});
    ASSERT_EQ(CJOLV_ReName::RenameItem(abc.item, "XYZ-200", "", "new desc"), 0);
    EXPECT_EQ(name_of(ref), "XYZ-200 folder") << "the typed key present and empty wins";
    EXPECT_EQ(name_of(drawing), "XYZ-200 drawing");
    EXPECT_EQ(name_of(abc.revs[0]), "Bracket") << "empty typed name key falls back to the plain 0";
    EXPECT_STREQ(VT_get_saved_prop_string(abc.revs[0], "object_desc"), "new desc");
}

TEST_F(RenameItem, SaveOldIdWritesTheConfiguredPropertyOrRefusesBeforeAnyChange) {
    VT_define_property("Item Master", "old_id", PRV_string, false);
    VT_define_property("Item", "x", PRV_string, false);
    struct Case {
        const char* setting;
        const char* preset;  // of item.x
        int status;
        const char* masterValue;
        const char* itemValue;
        long saves;  // of the object holding the old id, beyond the rename's own
    };
    // The part before the dot picks the object: IM.old_id lands on the item master, Item.x on the
    // item, and item.x in lower case is accepted too. The third case starts with x already at
    // ABC-100 and must still succeed. An unknown prefix such as foo is refused with
    // kInvalidSaveOldId before the item changes.
    const Case cases[] = {
        {"SaveOldId.Item=IM.old_id", "", 0, "ABC-100", "", 0},
        {"SaveOldId=Item.x", "", 0, "", "ABC-100", 0},
        {"SaveOldId=item.x", "ABC-100", 0, "", "ABC-100", 0},
        {"SaveOldId.Item=foo.x", "", jolv::rn::kInvalidSaveOldId, "", "", 0},
    };
    for (const Case& c : cases) {
        // A successful case leaves the item at XYZ-200, so the model is built anew for the next
        // one, which again expects the old id ABC-100.
        SetUp();
        // Both candidates are preset before the rename, so the check also shows that the property
        // not chosen by the setting stays as it was.
        VT_set_prop_string(abc.item_master, "old_id", "");
        VT_set_prop_string(abc.item, "x", c.preset);
        settings({c.setting});
        EXPECT_EQ(rename(), c.status) << c.setting;
        EXPECT_STREQ(VT_get_saved_prop_string(abc.item_master, "old_id"), c.masterValue) << c.setting;
        EXPECT_STREQ(VT_get_saved_prop_string(abc.item, "x"), c.itemValue) << c.setting;
        EXPECT_EQ(VT_lock_holder(abc.item_master), 0) << c.setting;
        EXPECT_EQ(VT_lock_holder(abc.item), 0) << c.setting;
        // The refusal reaches the caller through the return status and the log, which quotes the
        // setting in full; nothing is pushed on the error stack.
        if (c.status != 0) {
            expect_untouched(c.setting);
            EXPECT_EQ(count_in_log("Invalid Attribute specified SaveOldId.Item=foo.x\n"), 1);
            EXPECT_EQ(VT_error_count(), 0);
        }
        TearDown();
    }
}

TEST_F(RenameItem, SaveOldIdOfAnEqualValueLocksAndUnlocksWithoutSaving) {
    VT_define_property("Item Master", "old_id", PRV_string, false);
    VT_set_prop_string(abc.item_master, "old_id", "ABC-100");
    settings({"SaveOldId=im.old_id"});
    // Reset after the preparations, so the two PRV_refresh calls counted below are the lock and
    // the unlock of the item master. The stored value already equals the id, hence no PRV_save
    // between them.
    VT_reset_call_counts();
    ASSERT_EQ(SaveOldItemIdToAttribute(abc.item, "ABC-100", false), 0);
    EXPECT_EQ(VT_call_count("PRV_save"), 0);
    EXPECT_EQ(VT_call_count("PRV_refresh"), 2);
    EXPECT_EQ(VT_lock_holder(abc.item_master), 0);
}

TEST_F(RenameItem, TheWorkflowStartsOnTheTargetTheSettingsChoose) {
    struct Case {
        const char* what;
        std::vector<const char*> rows;
        bool withRevision;
        int target;  // -1 item, else revision index; -2 none
    };
    // The order of precedence: a typed item key beats a plain revision key, and when both are
    // typed the revision key wins, giving index 1 because B is the chosen revision. A whole-item
    // rename ignores revision keys, so the third case starts nothing, and it accepts the plain
    // item key.
    const Case cases[] = {
        {"typed item over plain revision", {"StartWorkflowItem.Item=ItemFlow", "StartWorkflowItemRevision=RevFlow"},
         true, -1},
        {"typed revision over typed item",
         {"StartWorkflowItem.Item=ItemFlow", "StartWorkflowItemRevision.Item=RevFlow"}, true, 1},
        {"whole item reads only the item keys", {"StartWorkflowItemRevision.Item=RevFlow"}, false, -2},
        {"whole item, plain item key", {"StartWorkflowItem=ItemFlow"}, false, -1},
    };
    for (const Case& c : cases) {
        SetUp();
        VT_define_process_template("ItemFlow", nullptr);
        VT_define_process_template("RevFlow", nullptr);
        settings(c.rows);
        int rc = c.withRevision ? extended(abc.revs[1], "C", 7) : rename();
        ASSERT_EQ(rc, 0) << c.what;
        // Maps the case's code to an object: -1 is the item, 0 or more indexes the revisions, and
        // -2 ends as NULLTAG, for which no process may have been created.
        tag_t target = c.target == -1 ? abc.item : (c.target >= 0 ? abc.revs[c.target] : NULLTAG);
        int n = 0;
        tag_t* stages = nullptr;
        if (target == NULLTAG) {
            EXPECT_EQ(VT_call_count("WKF_create_process"), 0) << c.what;
        } else {
            // The started job is found from its target's side, through process_stage_list. Exactly
            // one entry means that the rename started one workflow on this object. The array
            // returned in stages is the caller's to free, which happens before TearDown().
            ASSERT_EQ(PRV_ask_value_tags(target, "process_stage_list", &n, &stages), 0);
            ASSERT_EQ(n, 1) << c.what;
            // The names are compared after the rename, so the job has to carry the target's new
            // name.
            EXPECT_EQ(name_of(stages[0]), name_of(target)) << c.what << ": job named after its target";
            tag_t root = 0;
            WKF_ask_root_task(stages[0], &root);
            const tag_t* targets = nullptr;
            if (root) {
                ASSERT_EQ(VT_attachments(root, 1, &targets), 1) << c.what;
                EXPECT_EQ(targets[0], target) << c.what;
            }
            HPA_free(stages);
        }
        TearDown();
    }
}

TEST_F(RenameItem, WorkflowRefusalsAndFailuresAfterTheRename) {
    VT_define_process_template("ItemFlow", nullptr);
    settings({"StartWorkflowItem=ItemFlow"});
    tag_t root = 0;
    tag_t running = VT_create_job("running", &root);
    // The running job is made known from both sides, as an attachment of its root task and as an
    // entry in the item's stage list. The rename itself still succeeds; just the second workflow
    // is left out.
    VT_attach(root, abc.item, 1);
    VT_set_prop_tags(abc.item, "process_stage_list", 1, &running);
    EXPECT_EQ(rename(), 0) << "already in a workflow: no job";
    EXPECT_EQ(VT_call_count("WKF_create_process"), 0);
    EXPECT_EQ(count_in_log("is already in process of beeing released:\n"), 1);

    // Emptying the list lets the next renames get as far as starting a workflow. Each of them also
    // uses a fresh id, XYZ-201 and then XYZ-202, because an unchanged id starts none.
    VT_set_prop_tags(abc.item, "process_stage_list", 0, nullptr);
    settings({"StartWorkflowItem=Nobody"});
    EXPECT_NE(rename("XYZ-201"), 0) << "a template nobody defined";
    EXPECT_EQ(item_id(), "XYZ-201") << "the item stays renamed";

    settings({"StartWorkflowItem=ItemFlow"});
    // Fails the next STU_refresh_job, a point where the job already exists. The half-started job
    // must be deleted again, and the status of the failed call is returned to the caller.
    VT_fail_call("STU_refresh_job", 1, 515146);
    EXPECT_EQ(rename("XYZ-202"), 515146) << "the refresh's status";
    EXPECT_EQ(VT_call_count("PRV_delete"), 1) << "the job is deleted";
    // Starts at -1 so that the 0 expected below has to come from the query.
    int n = -1;
    tag_t* stages = nullptr;
    ASSERT_EQ(PRV_ask_value_tags(abc.item, "process_stage_list", &n, &stages), 0);
    EXPECT_EQ(n, 0);
    HPA_free(stages);
}

TEST_F(RenameItem, MendsRefuseWritesIntoCheckedOutItemsAndIdsInUse) {
    settings({});
    VT_set_checked_out(abc.item, true);
    // No test pass runs before this call, so the perform pass has to find the checked-out item by
    // itself and leave the revisions alone as well.
    EXPECT_EQ(extended(abc.revs[1], "C", 7), jolv::rn::kNotModifiable) << "perform action alone";
    expect_untouched("checked-out item");
    VT_set_checked_out(abc.item, false);

    VT_item_t other = item("A", "XYZ-200", "Other");
    // Clears whatever building the second item may have left, so the zero count below speaks for
    // the rename alone. An id in use is reported by status 1 and a log line, not by a pushed
    // error.
    DGN_clear_errors();
    EXPECT_EQ(rename("XYZ-200"), 1);
    EXPECT_EQ(count_in_log("CJOLV_ReName: new ItemId XYZ-200 is used by another item\n"), 1);
    EXPECT_EQ(VT_error_count(), 0);
    expect_untouched("id in use");
    EXPECT_EQ(name_of(other.item), "Other");

    // An empty revision list builds an item with no revisions at all; the loops over revisions
    // then have nothing to do and the id is still changed.
    VT_item_t bare = item("", "LONE-1", "Lone");
    ASSERT_EQ(CJOLV_ReName::RenameItem(bare.item, "LONE-2", "", ""), 0) << "an item without revisions";
    EXPECT_STREQ(VT_get_saved_prop_string(bare.item, "item_id"), "LONE-2");

    // The failure hits while the revision is locked for writing, so the early return has to
    // release that lock.
    VT_fail_call("ELM_set_name", 1, 515146);
    EXPECT_EQ(extended(abc.revs[1], "C", 5), 515146) << "revision pass alone";
    EXPECT_EQ(VT_lock_holder(abc.revs[1]), 0) << "the revision's lock given back";
}

TEST_F(RenameItem, PlainCallsKeepTheCurrentNameAndRenameByIdOrItem) {
    settings({});
    EXPECT_EQ(JOLV_BatchReName("", nullptr, "XYZ-200", nullptr, nullptr, nullptr), jolv::rn::kNoItemId);
    EXPECT_EQ(count_in_log("JOLV_BatchReName: no ItemId\n"), 1);
    EXPECT_EQ(JOLV_HandlerReName(NULLTAG, "XYZ-200", nullptr, nullptr), jolv::rn::kNoItemId);
    EXPECT_EQ(count_in_log("JOLV_HandlerReName: no ItemId\n"), 1);
    // Q is no revision of ABC-100. The call ends with kNoRevision before the item id is changed,
    // and pushes no error.
    EXPECT_EQ(JOLV_BatchReName("ABC-100", "Q", "XYZ-200", "C", "", ""), jolv::rn::kNoRevision);
    EXPECT_EQ(VT_error_count(), 0);
    expect_untouched("unknown revision");

    // Here the empty name and description mean "keep", unlike RenameItem, where they give the new
    // id and an empty text.
    ASSERT_EQ(JOLV_BatchReName("ABC-100", "B", "XYZ-200", "C", "", ""), 0);
    EXPECT_EQ(item_id(), "XYZ-200");
    EXPECT_EQ(name_of(abc.item), "Bracket") << "an empty new name keeps the current one";
    EXPECT_STREQ(VT_get_saved_prop_string(abc.item, "object_desc"), "old bracket");
    EXPECT_EQ(rev_id(1), "C") << "test pass 3, then perform pass 7 with the revision";
    EXPECT_EQ(rev_id(0), "A");

    // Null is treated like the empty name above, while a given description is written. The drawing
    // arrives at XYZ-300 in two steps: ABC-100 became XYZ-200 in the batch call, and this call
    // replaces XYZ-200.
    ASSERT_EQ(JOLV_HandlerReName(abc.item, "XYZ-300", nullptr, "new desc"), 0);
    EXPECT_EQ(item_id(), "XYZ-300");
    EXPECT_EQ(name_of(abc.item), "Bracket");
    EXPECT_STREQ(VT_get_saved_prop_string(abc.item, "object_desc"), "new desc");
    EXPECT_EQ(name_of(drawing), "XYZ-300 drawing");
}

}  // namespace

namespace {

// A revision that is read-only for the user (no WRITE privilege) and whose latest status is listed in
// RenameOnRevisionStatus is passed over, as a released one is: it keeps its name and its datasets, and the
// rest of the item is renamed. Without the key it stops the rename.
TEST_F(RenameItem, AReadOnlyRevisionWithAListedStatusIsPassedOver) {
    VT_add_release_status(abc.revs[0], "Released", date_s{2020, 1, 2, 3, 4, 5});
    // Takes the user's write access instead of clearing the modifiable flag as
    // release_first_revision() does, so A is read-only by another route.
    VT_revoke_privilege(abc.revs[0], user, "WRITE");
    settings({});
    EXPECT_EQ(rename(), jolv::rn::kStatusNotAllowed);
    expect_untouched("refused without the key");
    settings({"RenameOnRevisionStatus=Released"});
    ASSERT_EQ(rename(), 0);
    EXPECT_EQ(name_of(abc.revs[0]), "Bracket") << "read-only A passed over";
    EXPECT_EQ(name_of(drawing), "ABC-100 drawing") << "with its datasets";
    EXPECT_EQ(name_of(abc.revs[1]), "XYZ-200");
    EXPECT_EQ(item_id(), "XYZ-200");
}

// The same revision before a rename of a chosen revision with the revisions flag (action 7), the last
// revision carrying a status too (still writable): under a listed status the check of the revisions passes
// the read-only one over; without the key it refuses it, as the last revision has a status.
TEST_F(RenameItem, AReadOnlyRevisionWithAListedStatusPassesTheCheckOfTheRevisions) {
    VT_add_release_status(abc.revs[0], "Released", date_s{2020, 1, 2, 3, 4, 5});
    VT_revoke_privilege(abc.revs[0], user, "WRITE");
    // This status makes A count: in OnePassWithAChosenRevision B has none, and the released A does
    // not stop the call.
    VT_add_release_status(abc.revs[1], "Checked", date_s{2020, 1, 3, 3, 4, 5});
    settings({});
    EXPECT_EQ(extended(abc.revs[1], "C", 7, "XYZ-201"), jolv::rn::kStatusNotAllowed);
    EXPECT_EQ(count_in_log("Revision readonly, and has latest Status Released which is not allowed for rename\n"), 1);
    settings({"RenameOnRevisionStatus=Released"});
    ASSERT_EQ(extended(abc.revs[1], "C", 7, "XYZ-201"), 0);
    EXPECT_EQ(item_id(), "XYZ-201") << "the item flag kept";
    EXPECT_EQ(name_of(abc.revs[0]), "Bracket") << "read-only A passed over";
    EXPECT_EQ(name_of(abc.revs[1]), "XYZ-201");
    EXPECT_EQ(rev_id(1), "C");
}

}  // namespace
