// The failure sweep of the delete check with file backup (the harness is in failure_sweep.hpp).
#include <jolv/jolv_profile.h>
#include <jolv/jolv_se.h>

#include <velmora/testing_datasets.h>
#include <velmora/testing_services.h>
#include <velmora/testing_structure.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "delete_objects.hpp"
#include "failure_sweep.hpp"
#include "jolv_delete_backup.hpp"
#include "service_fixture.hpp"

namespace {

using namespace sweeptest;

// anna logged in; the settings read at every call; a backup directory of its own for every run
// (w.dir); a folder with one entry (w.folder); the CATPart dataset "Model 1" (w.dataset) with one
// file, held through the specification relation by 4711/A (w.rev), which the assembly ASM/A uses.
void with_delete_objects(World& w) {
    with_login(w);
    jolvtest::delete_sweep_objects("delete_sweep_", &w.dir, &w.folder, &w.dataset, &w.rev);
}

// As above with the backup directory configured and only the type "X" checked.
void with_backup(World& w) {
    with_delete_objects(w);
    const char* dir[] = {w.dir.c_str()};
    VT_set_preference("JOLV_DELBackupTopDirCentral", 1, dir);
    const char* types[] = {"X"};
    VT_set_preference("JOLV_DEL_DELUXE_TYPES", 1, types);
}

int delete_deluxe(std::vector<tag_t> objects) {
    return jolvtest::call_service_function(JOLV_DeleteDeluxe, UAX_INT_TYPE, {jolvtest::tags_arg(objects)}).status;
}

// Runs with the delete log of the run's directory open.
template <class F> int with_log(World& w, F run) {
    if (!jolvtest::make_folders(w.dir)) return -1;
    jolv::WholeFile log(std::fopen((w.dir + "/delete.log").c_str(), "a"));
    int status = run(&log);
    log.close();
    return status;
}

const char kNameOfARefusal[] = "a refused object's name that cannot be read leaves the refusal's text empty";
const char kLogLine[] = "a delete-log line whose time cannot be written does not stop the export";

std::vector<SweepCase> cases() {
    return {
        {"JOLV_DeleteDeluxe (checks)", with_delete_objects,
         [](World& w) { return delete_deluxe({w.folder, w.dataset}); }, Rule::Fails, kNameOfARefusal, 919500},
        {"JOLV_DeleteDeluxe (backup)", with_backup, [](World& w) { return delete_deluxe({w.folder, w.dataset}); },
         Rule::Fails, "", 919500},
        {"JOLV_DeleteDeluxe (backup, no refusal)", with_backup, [](World& w) { return delete_deluxe({w.dataset}); },
         Rule::Fails, kLogLine, 0, "DTX_date_to_string#2 "},
        {"check_folder", with_delete_objects, [](World& w) { return check_folder(w.folder, 919500); }, Rule::Fails,
         kNameOfARefusal, 919500},
        {"check_dataset", with_delete_objects,
         [](World& w) {
             tag_t revision = NULLTAG;
             return check_dataset(w.dataset, &revision, 919502);
         },
         Rule::Fails, kNameOfARefusal, 919502},
        {"check_revision", with_delete_objects, [](World& w) { return check_revision(w.rev, w.dataset, 919502); },
         Rule::Fails, kNameOfARefusal, 919502},
        {"PerformCentralBackup", with_delete_objects,
         [](World& w) {
             return with_log(w, [&](jolv::WholeFile* log) {
                 return PerformCentralBackup(w.dataset, NULLTAG, w.dir.c_str(), log);
             });
         },
         Rule::Fails, kLogLine, 0, "DTX_date_to_string#2 "},
        {"ExportAllNamedRefs", with_delete_objects,
         [](World& w) {
             return with_log(w, [&](jolv::WholeFile* log) {
                 return ExportAllNamedRefs(w.dataset, w.dir.c_str(), log, "anna", "4711/A", "Model 1", "CATPart");
             });
         },
         Rule::Fails, kLogLine, 0, "DTX_date_to_string "},
        {"WriteToDeleteLog", with_delete_objects,
         [](World& w) {
             return with_log(w, [&](jolv::WholeFile* log) {
                 return WriteToDeleteLog(log, "anna", "p", "n", "t", "/x");
             });
         },
         Rule::Fails},
    };
}

SWEEP_IN_PARTS(FailureSweep, DeleteCheckCallsFailingInTurn, 3, 1) { sweep(cases()); }

}  // namespace
