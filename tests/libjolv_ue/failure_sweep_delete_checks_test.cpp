// The failure sweep of the user exits' delete checks: the pre-condition and the pre-action on a relation to a
// full folder and on a used CAD dataset (the harness is in failure_sweep.hpp).
#include <jolv/jolv_profile.h>
#include <jolv/jolv_ue_actions.h>

#include <velmora/testing_datasets.h>
#include <velmora/testing_structure.h>

#include <cstdarg>
#include <string>

#include "delete_objects.hpp"
#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;

// anna logged in; the settings read at every call; a backup directory of its own for every run (w.dir); a
// folder with one entry (w.folder) related from the revision; the CATPart dataset "Model 1" (w.dataset) with
// one file, held through the specification relation by 4711/A (w.rev), which the assembly ASM/A uses.
void with_delete_objects(World& w) {
    with_login(w);
    jolvtest::delete_sweep_objects("ue_delete_sweep_", &w.dir, &w.folder, &w.dataset, &w.rev);
    const char* dir[] = {w.dir.c_str()};
    VT_set_preference("JOLV_DELBackupTopDirCentral", 1, dir);
    w.item = VT_relate(w.rev, w.folder, "ROMB_reference");  // the relation to the folder
}

int call_action(int (*action)(HKS_message_s*, va_list), tag_t object, ...) {
    va_list args;
    va_start(args, object);
    int status = action(nullptr, args);
    va_end(args);
    return status;
}

const char kNameOfARefusal[] = "a refused object's name that cannot be read leaves the refusal's text empty";
const char kLogLine[] = "a delete-log line whose time cannot be written does not stop the export";

std::vector<SweepCase> cases() {
    return {
        {"JOLV_UE_DelDeluxePreCondition (relation to a full folder)", with_delete_objects,
         [](World& w) { return call_action(JOLV_UE_DelDeluxePreCondition, w.item, w.item); }, Rule::Fails,
         kNameOfARefusal, 919303},
        {"JOLV_UE_DelDeluxePreCondition (used CAD dataset)", with_delete_objects,
         [](World& w) { return call_action(JOLV_UE_DelDeluxePreCondition, w.dataset, w.dataset); }, Rule::Fails,
         kNameOfARefusal, 919304},
        {"JOLV_UE_DelDeluxePreAction", with_delete_objects,
         [](World& w) { return call_action(JOLV_UE_DelDeluxePreAction, w.dataset, w.dataset); }, Rule::Fails,
         kLogLine, 0, "DTX_date_to_string#2 "},
    };
}

SWEEP_IN_PARTS(FailureSweep, DeleteChecksCallsFailingInTurn, 3, 2) { sweep(cases()); }

}  // namespace
