// The failure sweep of the date and column properties (the harness is tests/support/failure_sweep.hpp).
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rtp_mcad_date.h>
#include <jolv/jolv_rtp_mcoll.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>

#include <cstdarg>
#include <string>

#include "failure_sweep.hpp"
#include "getter_runs.hpp"
#include "jolv_rtp_mcad_date.hpp"
#include "jolv_rtp_mcoll.hpp"

namespace {

using namespace sweeptest;

// The Widget w.item with its revision w.rev; the date and the codes stand on the revision's master
// form (w.folder), where both properties are configured to read them; the dataset w.dataset holds the
// form as its reference "sheet", and w.task is the top line of a window on the revision.
void with_dated_widget(World& w) {
    const char* refs[] = {"sheet"};
    VT_define_dataset_type("Drawing", nullptr, 0, 1, refs);
    VT_define_item_type("Widget", "Item", "WidgetRevision", "Widget Master", "WidgetRevision Master");
    VT_define_property("WidgetRevision Master", "made_on", PRV_date, false);
    VT_define_property("WidgetRevision Master", "codes", PRV_string, false);
    VT_item_t built = VT_build_item("Widget", "W-1", "Widget", "A");
    w.item = built.item;
    w.rev = built.revs[0];
    w.folder = built.rev_masters[0];
    w.dataset = VT_create_workspace_object("Drawing", "drw");
    VT_add_dataset_ref(w.dataset, "sheet", 0, w.folder);
    tag_t window = NULLTAG;
    w.task = VT_open_window(w.rev, NULLTAG, &window);  // the top line
    VT_set_prop_date(built.rev_masters[0], "made_on", date_s{2015, 11, 31, 0, 0, 0});
    VT_set_prop_string(built.rev_masters[0], "codes", "a;b");
    const char* date[] = {"IRM", "made_on"};
    VT_set_preference("JOLV_RTP_CONF_d_WidgetRevision", 2, date);
    VT_set_preference("JOLV_RTP_CONF_d_Widget", 2, date);
    const char* codes[] = {"IRM", "codes", ";", "2"};
    VT_set_preference("JOLV_RTP_CONF_c_WidgetRevision", 4, codes);
    VT_set_preference("JOLV_RTP_CONF_c_Widget", 4, codes);
    const char* dataset[] = {"sheet", "made_on"};
    VT_set_preference("JOLV_RTP_CONF_d_Drawing", 2, dataset);
    VT_set_preference("JOLV_RTP_CONF_c_BOMLine", 4, codes);
    const char* settings[] = {"DateConversion_DateFormat=%Y-%m-%d"};
    VT_set_preference("JOLV_RunTimeProperties", 1, settings);
}

using rtptest::run_getter;

class DatesColumnsSweep : public FailureSweep {
protected:
    // The site settings are read again at every run, so each run meets their calls.
    void SetUp() override {
        FailureSweep::SetUp();
        JOLV_SetDisableLocPrefCache(true);
    }
    void TearDown() override {
        JOLV_SetDisableLocPrefCache(false);
        FailureSweep::TearDown();
    }
};

SWEEP_IN_PARTS(DatesColumnsSweep, DateGetters, 3, 1) {
    std::vector<SweepCase> table = {
        {"JOLV_RTP_mcad_date_revision", with_dated_widget,
         [](World& w) { return run_getter(JOLV_RTP_mcad_date_revision, w.rev, "d", "2015-12-31"); },
         Rule::Fails},
        {"JOLV_RTP_mcad_date_item", with_dated_widget,
         [](World& w) { return run_getter(JOLV_RTP_mcad_date_item, w.item, "d", "2015-12-31"); },
         Rule::Fails},
        {"JOLV_RTP_mcad_date_dataset", with_dated_widget,
         [](World& w) { return run_getter(JOLV_RTP_mcad_date_dataset, w.dataset, "d", "2015-12-31"); },
         Rule::Fails},
        {"jolv_get_ObjAttrValue", with_dated_widget,
         [](World& w) {
             char* value = nullptr;
             int status = jolv::rtp::jolv_get_ObjAttrValue(w.folder, "made_on", &value);
             bool right = value != nullptr;
             HPA_free(value);
             return status != 0 ? status : (right ? 0 : -99);
         },
         Rule::Fails},
    };
    sweep(table);
}

SWEEP_IN_PARTS(DatesColumnsSweep, ColumnGetters, 3, 1) {
    std::vector<SweepCase> table = {
        {"JOLV_RTP_mcoll_revision", with_dated_widget,
         [](World& w) { return run_getter(JOLV_RTP_mcoll_revision, w.rev, "c", "b"); }, Rule::Fails},
        {"JOLV_RTP_mcoll_item", with_dated_widget,
         [](World& w) { return run_getter(JOLV_RTP_mcoll_item, w.item, "c", "b"); }, Rule::Fails},
        {"JOLV_RTP_mcoll_bom", with_dated_widget,
         [](World& w) { return run_getter(JOLV_RTP_mcoll_bom, w.task, "c", "b"); }, Rule::Fails},
    };
    sweep(table);
}

}  // namespace
