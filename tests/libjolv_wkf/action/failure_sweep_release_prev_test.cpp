// The failure sweep of the release of earlier revisions (the harness is in failure_sweep.hpp).
#include <jolv/jolv_release_handlers.h>

#include <velmora/testing_structure.h>

#include "arg_list.hpp"
#include "failure_sweep.hpp"
#include "jolv_release_status.hpp"

namespace {

using namespace sweeptest;

// The bypass calls are made unchecked (a write they do not allow fails on its own); the lock on the
// objects is given back unchecked at the end.
constexpr const char* kUncheckedCalls =
    "GRD__ask_application_bypass GRD__set_application_bypass KDB_refresh_instances_any_class#2 ";

// The item P-1 with the revisions A (w.rev) and B; A's dataset "drawing" (w.dataset) over ROMB_specification
// and its view revision. The job's root task (w.task) has B as its target.
void with_earlier_revision(World& w) {
    with_login(w);
    VT_item_t p1 = VT_build_item(nullptr, "P-1", "P-1", "A,B");
    w.item = p1.item;
    w.rev = p1.revs[0];
    VT_define_type("ROMB_specification", "RombRelation", "RombRelation");
    w.dataset = VT_create_workspace_object("Text", "drawing");
    VT_relate(w.rev, w.dataset, "ROMB_specification");
    VT_create_bvr(VT_create_bom_view(w.item, VT_define_view_type("view")), w.rev, false);
    tag_t root = NULLTAG;
    VT_create_job("job", &root);
    w.task = root;
    VT_attach(root, p1.revs[1], WKF_target_attachment);
    VT_define_process_template("T", nullptr);
}

// 0 when the revision and its dataset hold a status, else 1.
int released(int status, const World& w) {
    if (status != 0) return status;
    const tag_t* held = nullptr;
    bool both = VT_get_prop_tags(w.rev, "release_status_list", &held) == 1 &&
                VT_get_prop_tags(w.dataset, "release_status_list", &held) == 1;
    return both ? 0 : 1;
}

std::vector<SweepCase> cases() {
    return {
        {"JOLV_create_status_for_list", with_earlier_revision,
         [](World& w) {
             const tag_t list[] = {w.rev, w.dataset};
             return released(JOLV_create_status_for_list(list, 2, "Released"), w);
         },
         Rule::Fails, "the bypass calls are unchecked, the lock is given back unchecked", 0, kUncheckedCalls},
        {"JOLV_SetStatusToAllItemRevAtt", with_earlier_revision,
         [](World& w) { return released(JOLV_SetStatusToAllItemRevAtt(w.rev, "Released", {"ROMB_specification"}), w); },
         Rule::Fails, "the bypass calls are unchecked, the lock is given back unchecked", 0, kUncheckedCalls},
        {"JOLV_ReleaseItemRevisionWithStatus", with_earlier_revision,
         [](World& w) {
             ReleaseJobInfo info;
             return released(JOLV_ReleaseItemRevisionWithStatus(1, &w.rev, "Released", {"ROMB_specification"}, info,
                                                                NULLTAG, w.task),
                             w);
         },
         Rule::Fails, "the bypass calls are unchecked, the lock is given back unchecked", 0, kUncheckedCalls},
        {"JOLV_start_new_job_for_itemrevision (named after the job, a sub-process)", with_earlier_revision,
         [](World& w) {
             ReleaseJobInfo info;
             info.szProcName = "T";
             info.lSubProcess = true;
             info.iJobNameMode = 1;
             tag_t job = NULLTAG;
             WKF_ask_job(w.task, &job);
             int status = JOLV_start_new_job_for_itemrevision(1, &w.rev, info, job, w.task);
             const tag_t* stages = nullptr;
             return status != 0 ? status : VT_get_prop_tags(w.rev, "process_stage_list", &stages) == 1 ? 0 : 1;
         },
         Rule::Fails, "the new job's lock is given back unchecked (decision D-WKF-203)", 0, "PRV_refresh "},
        {"JOLV_AH_release_previous_itemrevisions", with_earlier_revision,
         [](World& w) {
             jolvtest::ArgList list({"-status=Released", "-relation=ROMB_specification"});
             return released(JOLV_AH_release_previous_itemrevisions({w.task, 4, list.get()}), w);
         },
         Rule::Fails, "the bypass calls are unchecked, the lock is given back unchecked", 0, kUncheckedCalls},
    };
}

TEST_F(FailureSweep, ReleaseOfEarlierRevisionsFailingInTurn) { sweep(cases()); }

}  // namespace
