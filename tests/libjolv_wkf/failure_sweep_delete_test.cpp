// The failure sweep of the delete handlers (the harness is in failure_sweep.hpp).
#include <jolv/jolv_delete_handlers.h>

#include "arg_list.hpp"
#include "failure_sweep.hpp"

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
    VT_attach(root, VT_create_workspace_object("Text", "REPORT"), WKF_reference_attachment);
    VT_attach(root, w.dataset, WKF_reference_attachment);
}

std::vector<SweepCase> cases() {
    return {
        {"JOLV_AH_delete_log_datasets", with_references,
         [](World& w) {
             jolvtest::ArgList list({"-name=LOG"});
             int status = JOLV_AH_delete_log_datasets({w.task, 4, list.get()});
             return status != 0 ? status : (VT_object_exists(w.dataset) ? 1 : 0);
         },
         Rule::Fails, "a reference that was passed over gives its lock back unchecked", 0, "PRV_refresh#2 "},
    };
}

TEST_F(FailureSweep, DeleteHandlersFailingInTurn) { sweep(cases()); }

}  // namespace
