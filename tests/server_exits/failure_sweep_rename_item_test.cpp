// The failure sweep of the rename driver, the revision rename, the old id and the
// workflow start (the harness is in failure_sweep.hpp).
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rename.h>

#include <velmora/hpa.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <vector>

#include "failure_sweep.hpp"
#include "jolv_rn.hpp"

namespace {

using namespace sweeptest;

void settings(std::vector<const char*> rows) {
    JOLV_SetDisableLocPrefCache(true);
    JOLV_DeletePrefProfile();
    JOLV_CreateProfileFromPref("JOLV_ItemRename", static_cast<int>(rows.size()), rows.data(), JOLV_PREF_PROFILE_NAME,
                               false);
}

// ABC-100 "Bracket" with revisions A and B, writable by the logged-in user; the old id goes to the
// item's "x" and a workflow starts on the item. Nothing is related to them (the related objects
// have rows of their own, so the master forms go).
void with_renamable_item(World& w) {
    VT_add_group("dba");
    tag_t user = VT_add_user("anna", "Anna", "pw", false, "dba");
    VT_login("anna", nullptr);
    VT_item_t built = VT_build_item("Item", "ABC-100", "Bracket", "A,B");
    w.item = built.item;
    w.rev = built.revs[1];
    VT_define_property("Item", "x", PRV_string, false);
    without_relations({built.item, built.revs[0], built.revs[1]});
    for (tag_t t : {built.item, built.revs[0], built.revs[1]}) VT_grant_privilege(t, user, "WRITE");
    VT_define_process_template("ItemFlow", nullptr);
    settings({"SaveOldId=item.x", "StartWorkflowItem=ItemFlow", "StartWorkflowItemRevision=ItemFlow"});
}

const char kUnlocks[] =
    "the unlocking refreshes of the item (ChangeItemInfos) and the revisions (ChangeRevInfos) give locks back; "
    "their status is not looked at";
// The item's, then each revision's unlock of the perform pass.
const char kUnlockCalls[] = "PRV_refresh#2 PRV_refresh#6 PRV_refresh#8 ";

std::vector<SweepCase> cases() {
    return {
        {"CJOLV_ReName::RenameItem", with_renamable_item,
         [](World& w) { return CJOLV_ReName::RenameItem(w.item, "XYZ-200", "", ""); }, Rule::Fails, kUnlocks, 0,
         kUnlockCalls},
        {"CJOLV_ReName::RenameItemExtended (action 7)", with_renamable_item,
         [](World& w) { return CJOLV_ReName::RenameItemExtended(w.item, w.rev, "XYZ-200", "C", "", "", 7); },
         Rule::Fails, kUnlocks, 0, kUnlockCalls},
        {"JOLV_HandlerReName", with_renamable_item,
         [](World& w) { return JOLV_HandlerReName(w.item, "XYZ-200", nullptr, nullptr); }, Rule::Fails, kUnlocks, 0,
         kUnlockCalls},
        {"JOLV_BatchReName (with a revision)", with_renamable_item,
         [](World&) { return JOLV_BatchReName("ABC-100", "B", "XYZ-200", "C", "", ""); }, Rule::Fails, kUnlocks, 0,
         kUnlockCalls},
        {"StartWorkflow", with_renamable_item, [](World& w) { return StartWorkflow(w.item, w.rev); }, Rule::Fails},
        {"SaveOldItemIdToAttribute", with_renamable_item,
         [](World& w) { return SaveOldItemIdToAttribute(w.item, "OLD-1", false); }, Rule::Fails},
    };
}

TEST_F(FailureSweep, RenameDriverCallsFailingInTurn) { sweep(cases()); }

}  // namespace
