// The failure sweep of the BOM precision checks (the harness is tests/support/failure_sweep.hpp).
#include <jolv/jolv_rh_bom_precision.h>

#include <velmora/dgn.h>
#include <velmora/rvr.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>
#include <velmora/testing_arg_list.hpp>

#include <initializer_list>

#include "failure_sweep.hpp"
#include "jolv_bom_precision_rows.hpp"
#include "jolv_rh_bom_precision.hpp"

namespace {

using namespace sweeptest;

// An item of anna's with revision A and an imprecise view revision of "view".
tag_t assembly(const char* id, tag_t view, tag_t* item) {
    VT_item_t built = VT_build_item(nullptr, id, id, "A");
    *item = built.item;
    return VT_create_bvr(VT_create_bom_view(built.item, view), built.revs[0], false);
}

// A job whose target TOP (imprecise) holds the assembly SUB (imprecise, holding LEAF) and, unless the
// structure is sound, the part GONE, whose only revision is released, so that "Latest Working"
// configures none; the job has the condition task "ok". w.dataset is TOP's view revision, w.task the
// root task.
void with_top(World& w, bool sound) {
    with_login(w);
    VT_seed_text_dataset_type();
    tag_t view = VT_define_view_type("view");
    VT_set_default_view_type(view);
    VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
    tag_t top = 0, sub = 0;
    w.dataset = assembly("TOP", view, &top);
    tag_t subBvr = assembly("SUB", view, &sub);
    VT_add_occurrence(w.dataset, sub, nullptr, "1");
    VT_add_occurrence(subBvr, VT_build_item(nullptr, "LEAF", "LEAF", "A").item, nullptr, "1");
    if (!sound) {
        VT_item_t gone = VT_build_item(nullptr, "GONE", "GONE", "A");
        VT_define_status_type("Released");
        VT_add_release_status(gone.revs[0], "Released", date_s{2026, 0, 1, 12, 0, 0});
        VT_add_occurrence(w.dataset, gone.item, nullptr, "1");
    }
    VT_create_job("job", &w.task);
    VT_set_task_type(VT_create_sub_task(w.task, "ok"), eWKFConditionTask);
    VT_attach(w.task, w.dataset, WKF_target_attachment);
}
void with_structure(World& w) { with_top(w, false); }
void with_sound_structure(World& w) { with_top(w, true); }

// The decision as a status: 0 for go, 1 for no-go.
int decide(WKF_rule_handler_t handler, World& w, std::initializer_list<const char*> arguments) {
    vtest::ArgList list(arguments);
    return handler({w.task, list.get()}) == WKF_go ? 0 : 1;
}

// Rows go onto the error stack unchecked, as the walk writes them; a child whose revision test fails
// is tested as an item next (the occurrence helper's way), and that test decides for an item child.
constexpr const char* kRowsAndChildTests =
    "rows are pushed unchecked; a child's failed revision test is followed by the item test, which decides";

class BomPrecisionSweep : public FailureSweep {};

SWEEP_IN_PARTS(BomPrecisionSweep, PrecisionChecks, 3, 2) {
    std::vector<SweepCase> table = {
        {"JOLV_fct_checkBomPrecise", with_sound_structure,
         [](World& w) {
             tag_t rule = 0;
             RVR_find("Latest Working", &rule);
             char item[] = "Item";
             char* types[] = {item};
             int precisions[] = {kMustBeImprecise}, problems = 0;
             return JOLV_fct_checkBomPrecise(w.dataset, rule, 1, 0, nullptr, 1, types, precisions, false, false,
                                             &problems);
         },
         Rule::Fails, kRowsAndChildTests, 0,
         "DGN_store_error_s1 KDB_class_id_of_class#1 KDB_class_of_instance#1 KDB_is_descendant#1 "
         "KDB_class_id_of_class#3 KDB_class_of_instance#3 KDB_is_descendant#3 "},
        {"JOLV_RH_checkBomPrecision (a sound structure, rows on the error stack)", with_sound_structure,
         [](World& w) {
             return decide(JOLV_RH_checkBomPrecision, w,
                           {"-check=imprecise", "-maxdepth=0", "-output=error", "-set_task_result=ok"});
         },
         Rule::Fails, kRowsAndChildTests, 0,
         "DGN_store_error_s1 DGN_clear_errors DGN_set_protect_mark DGN_clear_protect_mark KDB_class_id_of_class#2 "
         "KDB_class_of_instance#2 KDB_is_descendant#2 KDB_class_id_of_class#4 KDB_class_of_instance#4 "
         "KDB_is_descendant#4 "},
        {"JOLV_RH_checkBomPrecise (a missing child, the report dataset)", with_structure,
         [](World& w) { return decide(JOLV_RH_checkBomPrecise, w, {"-check=imprecise", "-maxdepth=0", "-stop=n",
                                                                   "-set_task_result=ok"}); },
         Rule::Fails, "-stop=n: the protect mark is not checked; the report's final unlock is only logged by the "
         "dataset import; and see the other rows", 0,
         "DGN_set_protect_mark DGN_clear_protect_mark PRV_refresh#5 KDB_class_id_of_class#2 KDB_class_of_instance#2 "
         "KDB_is_descendant#2 KDB_class_id_of_class#4 KDB_class_of_instance#4 KDB_is_descendant#4 "
         "KDB_class_id_of_class#6 KDB_class_of_instance#6 KDB_is_descendant#6 "},
    };
    sweep(table);
}

}  // namespace
