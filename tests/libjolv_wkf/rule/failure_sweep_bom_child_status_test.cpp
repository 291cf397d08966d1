// The failure sweep of the BOM child status check (the harness is in failure_sweep.hpp).
#include <jolv/jolv_rh_check_bom_child_status.h>

#include <velmora/testing_datasets.h>
#include <velmora/testing_structure.h>

#include "arg_list.hpp"
#include "failure_sweep.hpp"
#include "jolv_rh_check_bom_child_status_list.hpp"

namespace {

using namespace sweeptest;

// The assembly TOP/A (released) holds the part C1 (w.rev, status Working, in another job towards Released)
// and an item without released revision; its view revision (w.folder) is the job's target (root task w.task),
// w.item is C1's item, w.dataset the revision rule "Latest Released".
void with_assembly(World& w) {
    with_login(w);
    VT_seed_text_dataset_type();
    tag_t view = VT_define_view_type("view");
    VT_set_default_view_type(view);
    w.dataset = VT_define_revision_rule("Latest Released", VT_RULE_LATEST_RELEASED);  // the rule, kept here
    VT_define_status_type("Released");
    // C1 gets a Working status below and C2 gets none, so neither has a revision with the status
    // Released that the check asks for. TOP gets that status itself.
    VT_item_t top = VT_build_item(nullptr, "TOP", "TOP", "A"), c1 = VT_build_item(nullptr, "C1", "C1", "A"),
              c2 = VT_build_item(nullptr, "C2", "C2", "A");
    VT_add_release_status(top.revs[0], "Released", date_s{2026, 0, 1, 0, 0, 0});
    VT_add_release_status(c1.revs[0], "Working", date_s{2026, 0, 1, 0, 0, 0});
    tag_t bvr = VT_create_bvr(VT_create_bom_view(top.item, view), top.revs[0], false);
    VT_add_occurrence(bvr, c1.item, nullptr, "1");
    // The two occurrences are what the count of 2 in the GetBomComponentsByStatus case rests on.
    // An occurrence added here changes that count, and the case then answers 1 even without a
    // failed call.
    VT_add_occurrence(bvr, c2.item, nullptr, "1");
    tag_t root = NULLTAG, other = NULLTAG;
    VT_create_job("job", &root);
    VT_attach(root, bvr, WKF_target_attachment);
    w.task = root;
    w.folder = bvr;
    w.rev = c1.revs[0];
    w.item = c1.item;
    VT_create_job("other", &other);
    // The Released object is attached to the root task of the second job, not added to C1. C1's
    // own status so stays Working while the job it runs in carries Released, the difference that
    // the job check has to find.
    tag_t released = VT_create_object("ReleaseStatus", nullptr);
    VT_set_prop_string(released, "name", "Released");
    VT_attach(other, released, WKF_release_status_attachment);
    // C1 is no target of the second job, so this property is its one link to it in this setup.
    // CheckJob is handed the revision and the status names but no job, and without the link its
    // case would find nothing in workflow and answer 1.
    VT_set_prop_tags(w.rev, "process_stage_list", 1, &other);
}

// The check of the one status "Released" under the rule of the world (w.dataset).
BomChildCheck check_of(World& w, tag_t job, char** statuses) {
    BomChildCheck c;
    c.job = job;
    c.targetCount = 1;
    // The check borrows its arrays: targets points at w.folder as an array of one tag, and
    // statuses at the caller's array. Both must outlive the returned struct, so each case keeps
    // the status array in a local variable until its call is done.
    c.targets = &w.folder;
    c.rule = w.dataset;
    c.statusCount = 1;
    c.statuses = statuses;
    return c;
}

// 0 when the report dataset is attached, else 1.
int reported(int status) {
    // A failure code goes on as it is, and the datasets are counted after a status of 0. With
    // status 0, one dataset gives 0, while none or two give 1, so a call that answers 0 without
    // leaving its report still counts as failed.
    if (status != 0) return status;
    const tag_t* found = nullptr;
    return VT_datasets_named("RH-check-bom-child", &found) == 1 ? 0 : 1;
}

// Each row has a name, the setup that builds its world, the call turned into a status, and the
// rule it is held to. Where some toolkit calls may fail without changing the result, the row adds
// the reason and, last, those calls by name.
std::vector<SweepCase> cases() {
    return {
        {"JOLV_RH_checkBomChildStatusList", with_assembly,
         [](World& w) {
             jolvtest::ArgList list({"-rule=Latest Released", "-statelist=Released", "-check_job=yes"});
             // The 4 is the proposed action, the value that kPerform has in
             // check_reports_full_disk_test.cpp, and not the number of arguments, of which there
             // are three.
             WKF_decision_t d = JOLV_RH_checkBomChildStatusList({w.task, 4, list.get(), NULLTAG});
             // The handler answers with a decision and not with a status. No-go is the right
             // answer for this assembly and leads on to the count of the report datasets; any
             // other decision gives 1 at once.
             return reported(d == WKF_nogo ? 0 : 1);
         },
         Rule::Fails, "the report dataset's lock is given back unchecked; the final message is stored unchecked", 0,
         "PRV_refresh#3 DGN_store_error_s1#1 "},
        {"GetBomComponentsByStatus (-check_job)", with_assembly,
         [](World& w) {
             // A writable array is needed because the list is of char*, to which a string literal
             // does not convert in C++.
             char released[] = "Released";
             char* statuses[] = {released};
             BomChildCheck c = check_of(w, NULLTAG, statuses);
             c.checkJob = true;
             int count = 0;
             BomComponentRow* rows = nullptr;
             int status = GetBomComponentsByStatus(w.folder, c, &count, &rows);
             // The rows are read before they are freed below. The count is compared first, so
             // rows[0] is not touched when a failed call left count at 0 and rows null.
             bool walked = count == 2 && rows[0].check_result == JOLV_COMP_CHECK_in_workflow;
             HPA_free(rows);
             return status != 0 ? status : walked ? 0 : 1;
         },
         Rule::Fails},
        {"CheckJob", with_assembly,
         [](World& w) {
             char released[] = "Released";
             char* statuses[] = {released};
             bool inWorkflow = false;
             int status = CheckJob(w.rev, 1, statuses, &inWorkflow);
             // A code of 0 is not enough: when a failure is swallowed and inWorkflow stays false,
             // the case answers 1.
             return status != 0 ? status : inWorkflow ? 0 : 1;
         },
         Rule::Fails},
        {"GenerateErrorReport", with_assembly,
         [](World& w) {
             tag_t job = NULLTAG;
             if (int status = WKF_ask_job(w.task, &job)) return status;
             // The row is filled by hand, so the report is tested without the walk through the
             // structure that would otherwise deliver it.
             BomComponentRow row{w.rev, w.item, w.rev, "Working", JOLV_COMP_CHECK_invalid_status};
             return reported(GenerateErrorReport(job, 1, nullptr, &row, false));
         },
         Rule::Fails, "the report dataset's lock is given back unchecked", 0, "PRV_refresh#3 "},
        {"CheckBomComps", with_assembly,
         [](World& w) {
             tag_t job = NULLTAG;
             int status = WKF_ask_job(w.task, &job);
             char released[] = "Released";
             char* statuses[] = {released};
             // The decision starts as go, the wrong answer here, so a CheckBomComps that returns 0
             // without setting it gives 1.
             WKF_decision_t d = WKF_go;
             if (status == 0) status = CheckBomComps(check_of(w, job, statuses), &d);
             return reported(status != 0 ? status : d == WKF_nogo ? 0 : 1);
         },
         Rule::Fails, "the report dataset's lock is given back unchecked", 0, "PRV_refresh#3 "},
    };
}

SWEEP_IN_PARTS(FailureSweep, BomChildStatusFailingInTurn, 3, 1) { sweep(cases()); }

}  // namespace
