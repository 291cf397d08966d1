// The failure sweep of the client calls that hand work on: dispatcher requests, pack and resequence, job
// items, job files (the harness is in failure_sweep.hpp).
#include <jolv/jolv_se.h>

#include <velmora/prv.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_session.h>
#include <velmora/testing_structure.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "jolv_crj_guards.hpp"
#include "service_fixture.hpp"

namespace {

using namespace sweeptest;
using jolvtest::tags_arg;
using jolvtest::text_arg;

// anna logged in; w.rev A/1/B is related to two folders by ROMB_specification.
void with_related_folders(World& w) {
    // The two folders hang on w.rev by the same relation type that the dispatcher row names in
    // "PRIM2SEC:ROMB_specification"; a change of the type here has to be made there too.
    with_login(w);
    for (const char* name : {"s1", "s2"})
        VT_relate(w.rev, VT_create_workspace_object("Folder", name), "ROMB_specification");
}

// TOP/A with a writable view revision holding P1 "10" and P2 "30"; w.folder is its top line in an open window.
void with_window(World& w) {
    with_login(w);
    // The view type has to exist before the BOM view is created from it, the BOM view before its
    // revision, and the occurrences before the window that shows them is opened.
    tag_t view = VT_define_view_type("view");
    VT_set_default_view_type(view);
    VT_item_t top = VT_build_item("Item", "TOP", "TOP", "A");
    tag_t bvr = VT_create_bvr(VT_create_bom_view(top.item, view), top.revs[0], true);
    // The privilege goes to the group dba, not to a user, and VT_add_group is called here for the
    // group's tag.
    VT_grant_privilege(bvr, VT_add_group("dba"), "WRITE");
    // The two lines are numbered 10 and 30, so the numbering has a gap when the pack and
    // resequence row runs.
    VT_add_occurrence(bvr, VT_build_item("Item", "P1", "P1", "A").revs[0], "10", "");
    VT_add_occurrence(bvr, VT_build_item("Item", "P2", "P2", "A").revs[0], "30", "");
    // The World field is only a holder here: it carries the tag of a BOM line, which the row
    // passes both as the single line and as the one entry of the list.
    w.folder = VT_open_window(top.revs[0], 0, nullptr);
}

// anna logged in; the job-item type with its master form and the relation type.
void with_job_item_type(World& w) {
    with_login(w);
    // The order of the names decides their types in the loop below: nine "s" fields first, then
    // two "l" fields, then one "i" field. A name put in elsewhere shifts the types of the ones
    // after it.
    const char* fields[] = {"quav_m_job_s_01", "quav_m_job_s_02", "quav_m_job_s_03", "quav_m_job_s_04",
                            "quav_m_job_s_05", "quav_m_job_s_06", "quav_m_job_s_07", "quav_m_job_s_08",
                            "quav_m_job_s_09", "quav_m_job_l_01", "quav_m_job_l_02", "quav_m_job_i_01"};
    int types[12];
    // Index 0 to 8 gives a string, 9 and 10 a logical, 11 an integer; quav_m_job_l_01, for
    // example, is at index 9 and becomes PRV_logical. The bounds 9, 11 and 12 have to follow the
    // array above.
    for (int i = 0; i < 12; ++i) types[i] = i < 9 ? PRV_string : i < 11 ? PRV_logical : PRV_int;
    VT_define_item_type("QUAVJob", nullptr, "QUAVJob Revision", "QUAVJob Master", "QUAVJob Revision Master");
    // The form type has the name given as the item's master form in the line above, which is how
    // the fields come to belong to the job item's master.
    VT_define_form_type("QUAVJob Master", 12, fields, types);
    VT_define_type("ROMB_specification", "RombRelation", "RombRelation");
}

// anna logged in; w.rev A/1/B holds the NQPART dataset "d1" by ROMB_specification; w.dir is a destination
// of its own for every run, the one root of JOLV_CRJ_DESTINATION_ROOTS; the recording program is listed.
void with_job_file_settings(World& w) {
    // The counter lives as long as the process and is raised before use, so without VL_TMP_DIR the
    // first run writes to /tmp/crj_call_sweep/1 and the second to /tmp/crj_call_sweep/2, and no
    // run meets job files left by the one before it.
    static int run = 0;
    with_login(w);
    const char* tmp = std::getenv("VL_TMP_DIR");
    const std::string root = std::string(tmp ? tmp : "/tmp") + "/crj_call_sweep";
    // The root comes first because mkdir makes one level only. From the second run on it exists
    // already and this call fails, which changes nothing; its result is not looked at.
    mkdir(root.c_str(), 0777);
    w.dir = root + "/" + std::to_string(++run);
    mkdir(w.dir.c_str(), 0777);
    // The preference lists the common root, not the run's own directory, so w.dir passes the
    // destination check as something below a root.
    const char* roots[] = {root.c_str()};
    VT_set_preference("JOLV_CRJ_DESTINATION_ROOTS", 1, roots);
    // The job-file row passes this same macro as its program, and the program_listed row asks for
    // it; both depend on this entry.
    const char* programs[] = {JOLV_ARGV_RECORDER};
    VT_set_preference("JOLV_CRJ_PROGRAMS", 1, programs);
    VT_define_dataset_type("NQPART", nullptr, 0, 0, nullptr);
    VT_relate(w.rev, VT_create_workspace_object("NQPART", "d1"), "ROMB_specification");
}

// This is the reason in words; the constant below lists the calls it speaks of. The two have to be
// changed together.
const char kWriterGoesOn[] =
    "the id strings are asked for the log only; the writer splits the type list without looking at the "
    "splitter's status (its allocations), leaves a header value empty when the user, person, mail or city query fails, "
    "and a name or a file name's id part empty when its query fails (the BOM view lines' status is not used)";
// A "#n" picks the nth call of that function within a run. The numbers depend on the order of
// calls: one more HPA_alloc ahead of the type-list splitter would move its allocations from 29-32
// to 30-33, and the list would then excuse the wrong calls.
const char kWriterCarriesOn[] =
    "ELM_ask_id_string HPA_alloc#29 HPA_alloc#30 HPA_alloc#31 HPA_alloc#32 KDB_get_user "
    "URG_ask_user_identifier URG_ask_user_person ELM_ask_name ART_ask_item_of_rev#2 ART_ask_id#2 ART_ask_rev_id#2 "
    "ART_ask_item_of_rev#4 ART_ask_id#4 ART_ask_rev_id#4 ART_rev_list_bom_view_revs ";

// A row gives its name, the set-up, the call, the rule for a failing call, the reason for
// exceptions, the status of a run without a failure (0 if left out) and the calls whose failure
// may go unreported.
std::vector<SweepCase> cases() {
    return {
        {"JOLV_SrvCallDispatcherFromVantix", with_related_folders,
         [](World& w) {
             // The same revision is passed twice, so the request is built from a list with a
             // duplicate.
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
             // The exception of this row is the sixth PRV_refresh alone; the earlier ones still
             // have to pass their failure on. A refresh added before it changes that number.
             return jolvtest::call_service_function(
                        JOLV_SrvCallCRIFromVantix, UAX_INT_TYPE,
                        {text_arg("A;B"), text_arg("Q"), text_arg("JT"), text_arg("S"), text_arg("opts"),
                         text_arg("true"), text_arg("rel"), tags_arg({w.rev})})
                 .status;
         },
         Rule::Fails, "the job item's closing refresh of its revision only gives its lock up", 0, "PRV_refresh#6 "},
        {"JOLV_SrvCallCRJFromVantix", with_job_file_settings,
         [](World& w) {
             // The destination lies below the configured root and the program is the listed one,
             // so the run gets past both checks and reaches the writer, whose calls are what this
             // row is about. It takes an item and a revision as targets.
             return jolvtest::call_service_function(
                        JOLV_SrvCallCRJFromVantix, UAX_INT_TYPE,
                        {text_arg("NQPART"), text_arg(""), text_arg(w.dir), text_arg("JT"), text_arg("ST"),
                         text_arg("o"), text_arg("false"), text_arg("ROMB_specification;ROMB_reference"),
                         text_arg(JOLV_ARGV_RECORDER), tags_arg({w.item, w.rev})})
                 .status;
         },
         Rule::Fails, kWriterGoesOn, 0, kWriterCarriesOn},
        {"JOLV_SrvCallCRJFromVantix (no destination: the default root, outside the roots)", with_job_file_settings,
         [](World&) {
             // The third argument, the destination, is empty. The run without a failure therefore
             // already ends in 919998, which the row gives as its expected status; the object list
             // can stay empty.
             return jolvtest::call_service_function(
                        JOLV_SrvCallCRJFromVantix, UAX_INT_TYPE,
                        {text_arg("NQPART"), text_arg(""), text_arg(""), text_arg("JT"), text_arg("ST"), text_arg("o"),
                         text_arg("false"), text_arg("ROMB_specification"), text_arg(""), tags_arg({})})
                 .status;
         },
         Rule::Fails, "", 919998},
        {"jolv_se::crj::configured_roots", with_job_file_settings,
         [](World& w) {
             std::vector<std::string> roots;
             int status = jolv_se::crj::configured_roots(&roots);
             bool allowed = false;
             std::string checked;
             // The roots are only filled when the read succeeded, so the check is left out after a
             // failure and the read's own status is answered.
             if (status == 0) jolv_se::crj::destination_within(w.dir, roots, &allowed, &checked);
             // A status of 0 with w.dir not allowed turns into 1, so roots that were lost without
             // an error do not look like success.
             return status != 0 ? status : allowed ? 0 : 1;
         },
         Rule::Fails},
        {"jolv_se::crj::program_listed", with_job_file_settings,
         [](World&) {
             bool listed = false;
             int status = jolv_se::crj::program_listed(JOLV_ARGV_RECORDER, &listed);
             // As with the roots, a program reported as not listed under status 0 is answered as 1
             // and not as success.
             return status != 0 ? status : listed ? 0 : 1;
         },
         Rule::Fails},
    };
}

SWEEP_IN_PARTS(FailureSweep, ClientCallsFailingInTurn, 5, 2) { sweep(cases()); }

}  // namespace
