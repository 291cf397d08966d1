// The failure sweep of the attach handlers, their tag list and the dispatcher-request handler (the harness is
// tests/support/failure_sweep.hpp).
#include <jolv/jolv_ah_attach.h>
#include <jolv/jolv_ah_cut_relation.h>
#include <jolv/jolv_ah_diagnostics.h>
#include <jolv/jolv_ah_dispatcher.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_arg_list.hpp>
#include <velmora/wkf.h>

#include <vector>

#include "failure_sweep.hpp"
#include "jolv_tag_list.hpp"

namespace {

using namespace sweeptest;

// A job whose target is the dataset w.dataset, held by the revision w.rev by ROMB_specification; the
// revision's item references the folder w.folder, which holds the item.
void with_attach_world(World& w) {
    with_login(w);
    // Both relation types have to be defined before VT_relate names them below, and the dataset
    // type has to be seeded before a "Text" object is created.
    VT_define_type("ROMB_specification", "Relation", "Relation");
    VT_define_type("ROMB_reference", "Relation", "Relation");
    VT_seed_text_dataset_type();
    w.dataset = VT_create_workspace_object("Text", "spec");
    w.folder = VT_create_workspace_object("Folder", "family");
    VT_set_prop_tags(w.folder, "contents", 1, &w.item);
    VT_relate(w.rev, w.dataset, "ROMB_specification");
    VT_relate(w.item, w.folder, "ROMB_reference");
    // The status sits on the revision, not on the dataset that is the target. It is what
    // "-status_allow=Released" and the pattern "^Rel.*" in ATTACH_ROWS have to match once a
    // handler has gone from the dataset to its primary object.
    VT_add_release_status(w.rev, "Released", date_s{2026, 0, 1, 12, 0, 0});
    VT_create_job("job", &w.task);
    VT_attach(w.task, w.dataset, WKF_target_attachment);
    VT_attach(w.task, w.folder, WKF_reference_attachment);
    const char* rows[] = {"SEC2PRIM:ROMB_specification;;;^Rel.*"};
    VT_set_preference("ATTACH_ROWS", 1, rows);
}

// The list is a local, so the strings behind list.get() live until the handler has returned. The
// handler's status is passed on unchanged, and what it attached or created is not checked here.
int run(WKF_action_handler_t handler, std::initializer_list<const char*> arguments, const World& w) {
    vtest::ArgList list(arguments);
    return handler({w.task, 4, list.get()});
}

class AttachSweep : public FailureSweep {};

TEST_F(AttachSweep, HandlersAndTagList) {
    std::vector<SweepCase> table = {
        {"JOLV_AH_AttachPrimary", with_attach_world,
         [](World& w) {
             // The dataset is a target and the folder a reference, so "both" gives the handler two
             // attachments to start from; the dataset is the one that has a ROMB_specification
             // primary, w.rev.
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
             int capacity = 0, count = 0, status = 0;
             tag_t* list = nullptr;
             bool added = false;
             // The tags 1 to 200 are plain numbers, all different, so none is a duplicate. With a
             // capacity of 0 at the start, the list has to be allocated and then hold 200 entries.
             // The loop ends at the first status that is not 0, and the list built so far goes to
             // free_tags.
             for (tag_t t = 1; status == 0 && t <= 200; ++t)
                 status = AddToTagList(t, &capacity, &count, &list, &added, false);
             return free_tags(status, list);
         },
         Rule::Fails},
    };
    sweep(table);
}

TEST_F(AttachSweep, DispatcherRequests) {
    std::vector<SweepCase> table = {
        {"JOLV_AH_CreateDispatcherRequest (defaults)", with_attach_world,
         [](World& w) { return run(JOLV_AH_CreateDispatcherRequest, {"-provider=P", "-service=S", "-argument=j=$JOB"}, w); },
         Rule::Fails},
        {"JOLV_AH_CreateDispatcherRequest (paths, task, schedule)", with_attach_world,
         [](World& w) {
             // From the dataset target the primary path leads over ROMB_specification to w.rev.
             // The times are one day apart, the start before the end.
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
             // Here the secondary object is named by its type instead of a path; w.folder,
             // attached as a reference, is the Folder that fits.
             return run(JOLV_AH_CreateDispatcherRequest,
                        {"-provider=P", "-service=S", "-secondary_object=Folder", "-secondary_att=reference"}, w);
         },
         Rule::Fails},
    };
    sweep(table);
}

TEST_F(AttachSweep, CutRelationAndDiagnostics) {
    std::vector<SweepCase> table = {
        {"JOLV_AH_CutRelation", with_attach_world,
         [](World& w) {
             // The revision is marked as not loaded and then attached as a second target beside
             // the dataset. "-secondary=target" therefore meets two objects, of which
             // "-secondary_type=Dataset" fits w.dataset, while w.rev is its primary. Both calls
             // belong to the run, since the setup is shared with the other cases.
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
    };
    sweep(table);
}

}  // namespace
