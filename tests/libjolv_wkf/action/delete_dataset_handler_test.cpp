// JOLV-AH-deleteDataset and JOLV-AH-deleteObject on a job whose target revision P-100/A holds the
// datasets "drawing" and "sheet" by ROMB_specification.
#include <jolv/jolv_delete_handlers.h>

#include <velmora/dsk.h>
#include <velmora/prv.h>

#include <string>
#include <vector>

#include "delete_fixture.hpp"

namespace {

// Runs the two delete handlers and checks three things after each run: which objects survive, what
// the job still has attached, and that no lock is left behind. The fixture adds a second dataset,
// sheet, next to drawing and makes the revision the job's target. Tests that go through a table
// rebuild this state for each case with VT_reset and SetUp, while the log keeps growing, so log
// lines are counted as differences there.
class DeleteDatasetHandlerTest : public jolvtest::DeleteTest {
protected:
    void SetUp() override {
        DeleteTest::SetUp();
        sheet = deletable(dataset("sheet"));
        relate(rev, sheet, "ROMB_specification");
        attach(rev);
    }
    // Hands the object back, so that it can be created and granted DELETE in one expression.
    tag_t deletable(tag_t object) { return grant(object, "DELETE"); }
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const auto& e : errors()) out.push_back(e.code);
        return out;
    }
    // Nothing of the job's objects is left locked.
    void expect_nothing_locked(const std::string& what) const {
        // Objects the run has deleted are skipped, as only a surviving object can be left locked.
        // The list is fixed: an object a test creates itself needs its own check.
        for (tag_t t : {root, rev, drawing, sheet, other.revs[0]})
            if (VT_object_exists(t)) {
                EXPECT_EQ(VT_lock_holder(t), 0) << what << ", object " << t;
            }
    }
    tag_t sheet = 0;
};

TEST_F(DeleteDatasetHandlerTest, ArgumentErrorsNameTheHandler) {
    struct Case {
        // The handler is part of the case, so one table covers both and the logged text shows that
        // each reports under its own name.
        WKF_action_handler_t handler;
        std::vector<const char*> arguments;
        int status;
        std::vector<int> pushed;
        const char* logged;
    } cases[] = {
        {JOLV_AH_delete_dataset, {}, 33032, {33032, 33032}, "No arguments supplied to handler \"JOLV-AH-deleteDataset\"!"},
        {JOLV_AH_delete_object, {}, 33032, {33032, 33032}, "Missing required argument for handler <JOLV-AH-deleteObject>\n"},
        {JOLV_AH_delete_dataset, {"-relation=ROMB_specification"}, 33032, {33032},
         "Missing required argument for handler <JOLV-AH-deleteDataset>\n"},
        {JOLV_AH_delete_object, {"-object_type="}, 33032, {33032},
         "Usage: -object_type=|-dataset_type= [-reference=] [-relation=] [-primary_object=]\n"},
        {JOLV_AH_delete_dataset, {"-dataset_type=Text", "-relation=X"}, 33020, {33020}, "Cant find relation X\n"},
        {JOLV_AH_delete_object, {"-object_type=Text", "-primary_object=NoSuchType"}, 33020, {33020},
         "Cant find type NoSuchType\n"},
    };
    for (const Case& c : cases) {
        // The framework calls SetUp once per test, so each further case has to reset the state and
        // call it by hand.
        VT_reset();
        SetUp();
        jolvtest::ArgList list(c.arguments);
        const std::string what = c.logged;
        int before = count_in_log(c.logged);  // the log runs on over the cases
        EXPECT_EQ(c.handler({root, kCompleteAction, list.get()}), c.status) << what;
        // An empty argument list pushes 33032 twice, a list without a usable type only once; an
        // unknown relation or type pushes 33020 and also returns it.
        EXPECT_EQ(codes(), c.pushed) << what;
        EXPECT_EQ(count_in_log(c.logged) - before, 1) << what;
        EXPECT_TRUE(VT_object_exists(drawing) && VT_object_exists(sheet)) << what;
    }
}

TEST_F(DeleteDatasetHandlerTest, DeletesTheMatchingSecondariesOfMatchingTargets) {
    struct Case {
        std::vector<const char*> arguments;
        // drawingLeft stands for sheet as well, since both are Text datasets held by the same
        // relation. In the WorkspaceObject case they survive only because -relation=ROMB_reference
        // leads to the folder alone.
        bool drawingLeft, folderLeft;
    } cases[] = {
        {{"-dataset_type=Text"}, false, true},
        {{"-object_type=Folder", "-dataset_type=Text"}, false, true},  // one argument, the later wins
        {{"-object_type=Text", "-dataset_type=Folder"}, true, false},
        {{"-object_type=WorkspaceObject", "-relation=ROMB_reference"}, true, false},
        {{"-object_type=Text", "-primary_object=Folder"}, true, true},  // the target is no folder
    };
    for (const Case& c : cases) {
        VT_reset();
        SetUp();
        tag_t folder = deletable(VT_create_workspace_object("Folder", "notes"));
        relate(rev, folder, "ROMB_reference");
        jolvtest::ArgList list(c.arguments);
        // The modulo keeps the index in range: with two arguments 1 % 2 is 1, with a single one 1
        // % 1 is 0 and the first is repeated.
        const std::string what = c.arguments[0] + std::string(" ") + c.arguments[1 % c.arguments.size()];
        EXPECT_EQ(JOLV_AH_delete_object({root, kCompleteAction, list.get()}), 0) << what;
        EXPECT_EQ(VT_object_exists(drawing), c.drawingLeft) << what;
        EXPECT_EQ(VT_object_exists(sheet), c.drawingLeft) << what;
        EXPECT_EQ(VT_object_exists(folder), c.folderLeft) << what;
        EXPECT_EQ(errors().size(), 0u) << what;
        expect_nothing_locked(what);
    }
}

TEST_F(DeleteDatasetHandlerTest, WithoutTheDeletePrivilegeTheRunStopsAndEarlierDeletionsStay) {
    // The base fixture relates drawing before sheet, so drawing is handled and deleted first and
    // the refusal comes at the second dataset.
    VT_revoke_privilege(sheet, user, "DELETE");
    EXPECT_EQ(run_action(JOLV_AH_delete_dataset, {"-dataset_type=Text"}), 33014);
    EXPECT_FALSE(VT_object_exists(drawing)) << "deleted before the refusal";
    EXPECT_TRUE(VT_object_exists(sheet));
    EXPECT_EQ(codes(), std::vector<int>{33014});
    EXPECT_EQ(count_in_log("User can't delete. No privilege\n"), 1);
    expect_nothing_locked("no privilege");
}

TEST_F(DeleteDatasetHandlerTest, JustUnderTheTargetAnObjectRelatedFromElsewhereStays) {
    // drawing now hangs on two revisions. With -just_under_target it loses only the relation from
    // the target, while sheet has no other holder and is deleted.
    relate(other.revs[0], drawing, "ROMB_specification");
    EXPECT_EQ(run_action(JOLV_AH_delete_dataset, {"-dataset_type=Text", "-just_under_target"}), 0);
    EXPECT_TRUE(VT_object_exists(drawing));
    EXPECT_EQ(relations(rev, drawing), 0);
    EXPECT_EQ(relations(other.revs[0], drawing), 1);
    EXPECT_FALSE(VT_object_exists(sheet)) << "related from the target alone";
    expect_nothing_locked("just under target");
}

TEST_F(DeleteDatasetHandlerTest, ANamedReferenceLosesItsFilesInPlace) {
    tag_t text = VT_create_file_object("a.txt", "a", 1);
    tag_t kept = VT_create_file_object("b.txt", "b", 1);
    // The two files sit under different reference names, so that -reference=Text has one to remove
    // and one to leave.
    VT_add_dataset_ref(drawing, "Text", 1, text);
    VT_add_dataset_ref(drawing, "Other", 1, kept);
    tag_t folder = deletable(VT_create_workspace_object("Folder", "notes"));
    relate(rev, folder, "ROMB_specification");
    // WorkspaceObject lets the folder match too, which shows that an object without named
    // references is passed over and not deleted in place of its files.
    EXPECT_EQ(run_action(JOLV_AH_delete_dataset, {"-object_type=WorkspaceObject", "-relation=ROMB_specification", "-reference=Text"}), 0);
    EXPECT_TRUE(VT_object_exists(drawing));
    EXPECT_FALSE(VT_object_exists(text));
    EXPECT_TRUE(VT_object_exists(kept));
    EXPECT_EQ(VT_dataset_ref_count(drawing), 1);
    tag_t anchor = 0;
    int versions = 0;
    // The versions are counted at the dataset's anchor: a save that made a new version would give
    // 2 here.
    DSK_ask_dataset_anchor(drawing, &anchor);
    DSK_count_anchor_revisions(anchor, &versions);
    EXPECT_EQ(versions, 1) << "saved in place";
    EXPECT_TRUE(VT_object_exists(folder)) << "no dataset, left as it is";
    EXPECT_TRUE(VT_object_exists(sheet));
    expect_nothing_locked("named reference");
    // The folder is not among the objects expect_nothing_locked goes through, so its lock is
    // checked separately.
    EXPECT_EQ(VT_lock_holder(folder), 0);
}

TEST_F(DeleteDatasetHandlerTest, ATargetThatIsDeletedLeavesTheJob) {
    for (bool keepLock : {false, true}) {
        VT_reset();
        SetUp();
        // Attached both as target and as reference, drawing has two entries in the job, and both
        // must be gone after the deletion.
        attach(drawing);
        attach(drawing, WKF_reference_attachment);
        std::vector<const char*> arguments{"-dataset_type=Text"};
        if (keepLock) arguments.push_back("-ensure_task_checked_out");
        jolvtest::ArgList list(arguments);
        // The targets are the revision and then drawing. Handling the revision already deletes
        // drawing, so the handler meets a target that no longer exists and must log this once and
        // carry on with status 0.
        int before = count_in_log("target no longer exists - may already have been deleted\n");
        EXPECT_EQ(JOLV_AH_delete_dataset({root, kCompleteAction, list.get()}), 0);
        EXPECT_FALSE(VT_object_exists(drawing));
        EXPECT_EQ(attachments(WKF_target_attachment), std::vector<tag_t>{rev});
        EXPECT_TRUE(attachments(WKF_reference_attachment).empty());
        // With -ensure_task_checked_out the task is still locked after the run; without it the
        // lock is given back.
        EXPECT_EQ(VT_lock_holder(root), keepLock ? 1 : 0) << "-ensure_task_checked_out " << keepLock;
        EXPECT_EQ(count_in_log("target no longer exists - may already have been deleted\n") - before, 1)
            << "reached as a target after its deletion under the revision";
    }
}

TEST_F(DeleteDatasetHandlerTest, ATargetKeptByAnotherItemStaysInTheJob) {
    attach(drawing);
    // The relation from P-200/A outlasts -just_under_target, so drawing cannot be deleted and must
    // end up attached again in its old place after the revision.
    relate(other.revs[0], drawing, "ROMB_specification");
    EXPECT_EQ(run_action(JOLV_AH_delete_dataset, {"-dataset_type=Text", "-just_under_target"}), 0);
    EXPECT_TRUE(VT_object_exists(drawing));
    EXPECT_EQ(attachments(WKF_target_attachment), (std::vector<tag_t>{rev, drawing}));
    EXPECT_EQ(count_in_log("is kept: other objects still refer to it"), 1);
    expect_nothing_locked("kept target");
}

TEST_F(DeleteDatasetHandlerTest, NothingStaysLockedAfterAnyFailingCall) {
    attach(drawing);
    const char* const arguments[] = {"-dataset_type=Text"};
    // The counts are cleared after the setup, so that the number read below covers the handler's
    // own calls and not those that built the job.
    VT_reset_call_counts();
    jolvtest::ArgList clean({arguments[0]});
    ASSERT_EQ(JOLV_AH_delete_dataset({root, kCompleteAction, clean.get()}), 0);
    long calls = VT_failable_call_count();
    // The number of calls bounds the loop below. Without this check a handler that returned early
    // would leave almost nothing to try and the test would still pass.
    ASSERT_GT(calls, 20);
    for (long nth = 1; nth <= calls; ++nth) {
        VT_reset();
        SetUp();
        attach(drawing);
        VT_fail_nth_call(nth, 515001);
        jolvtest::ArgList list({arguments[0]});
        // The status is not looked at, because this test is about the locks and attachments that
        // remain, whichever call fails.
        JOLV_AH_delete_dataset({root, kCompleteAction, list.get()});
        // The name can be null when no call has failed, and a std::string must not be built from a
        // null pointer.
        const std::string failed = VT_nth_call_failed() ? VT_nth_call_failed() : "";
        // Giving a lock back can itself fail; every other failure leaves nothing locked.
        if (failed == "PRV_refresh" || failed == "KDB_refresh_instances_any_class") continue;
        expect_nothing_locked("call " + std::to_string(nth) + " (" + failed + ") failing");
        // If drawing outlives the failure, it must still be a target in its old position, even
        // when the call failed after it had been taken off the job.
        if (VT_object_exists(drawing)) {
            EXPECT_EQ(attachments(WKF_target_attachment), (std::vector<tag_t>{rev, drawing})) << failed;
        }
    }
}

TEST_F(DeleteDatasetHandlerTest, BothHandlersRunThroughTheServer) {
    bind_action("JOLV-AH-deleteDataset", "JOLV_AH_delete_dataset");
    bind_action("JOLV-AH-deleteObject", "JOLV_AH_delete_object");
    EXPECT_EQ(call_action("JOLV-AH-deleteObject", {"-object_type=Text", "-relation=ROMB_specification"}), 0);
    EXPECT_FALSE(VT_object_exists(drawing));
    // An empty list is enough to tell the two bindings apart: the logged line carries the name of
    // the dataset handler.
    EXPECT_EQ(call_action("JOLV-AH-deleteDataset", {}), 33032);
    EXPECT_EQ(count_in_log("No arguments supplied to handler \"JOLV-AH-deleteDataset\"!"), 1);
}

}  // namespace
