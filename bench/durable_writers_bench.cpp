// The writers whose cost the syncs change, at two sizes: the delete backup of a dataset of N files (each
// copy synced, given its name and its folder synced; the delete log synced once) and the job files of a
// revision holding N datasets (each job file synced at its close, the folder before it is published and
// its parent after). Each run writes into a folder of its own below the world's; the time grows with N.
#include <jolv/jolv_profile.h>

#include <velmora/dsk.h>
#include <velmora/fxr.h>

#include <sys/stat.h>

#include <string>

#include "bench_world.hpp"
#include "jolv_crj_writer.hpp"
#include "jolv_delete_backup.hpp"

namespace {

using jolvbench::World;

// A dataset "Drawing" of N files of 4 KiB each, held by nothing; the backup directory a new folder.
struct BackupWorld : World {
    tag_t dataset = 0;
    void build(int files) {
        static int run = 0;
        start();
        JOLV_SetDisableLocPrefCache(true);
        const std::string backup = dir + "/backup" + std::to_string(++run);
        const char* values[] = {backup.c_str()};
        VT_set_preference("JOLV_DELBackupTopDirCentral", 1, values);
        const char* refs[] = {"file"};
        VT_define_dataset_type("X", nullptr, 0, 1, refs);
        dataset = grant(VT_create_workspace_object("X", "Drawing"));
        const std::string content(4096, 'c');
        for (int i = 0; i < files; ++i)
            VT_add_dataset_ref(dataset, "file", DSK_PART_OF,
                               VT_create_file_object(("f" + std::to_string(i) + ".txt").c_str(), content.c_str(),
                                                     FXR_binary_file));
    }
};

void BM_DeleteBackup(benchmark::State& state) {
    jolvbench::measure_built<BackupWorld>(state, [](BackupWorld& world, int) {
        benchmark::DoNotOptimize(delete_deluxe_check(1, &world.dataset, DeleteRefusals{919500, 919502}));
    });
}

// The revision 4711/A holding N NQPART datasets by ROMB_specification; the destination a new folder.
struct JobWorld : World {
    tag_t revision = 0;
    std::string destination;
    void build(int datasets) {
        static int run = 0;
        start();
        VT_define_dataset_type("NQPART", nullptr, 0, 0, nullptr);
        VT_item_t item = VT_build_item("Item", "4711", "Lever", "A");
        revision = grant(item.revs[0]);
        for (int i = 0; i < datasets; ++i)
            VT_relate(revision, grant(VT_create_workspace_object("NQPART", ("d" + std::to_string(i)).c_str())),
                      "ROMB_specification");
        destination = dir + "/jobs" + std::to_string(++run);
        mkdir(destination.c_str(), 0777);
    }
};

void BM_JobFiles(benchmark::State& state) {
    jolvbench::measure_built<JobWorld>(state, [](JobWorld& world, int) {
        tag_t* targets = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t)));
        targets[0] = world.revision;
        tag_t all = NULLTAG;
        char directory[kJobDirectorySize + 1] = "";
        benchmark::DoNotOptimize(JOLV_fct_CRJ_from_vantix(world.destination.c_str(), "NQPART", "false", "false", &all, 1,
                                                          "JT", "opts", "ST", "false", "currentUserId", "true", "true",
                                                          "IREV", "IREV", "IREV", false, 1, targets, directory));
    });
}

}  // namespace

JOLV_BENCHMARK_AT_TWO_SIZES(BM_DeleteBackup, 10, 100);
JOLV_BENCHMARK_AT_TWO_SIZES(BM_JobFiles, 10, 100);
