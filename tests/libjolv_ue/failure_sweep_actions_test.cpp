// The failure sweep of the method actions on items and their attributes (the harness is in
// failure_sweep.hpp). Their rule tables are read at every call here (the cache is disabled).
#include <jolv/jolv_profile.h>
#include <jolv/jolv_ue_actions.h>

#include <velmora/chv.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <cstdarg>

#include "failure_sweep.hpp"
#include "item_names.hpp"
#include "map_attrs.hpp"

namespace {

using namespace sweeptest;

// The action with its arguments in a list, as a method hands them over: the object, the logical.
int action(HKS_function_t function, int count, ...) {
    va_list args;
    va_start(args, count);
    int rc = function(nullptr, args);
    va_end(args);
    return rc;
}

// Item A/1 with revision B, described, and the name rules of both actions.
void with_name_rules(World& w) {
    with_login(w);
    JOLV_SetDisableLocPrefCache(true);
    VT_set_prop_string(w.item, "object_desc", "Pump housing");
    VT_set_prop_string(w.rev, "object_desc", "Bracket");
    const char* item_rows[] = {"Item;object_desc;8"};
    VT_set_preference("JOLV_ItemProp2ItemName", 1, item_rows);
    const char* rev_rows[] = {"Item Revision;object_desc;5"};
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

// A failing rule read is only logged: the action then has no rows and changes nothing.
// The lock step refreshes an object whose state or lock cannot be read.
constexpr const char* kRulesRead =
    "CFG_initialize CFG_ask_value_count CFG_ask_char_values HPA_alloc KDB_ask_instance_state KDB_ask_instance_lock ";

std::vector<SweepCase> cases() {
    return {
        {"JOLV_UE_ItemProp2ItemName", with_name_rules,
         [](World& w) { return action(JOLV_UE_ItemProp2ItemName, 2, w.item, 0); }, Rule::Fails,
         "a failing read of the rules is only logged; an unreadable lock state is refreshed", 0, kRulesRead},
        {"JOLV_UE_IRevProp2ItemName", with_name_rules,
         [](World& w) { return action(JOLV_UE_IRevProp2ItemName, 2, w.rev, 0); }, Rule::Fails,
         "a failing read of the rules is only logged; an unreadable lock state is refreshed", 0, kRulesRead},
        {"RefreshIfNeeded", with_name_rules,
         [](World& w) {
             bool locked = false;
             int rc = RefreshIfNeeded(w.item, KDB_modify_lock, &locked);
             return rc != 0 ? rc : (locked ? 0 : 1);
         },
         Rule::Fails, "an unreadable state or lock is refreshed all the same", 0,
         "KDB_ask_instance_state KDB_ask_instance_lock "},
        {"JOLV_UE_MapAttrViaLOV", with_mapping, [](World& w) { return action(JOLV_UE_MapAttrViaLOV, 2, w.item, 0); },
         Rule::Fails},
        {"FindMatchInLOV", with_mapping, find_match, Rule::Fails},
    };
}

TEST_F(FailureSweep, ItemActionCallsFailingInTurn) { sweep(cases()); }

}  // namespace
