// The failure sweep of the client calls that hand work on: dispatcher requests, pack and resequence, job
// items (the harness is in failure_sweep.hpp).
#include <jolv/jolv_se.h>

#include <velmora/prv.h>
#include <velmora/testing_session.h>
#include <velmora/testing_structure.h>

#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "service_fixture.hpp"

namespace {

using namespace sweeptest;
using jolvtest::tags_arg;
using jolvtest::text_arg;

// anna logged in; w.rev A/1/B is related to two folders by ROMB_specification.
void with_related_folders(World& w) {
    with_login(w);
    for (const char* name : {"s1", "s2"})
        VT_relate(w.rev, VT_create_workspace_object("Folder", name), "ROMB_specification");
}

// TOP/A with a writable view revision holding P1 "10" and P2 "30"; w.folder is its top line in an open window.
void with_window(World& w) {
    with_login(w);
    tag_t view = VT_define_view_type("view");
    VT_set_default_view_type(view);
    VT_item_t top = VT_build_item("Item", "TOP", "TOP", "A");
    tag_t bvr = VT_create_bvr(VT_create_bom_view(top.item, view), top.revs[0], true);
    VT_grant_privilege(bvr, VT_add_group("dba"), "WRITE");
    VT_add_occurrence(bvr, VT_build_item("Item", "P1", "P1", "A").revs[0], "10", "");
    VT_add_occurrence(bvr, VT_build_item("Item", "P2", "P2", "A").revs[0], "30", "");
    w.folder = VT_open_window(top.revs[0], 0, nullptr);
}

// anna logged in; the job-item type with its master form and the relation type.
void with_job_item_type(World& w) {
    with_login(w);
    const char* fields[] = {"quav_m_job_s_01", "quav_m_job_s_02", "quav_m_job_s_03", "quav_m_job_s_04",
                            "quav_m_job_s_05", "quav_m_job_s_06", "quav_m_job_s_07", "quav_m_job_s_08",
                            "quav_m_job_s_09", "quav_m_job_l_01", "quav_m_job_l_02", "quav_m_job_i_01"};
    int types[12];
    for (int i = 0; i < 12; ++i) types[i] = i < 9 ? PRV_string : i < 11 ? PRV_logical : PRV_int;
    VT_define_item_type("QUAVJob", nullptr, "QUAVJob Revision", "QUAVJob Master", "QUAVJob Revision Master");
    VT_define_form_type("QUAVJob Master", 12, fields, types);
    VT_define_type("ROMB_specification", "RombRelation", "RombRelation");
}

std::vector<SweepCase> cases() {
    return {
        {"JOLV_SrvCallDispatcherFromVantix", with_related_folders,
         [](World& w) {
             return jolvtest::call_service_function(
                        JOLV_SrvCallDispatcherFromVantix, UAX_INT_TYPE,
                        {text_arg("DEMO"), text_arg("pdfconvert"), text_arg("convert"), text_arg("5"), text_arg("high"),
                         text_arg("12-Mar-2014 15:30:00"), text_arg("13-Mar-2014 10:00:00"),
                         text_arg("PRIM2SEC:ROMB_specification"), text_arg("a|b"), tags_arg({w.rev, w.rev})})
                 .status;
         },
         Rule::Fails},
        {"JOLV_ZTR_PackAndResequenceBom", with_window,
         [](World& w) {
             return jolvtest::call_service_function(JOLV_ZTR_PackAndResequenceBom, UAX_TAG_TYPE,
                                                    {jolvtest::tag_arg(w.folder), tags_arg({w.folder}),
                                                     jolvtest::int_arg(1), jolvtest::int_arg(1)})
                 .status;
         },
         Rule::GoesOn,
         "a failed argument read returns its status; what fails inside the operation is its own to report, and "
         "the service answers 0 once it ran"},
        {"JOLV_SrvCallCRIFromVantix", with_job_item_type,
         [](World& w) {
             return jolvtest::call_service_function(
                        JOLV_SrvCallCRIFromVantix, UAX_INT_TYPE,
                        {text_arg("A;B"), text_arg("Q"), text_arg("JT"), text_arg("S"), text_arg("opts"),
                         text_arg("true"), text_arg("rel"), tags_arg({w.rev})})
                 .status;
         },
         Rule::Fails, "the job item's closing refresh of its revision only gives its lock up", 0, "PRV_refresh#6 "},
    };
}

TEST_F(FailureSweep, ClientCallsFailingInTurn) { sweep(cases()); }

}  // namespace
