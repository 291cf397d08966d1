// The failure sweep of the short-form job-file writer (the harness is in failure_sweep.hpp).
#include <velmora/hpa.h>
#include <velmora/urg.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_structure.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "jolv_crj_writer.hpp"

namespace {

using namespace sweeptest;

// anna logged in (dba); the revision w.rev with the NQPART dataset "d1" by ROMB_specification and a
// BOM view revision with one occurrence; a destination of its own for every run (w.dir).
void with_job_files(World& w) {
    // Raised before use, so the first directory is crj_sweep_1 under VL_TMP_DIR or /tmp; each run
    // in the process writes to a fresh one.
    static int run = 0;
    with_login(w);
    const char* tmp = std::getenv("VL_TMP_DIR");
    w.dir = std::string(tmp ? tmp : "/tmp") + "/crj_sweep_" + std::to_string(++run);
    mkdir(w.dir.c_str(), 0777);
    VT_define_dataset_type("NQPART", nullptr, 0, 0, nullptr);
    // The type name is the one the "datasets" row passes to write(), which is what makes this
    // dataset the subject of that row.
    w.dataset = VT_create_workspace_object("NQPART", "d1");
    VT_relate(w.rev, w.dataset, "ROMB_specification");
    tag_t bvr = VT_create_bvr(VT_create_bom_view(w.item, VT_define_view_type("view")), w.rev, true);
    VT_add_occurrence(bvr, VT_build_item("Item", "C/1", "Child", "A").revs[0], nullptr, nullptr);
}

// Calls the writer for the one revision; types is the only argument that differs between the rows.
int write(World& w, const char* types) {
    tag_t* targets = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t)));
    // This allocation is a toolkit call too, so the sweep can make it fail; the run then ends with
    // 2002 before the writer is reached.
    if (!targets) return 2002;
    targets[0] = w.rev;
    // The writer gets a list of one entry, and that entry is the null tag.
    tag_t all = NULLTAG;
    // One character more than the directory size leaves room for the terminator. The text written
    // there is not looked at, only the status.
    char directory[kJobDirectorySize + 1] = "";
    return JOLV_fct_CRJ_from_vantix(w.dir.c_str(), types, "true", "false", &all, 1, "JT", "o", "ST", "false",
                                    "currentUserId", "true", "true", "IREV", "IREV", "IREV", false, 1, targets,
                                    directory);
}

const char kHeaderValues[] =
    "a failing user, person, mail or city query leaves that value empty, a failing directory name refuses the "
    "call as a directory not made, a failing object-type query of the item, a dataset's name query and the "
    "BOM lines' queries leave their line empty; the id string is read for the log only";

std::vector<SweepCase> cases() {
    return {
        {"JOLV_fct_CRJ_from_vantix (datasets)", with_job_files, [](World& w) { return write(w, "NQPART"); },
         Rule::GoesOn, kHeaderValues},
        {"JOLV_fct_CRJ_from_vantix (Item)", with_job_files, [](World& w) { return write(w, "Item"); }, Rule::GoesOn,
         kHeaderValues},
        {"JOLV_getGroupFullName", with_job_files,
         [](World&) {
             tag_t group = NULLTAG;
             // The look-up only prepares the argument and its status is dropped. If it fails,
             // group stays NULLTAG, which is why the row excuses URG_find_group.
             URG_find_group("dba", &group);
             char name[1024] = "";
             return JOLV_getGroupFullName(group, name);
         },
         Rule::Fails, "", 0, "URG_find_group "},
        {"JOLV_buildDirName", with_job_files,
         [](World&) {
             // Room for 256 characters and the terminator.
             char name[257] = "";
             return JOLV_buildDirName(name);
         },
         Rule::Fails},
        {"JOLV_write_bom_infos", with_job_files,
         [](World& w) {
             // A temporary file without a name, removed by the system once it is closed, so this
             // row leaves nothing in w.dir.
             jolv::WholeFile f(std::tmpfile());
             int rc = JOLV_write_bom_infos(f, w.rev);
             // A failed close means the lines did not all reach the file; it is answered as 1 in
             // place of the function's own status.
             return f.close() ? rc : 1;
         },
         Rule::GoesOn, "its status is not used; a failing type or name query leaves its line empty"},
    };
}

SWEEP_IN_PARTS(FailureSweep, JobFileWriterCallsFailingInTurn, 2, 1) { sweep(cases()); }

}  // namespace
