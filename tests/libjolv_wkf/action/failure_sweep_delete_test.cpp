// The failure sweep of the delete handlers (the harness is in failure_sweep.hpp).
#include <jolv/jolv_delete_handlers.h>

#include <velmora/grd.h>

#include "arg_list.hpp"
#include "failure_sweep.hpp"
#include "jolv_delete_object.hpp"

namespace {

using namespace sweeptest;

// A job whose references are the datasets "LOG" (w.dataset) and "REPORT"; w.task is its root task.
void with_references(World& w) {
    with_login(w);
    VT_seed_text_dataset_type();
    tag_t root = 0;
    VT_create_job("job", &root);
    w.task = root;
    w.dataset = VT_create_workspace_object("Text", "LOG");
    // REPORT is the reference that "-name=LOG" does not pick. It is attached ahead of LOG, so the
    // handler has one reference to pass over as well as one to delete.
    VT_attach(root, VT_create_workspace_object("Text", "REPORT"), WKF_reference_attachment);
    VT_attach(root, w.dataset, WKF_reference_attachment);
}

// A job whose target is the revision w.rev; its dataset "drawing" (w.dataset) is related from the
// revision, attached as a reference and held by the folder w.folder; the Text "sheet" is related too.
void with_drawing(World& w) {
    with_login(w);
    VT_seed_text_dataset_type();
    tag_t root = 0;
    VT_create_job("job", &root);
    w.task = root;
    w.dataset = VT_create_workspace_object("Text", "drawing");
    tag_t sheet = VT_create_workspace_object("Text", "sheet");
    VT_add_dataset_ref(sheet, "Text", 1, VT_create_file_object("a.txt", "a", 1));
    VT_define_type("ROMB_specification", "RombRelation", "RombRelation");
    VT_relate(w.rev, w.dataset, "ROMB_specification");
    VT_relate(w.rev, sheet, "ROMB_specification");
    w.folder = VT_create_workspace_object("Folder", "box");
    // The folder refers to the dataset through its property "contents" and not through a relation,
    // so the dataset has a second kind of referencer besides the revision.
    VT_set_prop_tags(w.folder, "contents", 1, &w.dataset);
    VT_attach(root, w.rev, WKF_target_attachment);
    VT_attach(root, w.dataset, WKF_reference_attachment);
    tag_t user = 0;
    char* name = nullptr;
    // Only the user's tag is needed, for the grants below; the name comes back allocated and has
    // to be freed here.
    KDB_get_user(&name, &user);
    HPA_free(name);
    // Both datasets are of type Text, so "-dataset_type=Text" fits "sheet" as well as "drawing",
    // and the user needs the privilege on each.
    for (tag_t t : {w.dataset, sheet}) VT_grant_privilege(t, user, "DELETE");
}

// A nonzero status from the handler is passed on as it is. With status 0 the dataset must also be
// gone: if w.dataset still exists the result is 1, so a handler that quietly leaves it in place
// does not count as a success.
int run_delete_handler(World& w, WKF_action_handler_t handler, std::initializer_list<const char*> arguments) {
    jolvtest::ArgList list(arguments);
    int status = handler({w.task, 4, list.get()});
    return status != 0 ? status : (VT_object_exists(w.dataset) ? 1 : 0);
}

// The last string of a row names the calls whose failure the code under test carries on from, for
// the reason given beside it. A suffix such as #2 singles out one call of that name, so adding or
// moving a call in the handler can shift the numbers.
std::vector<SweepCase> cases() {
    return {
        {"JOLV_AH_delete_log_datasets", with_references,
         [](World& w) {
             jolvtest::ArgList list({"-name=LOG"});
             int status = JOLV_AH_delete_log_datasets({w.task, 4, list.get()});
             return status != 0 ? status : (VT_object_exists(w.dataset) ? 1 : 0);
         },
         Rule::Fails, "a reference that was passed over gives its lock back unchecked", 0, "PRV_refresh#2 "},
        {"delete_object (a dataset related, attached and in a folder)", with_drawing,
         [](World& w) {
             // The dataset is locked before delete_object is called, as the caller's part of the
             // work.
             PRV_lock(w.dataset);
             int status = delete_object(w.dataset, true, NULLTAG);
             // The lock is given back only if the dataset is still there; after a successful
             // delete there is no object left to refresh.
             if (VT_object_exists(w.dataset)) PRV_refresh(w.dataset, false);
             return status != 0 ? status : (VT_object_exists(w.dataset) ? 1 : 0);
         },
         Rule::Fails, "a lock taken here is given back unchecked; trace lines only log", 0,
         "KDB_refresh_instances_any_class#3 KDB_refresh_instances_any_class#5 ELM_describe WKF_ask_attachments "
         "WKF_add_attachments PRV_ask_value_string "},
        {"ProcessSingleReferencer (a folder)", with_drawing,
         [](World& w) { return ProcessSingleReferencer(w.folder, w.dataset, true, NULLTAG); }, Rule::Fails,
         "the folder's lock is given back unchecked", 0, "KDB_refresh_instances_any_class#2 "},
        {"JOLV_AH_delete_dataset", with_drawing,
         [](World& w) { return run_delete_handler(w, JOLV_AH_delete_dataset, {"-dataset_type=Text"}); },
         Rule::Fails, "locks are given back unchecked; trace lines only log", 0,
         "PRV_refresh KDB_refresh_instances_any_class KDB_instance_exists ELM_describe WKF_ask_attachments#2 "
         "WKF_add_attachments PRV_ask_value_string "},
        {"JOLV_AH_delete_object (-reference=Text)", with_drawing,
         [](World& w) {
             // This row judges by the status alone and does not ask whether w.dataset is gone.
             jolvtest::ArgList list({"-object_type=Text", "-reference=Text"});
             return JOLV_AH_delete_object({w.task, 4, list.get()});
         },
         Rule::Fails, "locks are given back unchecked", 0, "PRV_refresh KDB_refresh_instances_any_class KDB_instance_exists "},
    };
}

SWEEP_IN_PARTS(FailureSweep, DeleteHandlersFailingInTurn, 4, 1) { sweep(cases()); }

}  // namespace
