// The failure sweep of the rename handler's ids (the harness is in failure_sweep.hpp).
#include "jolv_ah_rename_ids.hpp"

#include <jolv/jolv_ah_rename.h>

#include <velmora/hpa.h>
#include <velmora/lnk.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include "arg_list.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;

// Here w.folder holds the identifier context and not a folder; new_id reads it from there. The
// identifier type and the context have to exist before the rule that ties them to the item type
// "Part". The generator's format pads to five digits, so the number 1 reads P00001.
void with_context_rule(World& w) {
    VT_define_identifier_type("ErpPartId");
    w.item = VT_build_item("Part", "P-1", "Bolt", "A").item;
    w.folder = VT_create_identifier_context("ERP");
    VT_define_altid_rule(w.folder, "Part", "ErpPartId", "for parts");
    VT_set_altid_generator(w.folder, "ErpPartId", "P%05d", 1);
}

// The pointer is tested before the id is freed. Status 0 without an id gives 1, so a call that
// fails silently is not taken for a success.
int new_id(World& w) {
    char* id = nullptr;
    int rc = GetNewIdFromContext(w.folder, w.item, &id);
    bool made = id != nullptr;
    HPA_free(id);
    return rc != 0 ? rc : (made ? 0 : 1);
}

// A job whose target, item OLD-1 of anna, gets its id from the counter G. Nothing is related to the
// item (the rename engine's steps on related objects have rows of their own).
void with_rename_job(World& w) {
    VT_add_group("dba");
    tag_t user = VT_add_user("anna", "Anna", "pw", false, "dba");
    VT_login("anna", nullptr);
    VT_item_t it = VT_build_item("Item", "OLD-1", "Bracket", "A");
    w.item = it.item;
    without_relations({it.item, it.revs[0]});
    // The handler asks about the item and about its revision, so both need the privileges; a
    // target found not modifiable would be skipped with status 0.
    for (tag_t t : {it.item, it.revs[0]}) {
        VT_grant_privilege(t, user, "READ");
        VT_grant_privilege(t, user, "WRITE");
    }
    VT_create_job("job", &w.task);
    VT_attach(w.task, it.item, WKF_target_attachment);
}

int run_handler(World& w) {
    // The ids are drawn from the counter G in the form N0001. Neither such an id nor OLD-1 starts
    // with AB7.
    jolvtest::ArgList args({"-generator=G;N%04d", "-skip_starting=AB7"});
    return JOLV_AH_renameItem({w.task, 4, args.get()});
}

// The query has a status and a separate answer. Status 0 with the answer false becomes 1, so a
// failure that only shows as "not modifiable" is still seen.
int check_modifiable(World& w) {
    bool modifiable = false;
    int rc = CheckIfModifiable(w.item, &modifiable);
    return rc != 0 ? rc : (modifiable ? 0 : 1);
}

const char kHandlerCarriesOn[] =
    "a temporary directory that cannot be copied is /tmp; a failing modifiability query of the item or its "
    "revision skips the target with status 0; the unlocking refreshes of the counter (creation, draw), the "
    "item, the revision and the log dataset are not looked at";
// The numbers count the calls of one handler run: the first three calls marked #1 and the same
// three marked #2 are the queries of the item and the revision. A refresh added to the handler
// moves the later numbers, and this list has to follow.
const char kHandlerCallsCarried[] =
    "HPA_alloc#2 CKO_assert_object_modifiable#1 GRD_check_privilege#1 CKO_is_checked_out#1 "
    "CKO_assert_object_modifiable#2 GRD_check_privilege#2 CKO_is_checked_out#2 KDB_refresh_instances_any_class#2 "
    "KDB_refresh_instances_any_class#4 PRV_refresh#2 PRV_refresh#4 PRV_refresh#7 ";

std::vector<SweepCase> cases() {
    return {
        {"GetNewIdFromContext (rule with identifier type)", with_context_rule, new_id, Rule::Fails},
        {"CheckIfModifiable", with_rename_job, check_modifiable, Rule::Fails,
         "a failing modifiability query answers 'not modifiable'"},
        {"JOLV_AH_renameItem", with_rename_job, run_handler, Rule::Fails, kHandlerCarriesOn, 0, kHandlerCallsCarried},
    };
}

SWEEP_IN_PARTS(FailureSweep, RenameHandlerIdCallsFailingInTurn, 3, 2) { sweep(cases()); }

}  // namespace
