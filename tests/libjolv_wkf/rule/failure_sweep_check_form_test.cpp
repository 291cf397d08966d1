// The failure sweep of the form and object field checks (the harness is tests/support/failure_sweep.hpp).
#include <jolv/jolv_rh_check_form.h>
#include <jolv/jolv_rh_run_action_handler.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_arg_list.hpp>
#include <velmora/testing_datasets.h>
#include <velmora/wkf.h>

#include <cstdio>
#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "jolv_check_form.hpp"

namespace {

using namespace sweeptest;

// The revision w.rev with an empty-described form related to it, as the target of a job (root task
// w.task), the field list of the alias A and an error file in w.dir.
void with_form_target(World& w) {
    with_login(w);
    const char* fields[] = {"drawing_no"};
    VT_define_form_type("CheckForm", 1, fields, nullptr);
    VT_define_type("ROMB_specification", "RombRelation", "RombRelation");
    VT_seed_text_dataset_type();
    tag_t form = VT_create_workspace_object("CheckForm", "f");
    // The empty description is what the entry object_desc below is to find. The form's drawing_no
    // is not set here either, so both listed fields are without a value.
    VT_set_prop_string(form, "object_desc", "");
    VT_relate(w.rev, form, "ROMB_specification");
    // An entry is the field name, and after a comma the message for an empty field. The first has
    // the message "Describe it", the second is a field name alone.
    const char* entries[] = {"object_desc,Describe it", "drawing_no"};
    // The A in the preference name is the alias that the form cases pass as szAlias and as
    // -alias=A. With another letter on one side the field list is not the one set here.
    VT_set_preference("JOLV_check_form_A_Item", 2, entries);
    // This entry leaves the message empty and has a pattern as its third part: a revision id 01
    // matches it, while B does not. It belongs to the alias O, used by the case that passes
    // -regex.
    const char* revisionEntry = "item_revision_id,,^[0-9]+$";
    VT_set_preference("JOLV_check_object_O", 1, &revisionEntry);
    VT_create_job("job", &w.task);
    VT_attach(w.task, w.rev, WKF_target_attachment);
    // The AddDatasetToJob case builds the same path again from w.dir, so the file name must be
    // changed in both places.
    std::string file = w.dir + "/errors.txt";
    if (FILE* f = std::fopen(file.c_str(), "w")) {
        std::fputs("Describe it\n", f);
        std::fclose(f);
    }
}

// No-go becomes 1 and any other decision 0, so in the rows that use it the expected number 1
// stands for no-go.
int decision_status(WKF_decision_t d) { return d == WKF_nogo ? 1 : 0; }

// The empty class gives the tests a suite name of their own, while the fixture stays that of
// FailureSweep.
class CheckFormSweep : public FailureSweep {};

SWEEP_IN_PARTS(CheckFormSweep, FieldChecks, 3, 1) {
    // The three rows under Rule::GoesOn share this reason. Their checks answer with a decision and
    // have no status to hand on, so a failed call may change the decision or leave it.
    const char* why =
        "a failed call skips the later calls of the target (fields then test empty, no error dataset) and a failed "
        "target listing keeps go, as the checks are specified: any decision";
    std::vector<SweepCase> table = {
        {"AddDatasetToJob", with_form_target,
         [](World& w) {
             tag_t job = NULLTAG;
             // The status is not looked at here, which is why WKF_ask_job stands in the last field
             // of this row. The job tag starts as NULLTAG, so the call below does not get an
             // uninitialised value.
             WKF_ask_job(w.task, &job);
             return AddDatasetToJob(job, (w.dir + "/errors.txt").c_str(), "4711/01");
         },
         Rule::Fails, "", 0, "WKF_ask_job "},
        {"GetAllNonOOTBAttributes", with_form_target,
         [](World& w) {
             int count = 0;
             char** names = nullptr;
             int status = GetAllNonOOTBAttributes(w.rev, &count, &names);
             // The caller owns the names as well as the array. Each name is freed before the array
             // that holds the pointers, and with count still 0 after a failure the loop does
             // nothing.
             for (int i = 0; i < count; ++i) HPA_free(names[i]);
             HPA_free(names);
             return status;
         },
         Rule::Fails,
         "the attribute listing of a class answers 0 whatever fails inside it (a shorter list), as the toolkit's is "
         "specified",
         0, "HPA_alloc#1 HPA_alloc#8 KDB_describe_class KDB_superclasses_of_class "},
        {"ProcessTargetObject", with_form_target,
         [](World& w) {
             // The arguments are filled by hand with the type and alias that the
             // JOLV_RH_check_form row passes as text, so the check of one target is run here
             // without the reading of arguments.
             CheckFieldsArguments args;
             args.szObjToCheckType = "CheckForm";
             args.szAlias = "A";
             args.lAliasGiven = true;
             args.szTmpDir = w.dir;
             tag_t job = NULLTAG;
             WKF_ask_job(w.task, &job);
             bool failure = false;
             return decision_status(ProcessTargetObject(w.rev, args, false, job, true, &failure));
         },
         Rule::GoesOn, why, 1},
        {"JOLV_RH_check_form", with_form_target,
         [](World& w) {
             vtest::ArgList list({"-obj_type=CheckForm", "-alias=A"});
             return decision_status(JOLV_RH_check_form({w.task, list.get()}));
         },
         Rule::GoesOn, why, 1},
        {"JOLV_RH_check_object (error stack)", with_form_target,
         [](World& w) {
             // The type checked here is that of the target itself, the revision, and not of the
             // form related to it. The alias O leads to JOLV_check_object_O, the entry with the
             // pattern.
             vtest::ArgList list({"-obj_type=ItemRevision", "-alias=O", "-output=error", "-regex"});
             return decision_status(JOLV_RH_check_object({w.task, list.get()}));
         },
         Rule::GoesOn, why, 1},
        {"JOLV_RH_runActionHandler", with_form_target,
         [](World& w) {
             vtest::ArgList list({"-handler_fct=JOLV_RH_check_form_missing", "-handler_module=libjolv_wkf"});
             // The 4 is again the proposed action and not a count, as the list has two arguments.
             // The row expects 1, so no-go is the answer of this call even when no toolkit call
             // fails.
             return decision_status(JOLV_RH_runActionHandler({w.task, 4, list.get(), 0}));
         },
         Rule::Fails, "", 1},
    };
    sweep(table);
}

}  // namespace
