// The failure sweep of the snapshot and precise handlers and the recount entries (the harness is in
// failure_sweep.hpp).
#include <jolv/jolv_bom_handlers.h>

#include <velmora/testing_structure.h>

#include "arg_list.hpp"
#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;

// TOP/A with an imprecise, writable view revision holding P1 and P2 at "10" and P3 at "20"; w.rev is
// TOP/A, w.folder the view revision, w.task the root task of a job with it as target.
void with_structure(World& w) {
    with_login(w);
    tag_t view = VT_define_view_type("view");
    VT_set_default_view_type(view);
    VT_item_t top = VT_build_item("Item", "TOP", "TOP", "A");
    tag_t bvr = VT_create_bvr(VT_create_bom_view(top.item, view), top.revs[0], false);
    VT_grant_privilege(bvr, VT_add_group("dba"), "WRITE");
    const char* rows[][3] = {{"P1", "10", "2"}, {"P2", "10", "3"}, {"P3", "20", "4"}};
    for (auto& r : rows) {
        tag_t occ = VT_add_occurrence(bvr, VT_build_item("Item", r[0], r[0], "A").revs[0], r[1], "");
        VT_set_occurrence_attribute(occ, "OS_MENGE", r[2]);
    }
    w.rev = top.revs[0];
    w.folder = bvr;
    tag_t root = 0;
    VT_create_job("job", &root);
    w.task = root;
    VT_attach(root, bvr, WKF_target_attachment);
    VT_define_revision_rule("R", VT_RULE_LATEST_WORKING);
}

int handler(World& w, WKF_action_handler_t function, std::initializer_list<const char*> arguments) {
    jolvtest::ArgList list(arguments);
    return function({w.task, 4, list.get()});
}

// The recount writes console lines on failure; they are not the sweep's concern.
int quietly(const std::function<int()>& run) {
    testing::internal::CaptureStdout();
    int status = run();
    testing::internal::GetCapturedStdout();
    return status;
}

// Reads of a line's find number, quantities and pack count count as empty when they fail; a failing
// write of a recounted quantity is traced and the count goes on.
const char* const kCountCarriesOn =
    "PRV_ask_value_string PRV_ask_value_int ASB_line_look_up_attribute ASB_line_ask_attribute_string "
    "ASB_line_set_attribute_string ";

// The view test of the toolkit takes an object whose class test fails as a view revision and lets its
// view decide.
const char* const kViewTestCarriesOn = "KDB_class_id_of_class#2 KDB_class_of_instance#2 KDB_is_descendant#2 ";

// The structure and a window on TOP/A: the caller's window, which the functions work in and leave open.
void with_window(World& w) {
    with_structure(w);
    w.line = VT_open_window(w.rev, 0, nullptr);
}

std::vector<SweepCase> cases() {
    static const std::string recountCarriesOn =
        std::string(kCountCarriesOn) +
        "CFG_initialize ASB_line_ask_attribute_tag ELM_describe KDB_class_id_of_class ART_rev_list_bom_view_revs "
        "KDB_class_of_instance CKO_is_checked_out GRD_check_privilege ASB_line_ask_child_lines#9 PRV_save "
        "ASB_update_ztr ";
    static const std::string snapshotCarriesOn = std::string("PRV_refresh ASB_close_window ") + kViewTestCarriesOn;
    static const std::string preciseCarriesOn = std::string("ASB_close_window ") + kViewTestCarriesOn;
    return {
        {"JOLV_AH_create_snapshot", with_structure,
         [](World& w) { return handler(w, JOLV_AH_create_snapshot, {"-RevRule=R", "-ViewType="}); }, Rule::Fails,
         "the refreshes and the closing of the window are not checked; a failing class test in the view test "
         "lets the view decide",
         0, snapshotCarriesOn.c_str()},
        {"JOLV_AH_set_bom_precise", with_structure,
         [](World& w) { return handler(w, JOLV_AH_set_bom_precise, {"-ViewType=view"}); }, Rule::Fails,
         "the closing of the window is not checked; a failing class test in the view test lets the view decide", 0,
         preciseCarriesOn.c_str()},
        {"JOLV_calculate_quantity", with_window, [](World& w) { return JOLV_calculate_quantity(w.line, nullptr, 0); },
         Rule::Fails, "failing reads and writes of a line are passed over", 0, kCountCarriesOn},
        {"JOLV_unpack_all_lines", with_window, [](World& w) { return JOLV_unpack_all_lines(w.line); }, Rule::Fails},
        {"JOLV_recount_bom_item_and_rev", with_structure,
         [](World&) { return quietly([] { return JOLV_recount_bom_item_and_rev("TOP", "A"); }); }, Rule::Fails,
         "the count passes failing line reads and writes over; CFG_initialize is not checked; the access test "
         "logs its failing calls and goes on (1 only for a refused top view); the saves of the view revisions "
         "are only logged",
         0, recountCarriesOn.c_str()},
    };
}

SWEEP_IN_PARTS(FailureSweep, BomHandlersFailingInTurn, 3, 1) { sweep(cases()); }

}  // namespace
