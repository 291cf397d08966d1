// The failure sweep of the status manager and the form-value unit (the harness is in failure_sweep.hpp).
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_services.h>

#include <jolv/jolv_fct_copyrev.h>
#include <jolv/jolv_se.h>

#include <cstdlib>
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
    "[Status_ItemRevision]\nSetReleaseState=Released\n";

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
    for (tag_t t : {w.rev, w.folder, w.dataset, reference}) {
        VT_grant_privilege(t, user, "CHANGE");
        VT_grant_privilege(t, user, "WRITE");
    }
}

int process(World& w, int pass, const char* processName = "Release") {
    CJOLV_StatusManager m(processName);
    m.m_bActive = 1;
    return m.Process("ItemRevision", w.rev, JOLV_STATMGR_CHANGEALL, pass, "");
}

const char kOwnActions[] =
    "the statuses of the form filling, the dataset deletion and the workflow start are not passed on (they are "
    "logged)";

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

TEST_F(FailureSweep, StatusManagerCallsFailingInTurn) {
    jolvtest::TempDir config;
    setenv("JOLV_CONFIG", config.path().c_str(), 1);
    jolvtest::write_file(config.file("jolv_statusmanager.ini"), kRules);
    sweep(cases());
    unsetenv("JOLV_CONFIG");
}

}  // namespace
