// The failure sweep of the attach handlers, their tag list and the dispatcher-request handler (the harness is
// tests/support/failure_sweep.hpp).
#include <jolv/jolv_ah_attach.h>
#include <jolv/jolv_ah_create_form.h>
#include <jolv/jolv_ah_cut_relation.h>
#include <jolv/jolv_ah_diagnostics.h>
#include <jolv/jolv_ah_dispatcher.h>
#include <jolv/jolv_ah_move_attachments.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_arg_list.hpp>
#include <velmora/testing_structure.h>
#include <velmora/wkf.h>

#include <vector>

#include "failure_sweep.hpp"
#include "jolv_move_remove.hpp"
#include "jolv_tag_list.hpp"

namespace {

using namespace sweeptest;

// A job whose target is the dataset w.dataset, held by the revision w.rev by ROMB_specification; the
// revision's item references the folder w.folder, which holds the item.
void with_attach_world(World& w) {
    // Has to come first: the item and revision used below are already in the world when it
    // returns.
    with_login(w);
    VT_define_type("ROMB_specification", "RombRelation", "RombRelation");
    VT_define_type("ROMB_reference", "RombRelation", "RombRelation");
    VT_seed_text_dataset_type();
    w.dataset = VT_create_workspace_object("Text", "spec");
    w.folder = VT_create_workspace_object("Folder", "family");
    // The folder and the item point at each other, by contents here and by ROMB_reference below,
    // so the family can be walked from either side.
    VT_set_prop_tags(w.folder, "contents", 1, &w.item);
    VT_relate(w.rev, w.dataset, "ROMB_specification");
    VT_relate(w.item, w.folder, "ROMB_reference");
    // Cases that ask for the status Released rely on this, and the pattern ^Rel.* in the
    // preference row below fits the same name.
    VT_add_release_status(w.rev, "Released", date_s{2026, 0, 1, 12, 0, 0});
    // Fills w.task, which the attachments below and the handler calls need.
    VT_create_job("job", &w.task);
    VT_attach(w.task, w.dataset, WKF_target_attachment);
    VT_attach(w.task, w.folder, WKF_reference_attachment);
    const char* rows[] = {"SEC2PRIM:ROMB_specification;;;^Rel.*"};
    VT_set_preference("ATTACH_ROWS", 1, rows);
}

// The attach world with the revision as a target of the job and a form type "Sheet".
void with_form_world(World& w) {
    // The added target gives the form handler a revision to relate its new form to, beside the
    // dataset.
    with_attach_world(w);
    VT_define_form_type("Sheet", 0, nullptr, nullptr);
    VT_attach(w.task, w.rev, WKF_target_attachment);
}

// The attach world with the revision and the view revision of its view (type "view", the default) as
// targets, and the view among the references.
void with_view_world(World& w) {
    // The number and order of the attachments matter to MoveAndRemove: kViewClassTest names calls
    // by their number within a run, so another attachment here can shift the sixth class test to a
    // different object.
    with_attach_world(w);
    tag_t viewType = VT_define_view_type("view");
    VT_set_default_view_type(viewType);
    tag_t view = VT_create_bom_view(w.item, viewType);
    VT_attach(w.task, w.rev, WKF_target_attachment);
    VT_attach(w.task, VT_create_bvr(view, w.rev, false), WKF_target_attachment);
    VT_attach(w.task, view, WKF_reference_attachment);
}

// Runs a handler directly on the world's task, without the server. The list is a named local
// because the handler reads from it until it returns.
int run(WKF_action_handler_t handler, std::initializer_list<const char*> arguments, const World& w) {
    vtest::ArgList list(arguments);
    return handler({w.task, 4, list.get()});
}

// Adds nothing to the harness fixture; it only gives the sweeps below a common suite name.
class AttachSweep : public FailureSweep {};

SWEEP_IN_PARTS(AttachSweep, HandlersAndTagList, 2, 1) {
    // Each row joins a world, a call to sweep in it and the rule its answer must meet. The two
    // list rows need no job, so the login world is enough for them.
    std::vector<SweepCase> table = {
        {"JOLV_AH_AttachPrimary", with_attach_world,
         [](World& w) {
             return run(JOLV_AH_AttachPrimary,
                        {"-relation=ROMB_specification", "-status_allow=Released", "-from_att=both"}, w);
         },
         Rule::Fails},
        {"JOLV_AH_attachPartfamilyMembers", with_attach_world,
         [](World& w) { return run(JOLV_AH_attachPartfamilyMembers, {"-status=any"}, w); }, Rule::Fails},
        {"JOLV_AH_attachRelatedObjects", with_attach_world,
         [](World& w) { return run(JOLV_AH_attachRelatedObjects, {"-path_pref=ATTACH_ROWS", "-to_att=reference"}, w); },
         Rule::Fails},
        {"AddToTagList", with_login,
         [](World&) {
             // The list starts as null with capacity 0 and must grow inside the loop. The tags 1
             // to 200 are plain, distinct numbers, so each is a new entry. The loop stops at the
             // first error, which keeps that status from being overwritten by a later success.
             int capacity = 0, count = 0, status = 0;
             tag_t* list = nullptr;
             bool added = false;
             for (tag_t t = 1; status == 0 && t <= 200; ++t)
                 status = AddToTagList(t, &capacity, &count, &list, &added, false);
             // The list is handed over after a failure too, since the entries added before it
             // still occupy memory.
             return free_tags(status, list);
         },
         Rule::Fails},
        {"HeldTagList::add", with_login,
         [](World&) {
             // Unlike the row above there is no release call: the list is a local object and ends
             // with the lambda, also when an add has failed.
             HeldTagList list;
             int status = 0;
             bool added = false;
             for (tag_t t = 1; status == 0 && t <= 400; ++t) status = list.add(t, &added);
             return status;
         },
         Rule::Fails},
    };
    sweep(table);
}

SWEEP_IN_PARTS(AttachSweep, DispatcherRequests, 2, 1) {
    // The three rows take different ways to the secondary object: the default holder, a path, and
    // a type among the references. Together they bring the calls of each way into the sweep.
    std::vector<SweepCase> table = {
        {"JOLV_AH_CreateDispatcherRequest (defaults)", with_attach_world,
         [](World& w) { return run(JOLV_AH_CreateDispatcherRequest, {"-provider=P", "-service=S", "-argument=j=$JOB"}, w); },
         Rule::Fails},
        {"JOLV_AH_CreateDispatcherRequest (paths, task, schedule)", with_attach_world,
         [](World& w) {
             // All three parts of the schedule are given, so it is really used; with one missing
             // it would be dropped. The path leads from the dataset to its revision, and no task
             // is named "none", so the task search runs without a hit.
             return run(JOLV_AH_CreateDispatcherRequest,
                        {"-provider=P", "-service=S", "-primary_object=PATH:SEC2PRIM:ROMB_specification",
                         "-secondary_object=PATH:ITEM", "-primary_att=both",
                         "-start_time=15-Mar-2024 10:00:00", "-end_time=16-Mar-2024 10:00:00", "-interval=5",
                         "-argument=t=WKFTask:none"},
                        w);
         },
         Rule::Fails},
        {"JOLV_AH_CreateDispatcherRequest (by type)", with_attach_world,
         [](World& w) {
             // w.folder is the job's only reference, so it becomes the secondary object of the
             // dataset's request.
             return run(JOLV_AH_CreateDispatcherRequest,
                        {"-provider=P", "-service=S", "-secondary_object=Folder", "-secondary_att=reference"}, w);
         },
         Rule::Fails},
    };
    sweep(table);
}

TEST_F(AttachSweep, CutRelationAndDiagnostics) {
    // The rules differ here. The diagnostics handler answers 0 even when a call in it is refused,
    // so its row compares with the clean run instead of expecting a failure. The form row lists
    // exceptions as a call name and its number, such as PRV_refresh#2 for the second refresh;
    // adding or removing a refresh in the handler shifts these numbers.
    std::vector<SweepCase> table = {
        {"JOLV_AH_CutRelation", with_attach_world,
         [](World& w) {
             // Done in the call rather than in the world, because only this row wants the revision
             // unloaded and as a second target. Both ends of the ROMB_specification relation are
             // then targets, and the two type arguments fit the dataset and the revision.
             VT_set_loaded(w.rev, false);
             VT_attach(w.task, w.rev, WKF_target_attachment);
             return run(JOLV_AH_CutRelation,
                        {"-relation=ROMB_specification", "-secondary=target", "-secondary_type=Dataset",
                         "-primary_type=ItemRevision"},
                        w);
         },
         Rule::Fails},
        {"JOLV_AH_outputDiagnostics", with_attach_world,
         [](World& w) { return run(JOLV_AH_outputDiagnostics, {"-clear_errors"}, w); }, Rule::SameAsClean,
         "the handler always answers 0"},
        {"JOLV_AH_create_form", with_form_world,
         [](World& w) { return run(JOLV_AH_create_form, {"-form_type=Sheet", "-relation=ROMB_specification"}, w); },
         Rule::Fails,
         "a refused relation is retried with ROMB_reference; the locks of the form, the relation and the target "
         "are given up whatever that answers",
         0, "LNK_create_relation#1 PRV_refresh#2 PRV_refresh#3 PRV_refresh#4 "},
    };
    sweep(table);
}

// The view test of the view revision (the sixth class test of the run) takes an object whose class cannot
// be told for a view revision and asks for its view, which decides.
constexpr const char* kViewClassTest = "KDB_class_id_of_class#6 KDB_class_of_instance#6 KDB_is_descendant#6 ";
// The reason given for the exempt calls, shared by the two removal rows because both meet the same
// view test.
constexpr const char* kViewTestDecides = "the view test of a view revision is decided by the view it asks for";

SWEEP_IN_PARTS(AttachSweep, MoveAndRemove, 2, 1) {
    // Only the two removal rows carry exceptions; the move rows and the filter check have to
    // report each refused call.
    std::vector<SweepCase> table = {
        {"JOLV_AH_MoveAttachments", with_view_world,
         [](World& w) {
             return run(JOLV_AH_MoveAttachments,
                        {"-obj_type=ItemRevision", "-filter_attr=object_desc", "-filter_incl=_none_", "-status=Released"},
                        w);
         },
         Rule::Fails},
        {"JOLV_AH_move_bvr", with_view_world,
         [](World& w) { return run(JOLV_AH_move_bvr, {"-from=reference", "-filter_attr=object_name", "-filter_regex=.*"}, w); },
         Rule::Fails},
        {"JOLV_AH_removeTargetsWithStatus", with_view_world,
         [](World& w) { return run(JOLV_AH_removeTargetsWithStatus, {"-view_type=view"}, w); }, Rule::Fails,
         kViewTestDecides, 0, kViewClassTest},
        {"JOLV_AH_remove_bvr", with_view_world, [](World& w) { return run(JOLV_AH_remove_bvr, {}, w); },
         Rule::Fails, kViewTestDecides, 0, kViewClassTest},
        {"CheckFilterValues", with_view_world,
         [](World& w) {
             // The vectors run in parallel: entry 0 of each belongs to object_name and entry 1 to
             // project_list, so they must keep the same length. The match itself is not looked at,
             // since the sweep judges only the returned status.
             bool match = false;
             return jolv::ah::CheckFilterValues(w.rev, {"object_name", "project_list"}, {"_any_", ""}, {false, true},
                                                {false, false}, &match);
         },
         Rule::Fails},
    };
    sweep(table);
}

}  // namespace
