// The failure sweep of the workflow start after revision operations (the harness is in failure_sweep.hpp):
// every failing call is the action's answer. The rows are read at every call here (the cache is disabled).
#include <jolv/jolv_profile.h>
#include <jolv/jolv_ue_actions.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_workflow.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "failure_sweep.hpp"
#include "workflow_start.hpp"

namespace {

using namespace sweeptest;

// The revision of item A/1, logged in, with the row that starts Change for it.
void with_workflow_row(World& w) {
    with_login(w);
    JOLV_SetDisableLocPrefCache(true);
    VT_define_process_template("Change", nullptr);
    const char* rows[] = {"Folder;Other", "ItemRevision;Change"};
    VT_set_preference("JOLV_WORKFLOWS_BY_TYPE", 2, rows);
}

// The job refresh (toolkit) refreshes an attachment it cannot load instead; the new job's lock is given back
// quietly when the start ends (its first and only PRV_refresh here).
constexpr const char* kRefreshGoesOn =
    "the job refresh refreshes a target it cannot load instead; the new job's lock is given back quietly";

class WorkflowStartSweep : public FailureSweep {};

SWEEP_IN_PARTS(WorkflowStartSweep, ActionsAndWorker, 5, 1) {
    std::vector<SweepCase> table = {
        {"GetWorkflowBasedOnType", with_workflow_row,
         [](World& w) {
             char* workflow = nullptr;
             int rc = GetWorkflowBasedOnType(w.rev, &workflow, "Revise");
             bool right = workflow && std::string(workflow) == "Change";
             HPA_free(workflow);
             return rc != 0 ? rc : (right ? 0 : -99);
         },
         Rule::Fails},
        {"StartWorkflowForRevision", with_workflow_row,
         [](World& w) { return StartWorkflowForRevision(w.rev, "New"); }, Rule::Fails, kRefreshGoesOn, 0, "PRV_load PRV_refresh#1 "},
        {"JOLV_UE_PostCopyRev", with_workflow_row,
         [](World& w) { return call_method_action(JOLV_UE_PostCopyRev, 3, w.rev, "B", &w.rev); }, Rule::Fails,
         kRefreshGoesOn, 0,
         "PRV_load PRV_refresh#1 "},
        {"JOLV_UE_PostCreateFromRev", with_workflow_row,
         [](World& w) { return call_method_action(JOLV_UE_PostCreateFromRev, 6, w.rev, "N", "A", "n", "d", &w.rev); },
         Rule::Fails, kRefreshGoesOn, 0, "PRV_load PRV_refresh#1 "},
        {"JOLV_UE_PostCreateRev", with_workflow_row,
         [](World& w) { return call_method_action(JOLV_UE_PostCreateRev, 2, w.rev, 1); }, Rule::Fails,
         kRefreshGoesOn, 0,
         "PRV_load PRV_refresh#1 "},
        {"JOLV_UE_PostDeepCopy", with_workflow_row,
         [](World& w) { return call_method_action(JOLV_UE_PostDeepCopy, 1, w.rev); }, Rule::Fails, kRefreshGoesOn, 0,
         "PRV_load PRV_refresh#1 "},
    };
    sweep(table);
    JOLV_SetDisableLocPrefCache(false);
}

}  // namespace
