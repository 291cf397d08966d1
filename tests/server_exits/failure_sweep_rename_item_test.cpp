// The failure sweep of the rename driver, the revision rename, the old id and the
// workflow start (the harness is in failure_sweep.hpp).
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rename.h>
#include <jolv/jolv_se.h>

#include <velmora/hpa.h>
#include <velmora/lnk.h>
#include <velmora/nrg.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_services.h>

#include <functional>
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

SWEEP_IN_PARTS(FailureSweep, RenameDriverCallsFailingInTurn, 4, 1) { sweep(cases()); }

void preference(const char* name, const char* value) { VT_set_preference(name, 1, &value); }

// The renamable item with the registry in use at the site hub: its id registered, the new id to be
// registered after the rename; the rename settings come as the preference the services convert.
void with_registered_item(World& w) {
    with_renamable_item(w);
    VT_define_site(7, "hub");
    preference("ITEM_id_registry", "true");
    preference("ITEM_id_registry_site", "hub");
    preference("ITEM_id_always_register_on_creation", "true");
    NRG_register_item_id("ABC-100", 7);
    const char* rows[] = {"SaveOldId=item.x"};
    VT_set_preference("JOLV_ItemRename", 1, rows);
}

// A user service called as the server calls it, with the client's arguments queued.
int call_service(int (*service)(void*), std::function<void()> arguments) {
    arguments();
    int result = -1;
    int status = service(&result);
    VT_clear_service_arguments();
    return status == result ? status : -1;
}

const char kPreferenceDefaults[] =
    "a preference that cannot be read is at its default (the toolkit's preference reads)";
const char kPreferenceCalls[] = "CFG_ask_char_value CFG_ask_logical_value ";
const char kServiceCarryOns[] =
    "a preference that cannot be read is at its default, the rename settings' preference is read without "
    "looking at the result (a missing one leaves the defaults), and the unlocks give locks back unchecked";

std::vector<SweepCase> registry_cases() {
    return {
        {"CheckItemIdRegistry", with_registered_item,
         [](World& w) {
             char oldId[jolv::rn::kIdBuffer] = "";
             bool unregister = false, registerNew = false;
             int mode = 0;
             return CheckItemIdRegistry(w.item, "XYZ-200", oldId, &unregister, &mode, &registerNew);
         },
         Rule::Fails, kPreferenceDefaults, 0, kPreferenceCalls},
        {"RegisterNewItemId", with_registered_item, [](World&) { return RegisterNewItemId("XYZ-200"); },
         Rule::Fails, kPreferenceDefaults, 0, kPreferenceCalls},
        {"UnregisterOldItemId",
         [](World& w) {
             with_registered_item(w);
             NRG_register_item_id("OLD-1", 7);
         },
         [](World&) { return UnregisterOldItemId("OLD-1", 0); },
         Rule::Fails, kPreferenceDefaults, 0, kPreferenceCalls},
        {"JOLV_ReNameItem", with_registered_item,
         [](World& w) {
             return call_service(JOLV_ReNameItem, [&] {
                 for (const char* text : {"XYZ-200", "", ""}) VT_queue_string_argument(text);
                 VT_queue_tag_argument(w.item);
             });
         },
         Rule::Fails, kServiceCarryOns, 0,
         "CFG_ask_value_count CFG_ask_char_values HPA_alloc#5 HPA_alloc#6 CFG_ask_char_value CFG_ask_logical_value "
         "PRV_refresh#2 PRV_refresh#6 PRV_refresh#8 "},
        {"JOLV_ReNameItemExtended (action 7)", with_registered_item,
         [](World& w) {
             return call_service(JOLV_ReNameItemExtended, [&] {
                 for (const char* text : {"XYZ-200", "C", "", ""}) VT_queue_string_argument(text);
                 VT_queue_tag_argument(w.item);
                 VT_queue_tag_argument(w.rev);
                 VT_queue_int_argument(7);
             });
         },
         Rule::Fails, kServiceCarryOns, 0,
         "CFG_ask_value_count CFG_ask_char_values HPA_alloc#6 HPA_alloc#7 CFG_ask_char_value CFG_ask_logical_value "
         "PRV_refresh#2 PRV_refresh#6 PRV_refresh#8 "},
    };
}

SWEEP_IN_PARTS(FailureSweep, RenameServicesAndRegistryCallsFailingInTurn, 4, 1) { sweep(registry_cases()); }

}  // namespace
