// The failure sweep of the multi-check (the harness is tests/support/failure_sweep.hpp).
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rh_multi_check.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_arg_list.hpp>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

#include <vector>

#include "failure_sweep.hpp"
#include "jolv_multi_check.hpp"

namespace {

using namespace sweeptest;

// A job (root task w.task) with the condition task "Check" and one failing dummy check for REL.
void with_multi_check(World& w) {
    with_login(w);
    VT_create_job("job", &w.task);
    tag_t check = VT_create_sub_task(w.task, "Check");
    VT_set_task_type(check, eWKFConditionTask);
    // The entry has three parts split by semicolons, the first two being the handler function and
    // its module. The function name must be the same here, in the configuration row and in the
    // name of the argument preference.
    const char* fcts[] = {"JOLV_RH_DummyTest;libjolv_wkf;Dummy"};
    VT_set_preference("JOLV_RH_MULTI_FCTS", 1, fcts);
    // The row starts with the configuration that -config=REL selects, then names the check, the
    // condition task and its two results. The task name must be that of the sub-task created
    // above.
    const char* rows[] = {"REL;JOLV_RH_DummyTest;;Check;OK;NOK"};
    VT_set_preference("JOLV_RH_MULTI_CHECK_CONFIGS", 1, rows);
    const char* args[] = {"-error_text=Missing"};
    // The preference name is put together from the configuration REL and the function name. Its
    // one entry is the argument the dummy check gets, an error text, which makes it fail.
    VT_set_preference("JOLV_RH_MULTI-REL-JOLV_RH_DummyTest", 1, args);
    JOLV_SetDisableLocPrefCache(true);
}

// The number at the end of the handler rows is to be read through this: 0 for go, 1 for no-go.
int decision_status(WKF_decision_t d) { return d == WKF_nogo ? 1 : 0; }

class MultiCheckSweep : public FailureSweep {};

TEST_F(MultiCheckSweep, MultiCheck) {
    const char* why = "a failed step is logged and the walk goes on; the summary is still stored: any decision";
    std::vector<SweepCase> table = {
        {"JOLV_RH_MultiCheck", with_multi_check,
         [](World& w) {
             vtest::ArgList list({"-config=REL"});
             // The row expects 0, so the multi-check answers go although its one check fails. The
             // dummy check called directly with an error text in the next row is expected to
             // answer no-go, 1.
             return decision_status(JOLV_RH_MultiCheck({w.task, list.get()}));
         },
         Rule::GoesOn, why, 0},
        {"JOLV_RH_DummyTest", with_multi_check,
         [](World& w) {
             vtest::ArgList list({"-error_text=x", "-info_text=y"});
             return decision_status(JOLV_RH_DummyTest({w.task, list.get()}));
         },
         Rule::GoesOn, "the messages stored are what it reports; any decision", 1},
        {"SetDecisionAsConditionResult", with_multi_check,
         [](World& w) {
             tag_t job = NULLTAG;
             // The status is not looked at, so WKF_ask_job is listed in the last field of the row.
             // The result of the case is that of SetDecisionAsConditionResult alone.
             WKF_ask_job(w.task, &job);
             WKF_decision_t d = WKF_nogo;
             return SetDecisionAsConditionResult(job, "Check", "OK", "NOK", &d);
         },
         Rule::Fails, "", 0, "WKF_ask_job "},
        {"CopyErrorsIntoList", with_multi_check,
         [](World&) {
             // One message is put on the error stack first, so that there is a line to copy.
             DGN_store_error_s1(DGN_severity_error, 5, "x");
             StringList list;
             int status = CopyErrorsIntoList(&list, 0);
             // The texts are freed one by one before the array, which holds the pointers to them.
             // The loop runs to list.count, so lines that were left out need no care here.
             for (int i = 0; i < list.count; ++i) HPA_free(list.texts[i]);
             HPA_free(list.texts);
             return status;
         },
         Rule::GoesOn, "a line that cannot be copied is left out", 0},
    };
    sweep(table);
}

}  // namespace
