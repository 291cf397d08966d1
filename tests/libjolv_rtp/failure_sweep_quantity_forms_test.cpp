// The failure sweep of the resulting quantity and unit and of the master-form and previous-revision
// properties (the harness is tests/support/failure_sweep.hpp).
#include <jolv/jolv_rtp_master_forms.h>
#include <jolv/jolv_rtp_resquant.h>

#include <velmora/asb.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>

#include <cstdarg>
#include <string>

#include "failure_sweep.hpp"
#include "getter_runs.hpp"
#include "jolv_rtp_resquant.hpp"
#include "jolvrp.hpp"

namespace {

using namespace sweeptest;

// The Widget w.item with revisions A (w.folder) and B (w.rev), the unit kg, and a view revision of
// B holding the part W-2 (kg too) twice at find number 10 (alternative quantities 1 and 2); w.task is
// the packed line.
void with_packed_line(World& w) {
    // The types come first because the builds below depend on them: the Widget type names its
    // master form types, and the field f on the revision master is the one the master-form cases
    // read.
    VT_define_item_type("Widget", "Item", "WidgetRevision", "Widget Master", "WidgetRevision Master");
    VT_define_property("Widget Master", "JOLV_string_06", PRV_string, false);
    VT_define_property("WidgetRevision Master", "f", PRV_string, false);
    tag_t view_type = VT_define_view_type("view");
    VT_set_default_view_type(view_type);
    VT_item_t built = VT_build_item("Widget", "W-1", "Widget", "A,B");
    w.item = built.item;
    w.folder = built.revs[0];
    w.rev = built.revs[1];
    tag_t kg = VT_create_unit("kg");
    VT_set_unit_of_measure(w.item, kg);
    // Only B's master gets a value and only A gets a description. So "field" proves that a getter
    // reached the last revision B, and "first" that JOLV_PrevRevProp went from B back to A.
    VT_set_prop_string(built.rev_masters[1], "f", "field");
    VT_set_prop_string(w.folder, "object_desc", "first");
    VT_item_t part = VT_build_item("Widget", "W-2", "Part", "A");
    VT_set_unit_of_measure(part.item, kg);
    tag_t bvr = VT_create_bvr(VT_create_bom_view(w.item, view_type), w.rev, true);
    // The two occurrences differ in nothing but JOLV_ALTQUANT. Packed into one line they must
    // still yield both values, 1 + 2 = 3, which the first two cases expect as "3.000000" and 3.
    VT_set_occurrence_attribute(VT_add_occurrence(bvr, part.revs[0], "10", "1"), "JOLV_ALTQUANT", "1");
    VT_set_occurrence_attribute(VT_add_occurrence(bvr, part.revs[0], "10", "1"), "JOLV_ALTQUANT", "2");
    tag_t window = NULLTAG;
    // The line at index 0 is packed after both occurrences exist. This window stays open for the
    // run, since w.task belongs to it.
    w.task = VT_child_line(VT_open_window(w.rev, NULLTAG, &window), 0);
    ASB_line_pack(w.task);
}

using rtptest::run_getter;

class QuantityFormsSweep : public FailureSweep {};

// Each row pairs a setup with a run that returns 0 only for the right value. Where a reason is
// given, the last string names the calls it covers, here the close of the temporary window.
SWEEP_IN_PARTS(QuantityFormsSweep, Getters, 5, 1) {
    std::vector<SweepCase> table = {
        {"JOLV_RTP_jolv_resquant", with_packed_line,
         [](World& w) { return run_getter(JOLV_RTP_jolv_resquant, w.task, "q", "3.000000"); }, Rule::Fails,
         "the temporary window's close is not checked", 0,
         "ASB_close_window "},
        {"ProcessPackedLine", with_packed_line,
         [](World& w) {
             // Called without the getter, so the sum is compared as a number. An exact comparison
             // works because 1, 2 and 3 have exact double values. A nonzero status goes out before
             // the sum is looked at.
             double sum = 0;
             bool decimal = false;
             int status = jolv::rtp::ProcessPackedLine(w.task, "JOLV_ALTQUANT", &sum, &decimal);
             return status != 0 ? status : (sum == 3 ? 0 : -99);
         },
         Rule::Fails, "the temporary window's close is not checked", 0, "ASB_close_window "},
        {"JOLV_RTP_res_uom", with_packed_line,
         [](World& w) { return run_getter(JOLV_RTP_res_uom, w.rev, "u", "kg"); }, Rule::Fails},
        {"JOLV_RTP_res_uom_bomline", with_packed_line,
         [](World& w) { return run_getter(JOLV_RTP_res_uom_bomline, w.task, "u", "kg"); }, Rule::Fails},
        {"JOLV_AskStringByMasterForm", with_packed_line,
         [](World& w) { return run_getter(JOLV_AskStringByMasterForm, w.rev, "rp_mf_f", "field"); }, Rule::Fails},
        {"JOLV_AskStringByLastRevMasterForm", with_packed_line,
         [](World& w) { return run_getter(JOLV_AskStringByLastRevMasterForm, w.item, "rp_mf_f", "field"); },
         Rule::Fails},
        {"JOLV_BomLineToRevMasterForm",
         [](World& w) {
             // The packed-line setup already opened one window on B. This second one provides the
             // line that stands for the revision itself, whereas w.task is a line below it.
             with_packed_line(w);
             w.line = VT_open_window(w.rev, NULLTAG, nullptr);  // the caller's window, left open
         },
         [](World& w) { return run_getter(JOLV_BomLineToRevMasterForm, w.line, "rp_irm_f", "field"); }, Rule::Fails},
        {"JOLV_PrevRevProp", with_packed_line,
         [](World& w) { return run_getter(JOLV_PrevRevProp, w.rev, "prevref_object_desc", "first"); }, Rule::Fails},
    };
    sweep(table);
}

}  // namespace
