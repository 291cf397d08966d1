// The failure sweep of the method actions on items and their attributes (the harness is in
// failure_sweep.hpp). Their rule tables are read at every call here (the cache is disabled).
#include <jolv/jolv_profile.h>
#include <jolv/jolv_ue_actions.h>

#include <jolv/jolv_forms.h>

#include <velmora/chv.h>
#include <velmora/testing_datasets.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <cstdarg>

#include <jolv/jolv_fct_copyrev.h>

#include "copyrev_internal.hpp"
#include "default_sections.hpp"
#include "failure_sweep.hpp"
#include "item_names.hpp"
#include "map_attrs.hpp"

namespace {

using namespace sweeptest;

// Item A/1 with revision B, described, and the name rules of both actions.
void with_name_rules(World& w) {
    with_login(w);
    JOLV_SetDisableLocPrefCache(true);
    VT_set_prop_string(w.item, "object_desc", "Pump housing");
    VT_set_prop_string(w.rev, "object_desc", "Bracket");
    const char* item_rows[] = {"Item;object_desc;8"};
    VT_set_preference("JOLV_ItemProp2ItemName", 1, item_rows);
    const char* rev_rows[] = {"ItemRevision;object_desc;5"};
    VT_set_preference("JOLV_RevProp2ItemName", 1, rev_rows);
}

// The item, locked as the save message holds it, with a material list and one mapping.
void with_mapping(World& w) {
    with_login(w);
    JOLV_SetDisableLocPrefCache(true);
    VT_define_property("Item", "material_desc", PRV_string, false);
    VT_define_property("Item", "material_code", PRV_string, false);
    VT_set_prop_string(w.item, "material_desc", "Steel");
    PRV_refresh(w.item, true);
    const char* values[] = {"ST", "AL"};
    const char* descriptions[] = {"Steel", "Aluminium"};
    VT_set_lov_descriptions(VT_create_lov("MATL", CHV_string_type, 2, values), 2, descriptions);
    const char* rows[] = {"Item;material_desc;material_code;MATL"};
    VT_set_preference("JOLV_MAP_ATTRS", 1, rows);
    const char* nulls[] = {"n/a"};
    VT_set_preference("JOLV_MAP_NULL_VALUES", 1, nulls);
}

int find_match(World&) {
    char* target = nullptr;
    bool found = false, changed = false;
    int rc = FindMatchInLOV(true, "Steel", "MATL", &target, &found, &changed);
    bool mapped = target != nullptr;
    HPA_free(target);
    return rc != 0 ? rc : (found && changed && mapped ? 0 : 1);
}

// Item A/1 in no project, and the session's group member.
void with_new_item(World& w) {
    with_login(w);
    VT_set_prop_string(w.item, "object_desc", "Pump housing");
}

// A form of the fields a, b (texts) and t (a date), locked, and the default sections of the item type
// Item and the revision type ItemRevision for "Revise".
void with_defaults(World& w) {
    with_login(w);
    JOLV_SetDisableLocPrefCache(true);
    const char* fields[] = {"a", "b", "t"};
    const int types[] = {PRV_string, PRV_string, PRV_date};
    VT_define_form_type("Defaults", 3, fields, types);
    w.folder = VT_create_workspace_object("Defaults", "f");
    PRV_refresh(w.folder, true);
    for (const char* type : {"Item Master", "ItemRevision Master"}) VT_define_property(type, "a", PRV_string, false);
    const char* item_rows[] = {"Value=a=item"};
    VT_set_preference("JOLV_SetDefault_Item_Revise", 1, item_rows);
    const char* revision_rows[] = {"Group=a", "SrcRevStatusRegex=^$"};
    VT_set_preference("JOLV_SetDefault_ItemRevision_Revise", 2, revision_rows);
    JOLV_DeletePrefProfile();
    _JOLV_findSetDefaultPreferences(w.rev, "Revise");
    VT_set_preference("JOLV_SetDefault_ItemRevision_SaveAs", 1, item_rows);
}

int form_values(World& w, const char* fields, const char* kind, bool onlyIfEmpty) {
    return JOLV_SetFormValue_byType(w.folder, w.rev, fields, kind, onlyIfEmpty);
}

// A template TPL-1 whose revision holds a dataset and a form, and the row that chooses it for the second
// revision of an Item.
void with_template(World& w) {
    with_login(w);
    JOLV_SetDisableLocPrefCache(true);
    VT_seed_text_dataset_type();
    VT_item_t tpl = VT_build_item("Item", "TPL-1", "template", "A");
    VT_relate(tpl.revs[0], VT_create_workspace_object("Text", "notes"), "ROMB_specification");
    const char* fields[] = {"note"};
    VT_define_form_type("Sheet", 1, fields, nullptr);
    VT_relate(tpl.revs[0], VT_create_workspace_object("Sheet", "sheet"), "ROMB_reference");
    w.rev = VT_add_revision(w.item, "C");
    const char* rows[] = {"ItemRevision.2=TPL-1"};
    JOLV_DeletePrefProfile();
    JOLV_CreateProfileFromPref("JOLV_AutoCreateDataset", 1, rows, JOLV_PREF_PROFILE_NAME, false);
    w.folder = VT_create_workspace_object("Folder", "Family Members");
    VT_relate(w.item, w.folder, "ROMB_reference");
}

// A failing rule read is only logged: the action then has no rows and changes nothing.
// The lock step refreshes an object whose state or lock cannot be read.
constexpr const char* kRulesRead =
    "CFG_initialize CFG_ask_value_count CFG_ask_char_values HPA_alloc KDB_ask_instance_state KDB_ask_instance_lock ";

// The quiet give-backs of the locks of the relations to the copies (a failed one changes no result).
constexpr const char* kCopiesRelationsReleased = "PRV_refresh#3 PRV_refresh#4 ";

// The object's own type name (for its section's name) and the releasing refreshes.
constexpr const char* kDefaultsGoOn = "ELM_ask_object_type2#1 ELM_ask_object_type2#3 PRV_refresh#2 PRV_refresh#4 ";

std::vector<SweepCase> cases() {
    return {
        {"JOLV_UE_ItemProp2ItemName", with_name_rules,
         [](World& w) { return call_method_action(JOLV_UE_ItemProp2ItemName, 2, w.item, 0); }, Rule::Fails,
         "a failing read of the rules is only logged; an unreadable lock state is refreshed", 0, kRulesRead},
        {"JOLV_UE_IRevProp2ItemName", with_name_rules,
         [](World& w) { return call_method_action(JOLV_UE_IRevProp2ItemName, 2, w.rev, 0); }, Rule::Fails,
         "a failing read of the rules is only logged; an unreadable lock state is refreshed", 0, kRulesRead},
        {"RefreshIfNeeded", with_name_rules,
         [](World& w) {
             bool locked = false;
             int rc = RefreshIfNeeded(w.item, KDB_modify_lock, &locked);
             return rc != 0 ? rc : (locked ? 0 : 1);
         },
         Rule::Fails, "an unreadable state or lock is refreshed all the same", 0,
         "KDB_ask_instance_state KDB_ask_instance_lock "},
        {"JOLV_UE_MapAttrViaLOV", with_mapping,
         [](World& w) { return call_method_action(JOLV_UE_MapAttrViaLOV, 2, w.item, 0); },
         Rule::Fails},
        {"FindMatchInLOV", with_mapping, find_match, Rule::Fails},
        {"JOLV_UE_PrjCreate", with_new_item,
         [](World& w) { return call_method_action(JOLV_UE_PrjCreate, 2, w.item, 1); },
         Rule::Fails,
         "an unreadable item id gives the warning and 0; a failing read of the name, description or projects is"
         " cleared; the release of the new project's lock is not checked",
         0, "PRV_ask_value_string PRV_ask_value_tags#1 PRV_refresh#2 "},
        {"JOLV_SetFormValue_byType (Prop, only if empty)", with_defaults,
         [](World& w) { return form_values(w, "a=object_name;b=item_revision_id", "Prop", true); }, Rule::Fails},
        {"JOLV_SetFormValue_byType (users, group, dates)", with_defaults,
         [](World& w) {
             int rc = form_values(w, "a", "UserName", false);
             if (rc == 0) rc = form_values(w, "b", "Group", false);
             if (rc == 0) rc = form_values(w, "a=", "Str_Date", false);
             if (rc == 0) rc = form_values(w, "t", "Date_Date", false);
             if (rc == 0) rc = form_values(w, "t", "Del_Date", false);
             if (rc == 0) rc = form_values(w, "a*", "UserId", false);
             return rc;
         },
         Rule::Fails},
        {"JOLV_SetDefaultValues_ByIniSection", with_defaults,
         [](World& w) {
             return JOLV_SetDefaultValues_ByIniSection("JOLV_SetDefault_ItemRevision_Revise", w.folder, w.rev, w.item);
         },
         Rule::Fails, "a source whose status cannot be tested does not match: nothing is written", 0,
         "KDB_load_instances_possible "},
        {"_JOLV_SetDefaultValues (master forms)", with_defaults,
         [](World& w) { return _JOLV_SetDefaultValues("Revise", w.rev, NULLTAG, nullptr, nullptr); }, Rule::Fails,
         "an unreadable type name gives the section of the empty name; the releasing refresh is not checked", 0,
         kDefaultsGoOn},
        {"_JOLV_SetDefaultValue2 (SaveAs, copied master form)", with_defaults,
         [](World& w) {
             tag_t form = NULLTAG;
             JOLV_GetMasterForm(w.rev, &form);
             tag_t copiedObjects[] = {w.folder, form};
             tag_t* copied = copiedObjects;
             int count = 2;
             return _JOLV_SetDefaultValue2("SaveAs", w.rev, NULLTAG, &copied, &count);
         },
         Rule::Fails, "as _JOLV_SetDefaultValues", 0, kDefaultsGoOn},
        {"_JOLV_AutoCreateDataSets", with_template, [](World& w) { return _JOLV_AutoCreateDataSets(w.rev); },
         Rule::Fails, "the relations' locks are given back quietly", 0, kCopiesRelationsReleased},
        {"CutFamilyMemberFolder", with_template, [](World& w) { return CutFamilyMemberFolder(w.item); }, Rule::Fails},
        {"JOLV_CopyRev_ByParameter", with_template,
         [](World& w) { return JOLV_CopyRev_ByParameter(w.rev, "C", w.rev); }, Rule::SameAsClean,
         "a failing step inside is logged and the action answers 0"},
        {"_JOLV_findSetDefaultPreferences", with_defaults,
         [](World& w) {
             JOLV_DeletePrefProfile();
             return _JOLV_findSetDefaultPreferences(w.rev, "NewItem");
         },
         Rule::GoesOn, "a failing call is logged and the result stays 0"},
    };
}

SWEEP_IN_PARTS(FailureSweep, ItemActionCallsFailingInTurn, 8, 1) { sweep(cases()); }

}  // namespace
