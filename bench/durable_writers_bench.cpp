// The writers whose cost the syncs change, at two sizes: the delete backup of a dataset of N files (their
// write-back started together, each copy synced and given its name, their folder synced once after the last;
// the delete log synced once) and the job files of a
// revision holding N datasets (each job file synced at its close, the folder before it is published and
// its parent after). Each run writes into a folder of its own below the world's; the time grows with N.
// Beside each, its floor: a careful writer of the very files that writer made (written all, their write-back
// started together, each synced, each renamed to its name, and each folder synced once), so that the ratio
// suite / floor says what the suite's own way of syncing costs.
#include <jolv/jolv_profile.h>

#include <velmora/dsk.h>
#include <velmora/fxr.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bench_world.hpp"
#include "jolv_crj_writer.hpp"
#include "jolv_delete_backup.hpp"

namespace {

using jolvbench::World;

// The regular files below a folder as (path relative to it, content), and the folders below it.
struct FileTree {
    std::vector<std::string> folders;
    std::vector<std::pair<std::string, std::string>> files;
};

void read_tree(const std::string& top, const std::string& below, FileTree& tree) {
    DIR* dir = opendir((top + below).c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string relative = below + "/" + name;
        struct stat st{};
        if (lstat((top + relative).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            tree.folders.push_back(relative);
            read_tree(top, relative, tree);
        } else if (S_ISREG(st.st_mode)) {
            std::ifstream in(top + relative, std::ios::binary);
            tree.files.emplace_back(relative, std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
    closedir(dir);
}

void sync_path(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return;
    benchmark::DoNotOptimize(fsync(fd));
    close(fd);
}

// The floor: the tree's files written under private names, their write-back started together, each synced
// and renamed to its name, then every folder synced once, and the parent of the top folder.
void write_carefully(const std::string& top, const FileTree& tree) {
    mkdir(top.c_str(), 0777);
    for (const std::string& folder : tree.folders) mkdir((top + folder).c_str(), 0777);
    std::vector<int> fds;
    fds.reserve(tree.files.size());
    for (const auto& [name, content] : tree.files) {
        const int fd = open((top + name + ".part").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(write(fd, content.data(), content.size()));
        benchmark::DoNotOptimize(sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE));
        fds.push_back(fd);
    }
    for (size_t i = 0; i < fds.size(); ++i) {
        benchmark::DoNotOptimize(fsync(fds[i]));
        close(fds[i]);
        const std::string name = top + tree.files[i].first;
        benchmark::DoNotOptimize(rename((name + ".part").c_str(), name.c_str()));
    }
    for (const std::string& folder : tree.folders) sync_path(top + folder, O_RDONLY | O_DIRECTORY);
    sync_path(top, O_RDONLY | O_DIRECTORY);
    sync_path(top.substr(0, top.rfind('/')), O_RDONLY | O_DIRECTORY);
}

// A world of the writer W, run once untimed to learn the files it makes; each floor run writes those files
// carefully into a folder of its own.
template <class W>
struct FloorWorld : W {
    FileTree tree;
    std::string target;
    void build(int n) {
        static int run = 0;
        W::build(n);
        tree = FileTree{};
        read_tree(W::written(), "", tree);
        target = W::dir + "/floor" + std::to_string(++run);
    }
};

template <class W>
void floor_of(benchmark::State& state) {
    jolvbench::measure_built<FloorWorld<W>>(state, [](FloorWorld<W>& world, int) {
        write_carefully(world.target, world.tree);
    });
}

// A dataset "Drawing" of N files of 4 KiB each, held by nothing; the backup directory a new folder.
struct BackupWorld : World {
    tag_t dataset = 0;
    std::string backup;
    void build(int files) {
        static int run = 0;
        start();
        JOLV_SetDisableLocPrefCache(true);
        backup = dir + "/backup" + std::to_string(++run);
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

bool back_up(BackupWorld& world) {
    return delete_deluxe_check(1, &world.dataset, DeleteRefusals{919500, 919502}) == 0;
}

void BM_DeleteBackup(benchmark::State& state) {
    jolvbench::measure_built<BackupWorld>(state, [](BackupWorld& world, int) {
        benchmark::DoNotOptimize(back_up(world));
    });
}

// The backup once made, its folder read as the floor's files.
struct BackedUpWorld : BackupWorld {
    void build(int files) {
        BackupWorld::build(files);
        benchmark::DoNotOptimize(back_up(*this));
    }
    const std::string& written() const { return backup; }
};

void BM_DeleteBackupFloor(benchmark::State& state) { floor_of<BackedUpWorld>(state); }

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

bool write_job_files(JobWorld& world) {
    tag_t* targets = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t)));
    targets[0] = world.revision;
    tag_t all = NULLTAG;
    char directory[kJobDirectorySize + 1] = "";
    return JOLV_fct_CRJ_from_vantix(world.destination.c_str(), "NQPART", "false", "false", &all, 1, "JT", "opts",
                                    "ST", "false", "currentUserId", "true", "true", "IREV", "IREV", "IREV", false, 1,
                                    targets, directory) == 0;
}

void BM_JobFiles(benchmark::State& state) {
    jolvbench::measure_built<JobWorld>(state, [](JobWorld& world, int) {
        benchmark::DoNotOptimize(write_job_files(world));
    });
}

// The job files once written, their destination read as the floor's files.
struct WrittenJobWorld : JobWorld {
    void build(int datasets) {
        JobWorld::build(datasets);
        benchmark::DoNotOptimize(write_job_files(*this));
    }
    const std::string& written() const { return destination; }
};

void BM_JobFilesFloor(benchmark::State& state) { floor_of<WrittenJobWorld>(state); }

}  // namespace

JOLV_BENCHMARK_AT_TWO_SIZES_ON_THE_CLOCK(BM_DeleteBackup, 10, 100);
JOLV_BENCHMARK_AT_TWO_SIZES_ON_THE_CLOCK(BM_JobFiles, 10, 100);
JOLV_BENCHMARK_AT_TWO_SIZES_ON_THE_CLOCK(BM_DeleteBackupFloor, 10, 100);
JOLV_BENCHMARK_AT_TWO_SIZES_ON_THE_CLOCK(BM_JobFilesFloor, 10, 100);
