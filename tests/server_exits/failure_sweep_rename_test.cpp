// The failure sweep of the rename engine's object steps (the harness is in failure_sweep.hpp).
#include <velmora/fxr.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <vector>

#include "failure_sweep.hpp"
#include "jolv_rn.hpp"

namespace {

using namespace sweeptest;

// A logged-in writer, an item "Bracket" and its dataset "ABC-100 drawing" with a file
// ABC_100.prt and one older version.
void with_renamable_dataset(World& w) {
    // The group has to exist before the user is put into it, and the user before the login.
    VT_add_group("dba");
    tag_t user = VT_add_user("anna", "Anna", "pw", false, "dba");
    VT_login("anna", nullptr);
    w.item = VT_create_workspace_object("Item", "Bracket");
    w.dataset = VT_create_workspace_object("Text", "ABC-100 drawing");
    // The file name spells the old id with an underscore, the dataset name with a hyphen, while
    // the rename rows pass "ABC-100" for both.
    tag_t file = VT_create_file_object("ABC_100.prt", "x", FXR_binary_file);
    VT_add_dataset_ref(w.dataset, "UGPART", FXR_binary_file, file);
    // Lock, save, unlock: the save is what produces the older version asked for below, and it
    // needs the lock.
    PRV_refresh(w.dataset, true);
    PRV_save(w.dataset);
    PRV_refresh(w.dataset, false);
    tag_t previous = 0;
    DSK_ask_dataset_prev_rev(w.dataset, &previous);
    // The file and the older version need the write privilege as well as the dataset, or the
    // rename steps would find them not modifiable.
    for (tag_t t : {w.item, w.dataset, file, previous}) VT_grant_privilege(t, user, "WRITE");
    VT_relate(w.item, w.dataset, "ROMB_reference");
    // The World field holds a classification object here, with an id that begins with the old item
    // id; the ChangeIcoId row works on it.
    w.folder = VT_create_object("icm0", nullptr);
    VT_set_prop_string(w.folder, "id", "ABC-100-CLS");
}

// Runs ProcessRelatedObj on the item's one relation, to the dataset; action is 11 for the test
// pass and 15 for the perform pass.
int process_first_relation(World& w, int action) {
    int n = 0;
    LNK_relation_t* relations = nullptr;
    // The sweep can fail this listing too. Its status is returned at once, since there would be no
    // first entry to read.
    if (int rc = LNK_list_secondary_objects(w.item, 0, &n, &relations)) return rc;
    // The entry is copied before the list is freed, as the call below still uses it.
    LNK_relation_t first = relations[0];
    HPA_free(relations);
    jolv::rn::OldValues old{"ABC-100", "A", "Bracket", ""};
    jolv::rn::NewValues fresh{"XYZ-200", nullptr, "XYZ-200", ""};
    bool changed = false;
    // The relation list names ROMB_based_on, not the ROMB_reference that ties the dataset to the
    // item. The changed flag is not examined.
    return ProcessRelatedObj(first, ";;ROMB_based_on;", "Item", action, old, fresh, &changed);
}

const char kModifiableTest[] =
    "a failing modifiability or write-access query answers 'not modifiable': the perform pass leaves the "
    "object as it is, the test pass refuses it";
// The perform pass excuses many more calls than the test pass, which excuses the first type query
// alone.
const char kIgnoredQueries[] =
    "a failing modifiability or write-access query (ELM_ask_object_type#1: the ignore setting's type) answers "
    "'not modifiable', and the perform pass leaves such an object as it is; the text of the expected 9112 is "
    "read for the log only";
const char kNameUnread[] = "an object whose name cannot be read is skipped (0)";

// IsNoWriteAccessIgnored answers a yes or no and has no status to pass on; its row turns the
// answer into 1 or 0 and uses Rule::GoesOn.
std::vector<SweepCase> rename_cases() {
    return {
        {"CJOLV_ReName::RenameObj", with_renamable_dataset,
         [](World& w) { return CJOLV_ReName::RenameObj(w.dataset, "XYZ-200", "ABC-100"); }, Rule::Fails, kNameUnread,
         0, "ELM_ask_name "},
        {"CJOLV_ReName::RenameNamedRef", with_renamable_dataset,
         [](World& w) { return CJOLV_ReName::RenameNamedRef(w.dataset, "ABC-100", "XYZ-200"); }, Rule::Fails},
        {"ChangeIcoId", with_renamable_dataset,
         [](World& w) { return ChangeIcoId(w.folder, "ABC-100", "A", "XYZ-200", nullptr, 15); }, Rule::Fails,
         "the unlocking refresh is not looked at", 0, "KDB_refresh_instances_any_class#2 "},
        {"IsNoWriteAccessIgnored", with_renamable_dataset,
         [](World& w) { return IsNoWriteAccessIgnored("Item", "ROMB_reference", w.dataset) ? 1 : 0; },
         Rule::GoesOn},
        {"ProcessRelatedObj (test pass)", with_renamable_dataset, [](World& w) { return process_first_relation(w, 11); },
         Rule::Fails, kModifiableTest, 0, "ELM_ask_object_type#1 "},
        {"ProcessRelatedObj (perform pass)", with_renamable_dataset,
         [](World& w) { return process_first_relation(w, 15); }, Rule::Fails, kIgnoredQueries, 0,
         "CKO_assert_object_modifiable GRD_check_privilege CKO_is_checked_out ELM_ask_name "
         "DGN_clear_protect_mark DGN_clear_errors ELM_ask_object_type#1 DGN_ask_error_text "},
    };
}

SWEEP_IN_PARTS(FailureSweep, RenameObjectStepsWithTheirCallsFailingInTurn, 2, 1) { sweep(rename_cases()); }

}  // namespace
