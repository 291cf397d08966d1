// The failure sweep of the job files: the handler and the writer in its long and short form (the
// harness is in failure_sweep.hpp).
#include <jolv/jolv_ah_job_file.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_session.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <string>

#include "arg_list.hpp"
#include "failure_sweep.hpp"
#include "jolv_job_files.hpp"

namespace {

using namespace sweeptest;

// A job (root task w.task) whose target revision holds an NQPART dataset by ROMB_specification, the
// dataset a target too; a fresh destination folder.
void with_job_files(World& w) {
    // with_login has to run first, because the relation and the attachments below use w.rev, which
    // nothing in this function sets.
    with_login(w);
    VT_set_person("anna", "Anna A", 0, nullptr);
    VT_define_dataset_type("NQPART", nullptr, 0, 0, nullptr);
    VT_define_type("ROMB_specification", "Relation", "Relation");
    w.dataset = VT_create_workspace_object("NQPART", "drawing");
    // The dataset hangs under the revision by this relation and is also attached to the job as a
    // target of its own, so the long form's type list "ItemRevision;NQPART" has a target for each
    // of its two names.
    VT_relate(w.rev, w.dataset, "ROMB_specification");
    VT_create_job("job", &w.task);
    VT_attach(w.task, w.rev, WKF_target_attachment);
    VT_attach(w.task, w.dataset, WKF_target_attachment);
    w.folder = NULLTAG;
    mkdir((w.dir + "/jobs").c_str(), 0700);
}

const char kBomAndNamesCarryOn[] =
    "the BOM lines never fail a run (a failing call leaves them out); a job file's name is built with an empty "
    "item part when the item's ids cannot be read (the file name builder's rule)";
// Blanks separate the names, and the last one has a blank too. A number after # picks out one call
// of that function, so an extra item lookup earlier in the run would shift #2 and #3.
// ART_ask_item_of_rev#1 is left out on purpose of the list: the reason above does not cover it.
const char kNameCalls[] = "ART_rev_list_bom_view_revs ART_ask_item_of_rev#2 ART_ask_item_of_rev#3 ART_ask_id ART_ask_rev_id ";

std::vector<SweepCase> cases() {
    return {
        {"JOLV_AH_createJobFile (long form, item and attachment jobs)", with_job_files,
         [](World& w) {
             // The string needs a name of its own, since the argument list gets only its character
             // pointer and the handler reads it later.
             const std::string dest = "-win_destination_path=" + w.dir + "/jobs";
             jolvtest::ArgList list({"-typ=ItemRevision;NQPART", "-all_types=true", "-additional_info=yes",
                                     "-user=JOBOWNER", "-state=true", dest.c_str()});
             return JOLV_AH_createJobFile({w.task, 4, list.get()});
         },
         Rule::Fails, kBomAndNamesCarryOn, 0, kNameCalls},
        {"JOLV_createJobFileExt (short form)", with_job_files,
         [](World& w) {
             JobFileRequest request;
             request.destination = w.dir + "/jobs";
             request.types = {"ItemRevision"};
             request.relation_types = {NULLTAG};
             request.user_choice = "currentUserName";
             request.long_form = false;
             // The revision is passed directly and matches the single entry in types; the dataset
             // that the setup attached is not among these targets.
             request.targets = {w.rev};
             std::string folder;
             return JOLV_createJobFileExt(request, &folder);
         },
         Rule::Fails, kBomAndNamesCarryOn, 0, kNameCalls},
    };
}

SWEEP_IN_PARTS(FailureSweep, JobFileCallsFailingInTurn, 2, 1) { sweep(cases()); }

}  // namespace
