// The failure sweep of the XML export: the handler with single exports and with the BOM view export, and
// the BOM view export alone (the harness is in failure_sweep.hpp).
#include <jolv/jolv_ah_xml_export.h>

#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <string>

#include "arg_list.hpp"
#include "failure_sweep.hpp"
#include "jolv_fct_export_view.hpp"
#include "jolv_xml_export.hpp"

namespace {

using namespace sweeptest;

void no_pause(int) {}

// A transfer mode, a rule, a view revision under the revision and a job whose root task (w.task) holds
// the item and the revision as targets.
void with_export(World& w) {
    with_login(w);
    VT_create_workspace_object("TransferMode", "ExportMode");
    VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
    VT_create_bvr(VT_create_bom_view(w.item, VT_define_view_type("view")), w.rev, true);
    VT_create_job("job", &w.task);
    VT_attach(w.task, w.rev, WKF_target_attachment);
    VT_attach(w.task, w.item, WKF_target_attachment);
    jolv::xml_export::set_pause(no_pause);
}

int run_handler(World& w, const char* extra) {
    const std::string path = "-path=" + w.dir;
    jolvtest::ArgList list({"-context=ExportMode", "-obj_type=WorkspaceObject", "-postfix=_$DATE", path.c_str(),
                            extra});
    return JOLV_AH_xml_export({w.task, 4, list.get()});
}

const char kSessionReleased[] =
    "a session is released quietly where the export has failed already, and the error stack is cleared after a "
    "successful export without a check";

const char kViewReleased[] = "the BOM view export closes its window and deletes its session quietly on every path";
const char kViewGiveBacks[] = "ASB_close_window XCH_delete_session ";

std::vector<SweepCase> cases() {
    return {
        {"JOLV_AH_xml_export (single exports)", with_export, [](World& w) { return run_handler(w, "-prefix=S"); },
         Rule::Fails, kSessionReleased, 0, "DGN_clear_errors XCH_delete_session#2 "},
        {"JOLV_AH_xml_export (BOM view export)", with_export,
         [](World& w) { return run_handler(w, "-rev_rule=Latest Working"); }, Rule::Fails, kViewReleased, 0,
         kViewGiveBacks},
        {"JOLV_AH_xml_export (an export that cannot write its file)", with_export,
         [](World& w) {
             VT_fail_call("XCH_session_export_objects", 1, 47004);
             return run_handler(w, "-prefix=W");
         },
         Rule::Fails, kSessionReleased, 47004},
        {"JOLV_FCT_ExportView", with_export,
         [](World& w) {
             const std::string file = w.dir + "/view.xml";
             return JOLV_FCT_ExportView("A/1", "B", "exportmode", "Latest Working", "view", file.c_str());
         },
         Rule::Fails, kViewReleased, 0, kViewGiveBacks},
    };
}

SWEEP_IN_PARTS(FailureSweep, XmlExportCallsFailingInTurn, 3, 2) { sweep(cases()); }

}  // namespace
