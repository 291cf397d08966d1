// The failure sweep of the status manager and the form-value unit (the harness is in failure_sweep.hpp).
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_services.h>
#include <velmora/wkf.h>

#include <jolv/jolv_fct_copyrev.h>
#include <jolv/jolv_se.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "jolv_statmgr.hpp"

namespace {

using namespace sweeptest;
using namespace jolv::statmgr;

// The ini file of every row: checks, a master form, a dataset to delete, a status and a workflow.
const char kRules[] =
    "[SelectELO]\nItemRevision=1\n[Release_ItemRevision]\nPrevReleaseStatus=none\nCheckNeedFields=f1\nSetAttributes=MasterForm\n"
    "DeleteDatasets=ROMB_specification.*\nSetReleaseState=Released\nStartJob=Flow\n"
    "ChangeNoRek=Rel.ROMB_reference.*\n"
    "[Release_ItemRevision_MasterForm]\nSetDefault=f1=x\nSetActUserIdOnEmpty=f2\nSetActRevId=f2\n"
    "[Status_ItemRevision]\nSetReleaseState=Released\n"
    // Rules that lead back: the dataset is reached under two relations, each section starting a workflow.
    "[Loop_ItemRevision]\nChangeNoRek=Rel.ROMB_reference.*;Rel.ROMB_based_on.*\nChangeBack=ItemOfRev\n"
    "StartJob=Flow\n[Loop_ROMB_reference.*]\nStartJob=Flow\n[Loop_ROMB_based_on.*]\nStartJob=Flow\n"
    "[Loop_Item]\nStartJob=Flow\n";

// A revision with a filled master form, a dataset under ROMB_specification, a folder under
// ROMB_reference, a workflow template and a logged-in user who may change everything.
void with_release_rules(World& w) {
    VT_add_group("dba");
    tag_t user = VT_add_user("anna", "Anna", "pw", false, "dba");
    VT_login("anna", nullptr);
    for (const char* field : {"f1", "f2"}) VT_define_property("ItemRevision Master", field, PRV_string, false);
    VT_item_t built = VT_build_item("Item", "S-1", "Part", "A");
    w.item = built.item;
    w.rev = built.revs[0];
    w.folder = built.rev_masters[0];
    VT_set_prop_string(w.folder, "f1", "filled");
    w.dataset = VT_create_workspace_object("Text", "spec");
    VT_relate(w.rev, w.dataset, "ROMB_specification");
    tag_t reference = VT_create_workspace_object("Folder", "ref");
    VT_relate(w.rev, reference, "ROMB_reference");
    VT_define_process_template("Flow", nullptr);
    for (tag_t t : {w.item, w.rev, w.folder, w.dataset, reference}) {
        VT_grant_privilege(t, user, "CHANGE");
        VT_grant_privilege(t, user, "WRITE");
    }
}

// The same world with the dataset under ROMB_reference and ROMB_based_on too: the rules of process Loop
// reach it twice, and the platform refuses its second workflow (a target of a running process).
void with_rules_that_lead_back(World& w) {
    with_release_rules(w);
    VT_relate(w.rev, w.dataset, "ROMB_reference");
    VT_relate(w.rev, w.dataset, "ROMB_based_on");
}

constexpr int kInjected = 919999;  // the status the sweep fails a call with

// The first of the injected failure and the refusal on the error stack: what the run answers.
int first_failure() {
    for (int i = 0; i < VT_error_count(); ++i)
        if (VT_error_code(i) == kInjected || VT_error_code(i) == WKF_ERR_ALREADY_IN_PROCESS) return VT_error_code(i);
    return 0;
}

// After a run of process Loop: no object carries two workflows; a failing call of one workflow's start
// costs that workflow at most, the dataset's (first), the revision's and the item's are started all the
// same; a run that answers the failure or the refusal answers the first of them, unless the call that
// failed is one it carries on under (named as in the row's carries_on).
std::function<void(World&, int, const std::string&)> every_workflow_it_can_start(const char* carries_on) {
    return [carries_on](World& w, int status, const std::string& where) {
        int started = 0;
        for (tag_t target : {w.dataset, w.rev, w.item}) {
            const tag_t* stages = nullptr;
            const int n = VT_get_prop_tags(target, "process_stage_list", &stages);
            EXPECT_LE(n, 1) << where << ": two workflows on " << target;
            started += n;
        }
        const FailedCall failure{VT_nth_call_failed() ? VT_nth_call_failed() : "", VT_nth_call_failed_occurrence()};
        const std::string& failed = failure.function;
        if (failed.empty() || failed == "STU_refresh_job") {
            EXPECT_EQ(started, 3) << where;
        } else if (failed == "WKF_find_process_template" || failed == "WKF_create_process") {
            EXPECT_GE(started, 2) << where;
        }
        const bool passedOn = status == kInjected || status == WKF_ERR_ALREADY_IN_PROCESS;  // not a check's code
        SweepCase rule{"", nullptr, nullptr, Rule::Fails};
        rule.carries_on = carries_on;
        if (passedOn && !carries_on_under(rule, failure)) {
            EXPECT_EQ(status, first_failure()) << where;
        }
    };
}

int process(World& w, int pass, const char* processName = "Release") {
    CJOLV_StatusManager m(processName);
    m.m_bActive = 1;
    return m.Process("ItemRevision", w.rev, JOLV_STATMGR_CHANGEALL, pass, "");
}

const char kOwnActions[] =
    "the statuses of the form filling and the dataset deletion are not passed on (they are logged)";

const char kClassLookUp[] = "the class look-up of the form filling is not passed on";
const char kClassLookUpCalls[] = "KDB_class_of_instance KDB_name_of_class ";

const char kStatusOnlyCarriesOn[] =
    "the class look-up of the form filling is not passed on; the manager's end asks whether anything references "
    "its status after the run has answered";

std::vector<SweepCase> cases() {
    return {
        {"CJOLV_StatusManager::Process (test pass)", with_release_rules,
         [](World& w) { return process(w, kPassTest); }, Rule::Fails},
        {"CJOLV_StatusManager::Process (attribute pass)", with_release_rules,
         [](World& w) { return process(w, kPassAttribute); }, Rule::GoesOn, kOwnActions},
        {"CJOLV_StatusManager::Process (action pass)", with_release_rules,
         [](World& w) { return process(w, kPassAction); }, Rule::Fails},
        {"CJOLV_StatusManager::Process (attribute pass, release status only)", with_release_rules,
         [](World& w) { return process(w, kPassAttribute, "Status"); }, Rule::Fails,
         kStatusOnlyCarriesOn, 0, "KDB_class_of_instance KDB_name_of_class KDB_referencers_of_instance ",
         carries_whole_status(&World::rev, "Released")},
        {"JOLV_StatusManager_ManageStatus (release status only)", with_release_rules,
         [](World& w) { return JOLV_StatusManager_ManageStatus(w.rev, "ItemRevision", "Status"); }, Rule::Fails,
         kStatusOnlyCarriesOn, 0, "KDB_class_of_instance KDB_name_of_class KDB_referencers_of_instance ",
         carries_whole_status(&World::rev, "Released")},
        {"CJOLV_StatusManager::Process (action pass, rules that lead back)", with_rules_that_lead_back,
         [](World& w) { return process(w, kPassAction, "Loop"); }, Rule::Fails, "", WKF_ERR_ALREADY_IN_PROCESS, "",
         every_workflow_it_can_start("")},
        {"JOLV_StatusManager_ManageStatus (rules that lead back)", with_rules_that_lead_back,
         [](World& w) { return JOLV_StatusManager_ManageStatus(w.rev, "ItemRevision", "Loop"); }, Rule::Fails,
         kClassLookUp, WKF_ERR_ALREADY_IN_PROCESS, kClassLookUpCalls, every_workflow_it_can_start(kClassLookUpCalls)},
        {"CJOLV_StatusManager::StartJob", with_release_rules,
         [](World& w) { return CJOLV_StatusManager("Release").StartJob(w.rev, "Release_ItemRevision"); },
         Rule::Fails},
        {"CJOLV_StatusManager::CheckNeedFields", with_release_rules,
         [](World& w) {
             return CJOLV_StatusManager("Release").CheckNeedFields("Release_ItemRevision", "ItemRevision", w.rev);
         },
         Rule::Fails},
        {"CJOLV_StatusManager::SetDefaultValuesByForm1", with_release_rules,
         [](World& w) {
             return CJOLV_StatusManager("Release").SetDefaultValuesByForm1("Release_ItemRevision_MasterForm", w.rev,
                                                                          w.folder);
         },
         Rule::GoesOn, "the form-value calls' statuses are not looked at; the save and the unlock are"},
        {"CJOLV_StatusManager::DeleteDatasets", with_release_rules,
         [](World& w) { return CJOLV_StatusManager("Release").DeleteDatasets("Release_ItemRevision", w.rev); },
         Rule::GoesOn, "the deletion of each dataset is logged, not passed on"},
        {"CJOLV_StatusManager::ChangeRel", with_release_rules,
         [](World& w) {
             CJOLV_StatusManager m("Release");
             m.m_bActive = 1;
             return m.ChangeRel("Release_ItemRevision", w.rev, JOLV_STATMGR_CHANGENOREK, kPassTest, "");
         },
         Rule::Fails},
        {"JOLV_StatusManager_ManageStatus", with_release_rules,
         [](World& w) { return JOLV_StatusManager_ManageStatus(w.rev, "ItemRevision", "Release"); }, Rule::GoesOn,
         kOwnActions},
        {"JOLV_StatusManager", with_release_rules,
         [](World& w) {
             int result = -1;
             VT_queue_string_argument("Release");
             VT_queue_string_argument("ItemRevision");
             VT_queue_tag_argument(w.rev);
             int status = JOLV_StatusManager(&result);
             VT_clear_service_arguments();
             return status;
         },
         Rule::SameAsClean, "the service answers 0; the run's status is its result"},
        {"JOLV_SetFormValue_byType", with_release_rules,
         [](World& w) {
             PRV_refresh(w.folder, true);
             VT_reset_call_counts();
             // Only-if-empty reads a "*" name as written (which no field has): the prefix pass writes regardless.
             int status = JOLV_SetFormValue_byType(w.folder, w.rev, "f1=object_name", "Prop", true);
             if (status == 0) status = JOLV_SetFormValue_byType(w.folder, w.rev, "f2*=object_name", "Prop", false);
             return status;
         },
         Rule::Fails},
    };
}

SWEEP_IN_PARTS(FailureSweep, StatusManagerCallsFailingInTurn, 5, 2) {
    jolvtest::TempDir config;
    setenv("JOLV_CONFIG", config.path().c_str(), 1);
    jolvtest::write_file(config.file("jolv_statusmanager.ini"), kRules);
    sweep(cases());
    unsetenv("JOLV_CONFIG");
}

}  // namespace
