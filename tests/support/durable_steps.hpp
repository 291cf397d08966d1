// What a power cut or a kill would find, read from the file-system steps a CallProbe recorded: whether a
// file and the folders above it were on the disk at a given step, and writers killed at their nth step in
// a forked child, with the leftovers of dead processes aged for the next writer's sweep.
#pragma once
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include <functional>
#include <string>
#include <vector>

#include "call_probe.hpp"
#include "file_tree.hpp"

namespace jolvtest {

inline std::string parent_of(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// The index of the first step (before upto) that is exactly text, at or after from; -1 for none.
inline int exact_step(const std::vector<std::string>& steps, const std::string& text, size_t from, size_t upto) {
    for (size_t i = from; i < upto && i < steps.size(); ++i)
        if (steps[i] == text) return static_cast<int>(i);
    return -1;
}

// The index of the last step before upto that gave path its name ("rename <from> <path>", renameat2 or
// link); -1 for none. *from is the name it had.
inline int naming_step(const std::vector<std::string>& steps, const std::string& path, size_t upto, std::string* from) {
    for (size_t i = std::min(upto, steps.size()); i-- > 0;) {
        const std::string& s = steps[i];
        for (const char* call : {"rename ", "renameat2 ", "link "}) {
            const std::string c = call;
            const std::string tail = " " + path;
            if (s.compare(0, c.size(), c) != 0 || s.size() <= c.size() + tail.size() ||
                s.compare(s.size() - tail.size(), tail.size(), tail) != 0)
                continue;
            *from = s.substr(c.size(), s.size() - c.size() - tail.size());
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Why the folder (made by a recorded mkdir) was not on the disk before step upto, or "": its parent synced
// after the first mkdir of it. A folder no recorded mkdir made was there before.
inline std::string folder_not_durable(const std::vector<std::string>& steps, const std::string& folder, size_t upto) {
    const int made = exact_step(steps, "mkdir " + folder, 0, upto);
    if (made < 0) return "";
    if (exact_step(steps, "fsync " + parent_of(folder), made + 1, upto) < 0)
        return "the parent of " + folder + " not synced after its mkdir";
    return "";
}

// Why the file, and every folder above it up to and with top, was not on the disk before step upto, or
// "": a file renamed (or linked) into its name has its data synced before that (under its old name or
// the new one) and its folder synced after it; a file written in place (a log appended to) has its data
// synced and its folder synced after that (its name may be new).
inline std::string not_durable(const std::vector<std::string>& steps, size_t upto, const std::string& path,
                               const std::string& top) {
    std::string from;
    const int named = naming_step(steps, path, upto, &from);
    int after = 0;
    if (named >= 0) {
        if (exact_step(steps, "fsync " + from, 0, named) < 0 && exact_step(steps, "fsync " + path, named + 1, upto) < 0)
            return "the data of " + path + " not synced before the delete";
        after = named + 1;
    } else {
        const int synced = exact_step(steps, "fsync " + path, 0, upto);
        if (synced < 0) return "the data of " + path + " not synced before the delete";
        after = synced + 1;
    }
    if (exact_step(steps, "fsync " + parent_of(path), after, upto) < 0)
        return "the name of " + path + " not synced before the delete";
    for (std::string folder = parent_of(path);; folder = parent_of(folder)) {
        const std::string why = folder_not_durable(steps, folder, upto);
        if (!why.empty()) return why;
        if (folder == top || folder.size() <= top.size()) break;
    }
    return "";
}

// Runs fn in a forked child that is killed just before its nth call of that kind under folder (see
// CallProbe::kill_before). True when the child was killed there, false when it ran to its end.
inline bool run_killed(const std::string& folder, const std::string& call, int nth, const std::function<void()>& fn) {
    const pid_t child = fork();
    if (child == 0) {
        CallProbe::kill_before(folder, call, nth);
        fn();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Every entry below the folder (files and folders, not the folder itself), as paths relative to it.
inline void entries_below(const std::string& root, const std::string& relative, std::vector<std::string>* out) {
    DIR* d = opendir((root + relative).c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = relative + "/" + name;
        out->push_back(path);
        struct stat st;
        if (lstat((root + path).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) entries_below(root, path, out);
    }
    closedir(d);
}

inline std::vector<std::string> entries_below(const std::string& root) {
    std::vector<std::string> out;
    entries_below(root, "", &out);
    return out;
}

// Sets the times of every entry below the folder (no link followed) two hours back: what a dead process
// left there has not changed for an hour.
inline void age_entries_below(const std::string& root) {
    for (const std::string& entry : entries_below(root)) {
        struct timeval times[2];
        gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= 2 * 60 * 60;
        times[1] = times[0];
        lutimes((root + entry).c_str(), times);
    }
}

// The hidden entries below the folder (a name beginning with "."): a writer's private files and folders.
inline std::vector<std::string> hidden_entries_below(const std::string& root) {
    std::vector<std::string> hidden;
    for (const std::string& entry : entries_below(root))
        if (entry.compare(entry.rfind('/') + 1, 1, ".") == 0) hidden.push_back(entry);
    return hidden;
}


// Expects the published folder's files synced, then the folder, before the one rename that refuses a taken
// name published it, its parent synced after that, and no claim of the final name (no mkdir of it).
inline void expect_folder_synced_before_published(const std::vector<std::string>& steps, const std::string& folder) {
    std::string from;
    const int renamed = naming_step(steps, folder, steps.size(), &from);
    ASSERT_GE(renamed, 0) << ::testing::PrintToString(steps);
    EXPECT_EQ(steps[renamed].rfind("renameat2 ", 0), 0u) << steps[renamed];
    const int folder_synced = exact_step(steps, "fsync " + from, 0, renamed);
    EXPECT_GE(folder_synced, 0) << "the folder before it is published: " << ::testing::PrintToString(steps);
    const std::vector<std::string> files = names_in(folder);
    EXPECT_FALSE(files.empty());
    for (const std::string& name : files) {
        const int synced = exact_step(steps, "fsync " + from + "/" + name, 0, renamed);
        EXPECT_GE(synced, 0) << name << " before the folder is published: " << ::testing::PrintToString(steps);
        EXPECT_LT(synced, folder_synced) << name << " before its folder";
    }
    EXPECT_GE(exact_step(steps, "fsync " + parent_of(folder), renamed + 1, steps.size()), 0)
        << "the parent after the folder is published: " << ::testing::PrintToString(steps);
    EXPECT_EQ(exact_step(steps, "mkdir " + folder, 0, steps.size()), -1) << "no claim of the final name";
}

// The final name of a staged folder's private folder (".<name>.<pid>-<n>-<clock>-<host>.part"), "" for a
// name that is none.
inline std::string staged_final_name(const std::string& private_name) {
    if (private_name.size() < 2 || private_name[0] != '.') return "";
    const std::string::size_type dot = private_name.find('.', 1);
    return dot == std::string::npos ? "" : private_name.substr(1, dot - 1);
}

// A peer taking the final name of the folder being staged in the folder *data (a std::string): a
// VT_before_call hook.
inline void take_staged_name(void* data) {
    const std::string& folder = *static_cast<const std::string*>(data);
    for (const std::string& name : names_in(folder)) {
        const std::string final_name = staged_final_name(name);
        if (!final_name.empty()) mkdir((folder + "/" + final_name).c_str(), 0777);
    }
}

// A kill point of a job-folder writer: the nth call of that kind below the destination; must_kill says
// that the writer makes that call (the others are kill points of the earlier claim of the final name).
struct FolderKill {
    const char* call;
    int nth;
    bool must_kill;
};

inline std::vector<FolderKill> job_folder_kills(int fsyncs) {
    std::vector<FolderKill> kills = {{"mkdir", 1, true}, {"renameat2", 1, true}, {"mkdir", 2, false},
                                     {"rename", 1, false}};
    for (int n = 1; n <= fsyncs; ++n) kills.push_back({"fsync", n, true});
    return kills;
}

// What a destination holds after kills and one clean run: only whole job folders (each with the files
// named, none empty), nothing hidden.
inline void expect_only_whole_job_folders(const std::string& destination, const std::vector<std::string>& files) {
    const std::vector<std::string> folders = names_in(destination);
    EXPECT_FALSE(folders.empty());
    for (const std::string& name : folders) {
        EXPECT_NE(name[0], '.') << "nothing of the dead processes left: " << name;
        if (name[0] == '.') continue;
        const std::string folder = destination + "/" + name;
        EXPECT_EQ(names_in(folder), files) << "a whole job folder: " << name;
        for (const std::string& file : names_in(folder)) {
            struct stat st {};
            EXPECT_TRUE(lstat((folder + "/" + file).c_str(), &st) == 0 && st.st_size > 0) << name << "/" << file;
        }
    }
}

// For each kill point, a destination of its own (fresh() makes it): the writer (write, its status) is
// killed there in a forked child, what it left is aged, and one clean run follows in this process: it
// answers 0, or refused (refused) when the killed child had published a folder of the same name already.
inline void expect_killed_job_writers_leave_no_job_folder(const std::vector<FolderKill>& kills,
                                                          const std::function<std::string()>& fresh,
                                                          const std::function<int(const std::string&)>& write,
                                                          int refused, const std::vector<std::string>& files) {
    for (const FolderKill& k : kills) {
        SCOPED_TRACE(std::string("killed before ") + k.call + " " + std::to_string(k.nth));
        const std::string destination = fresh();
        const bool killed = run_killed(destination, k.call, k.nth, [&] { (void)write(destination); });
        if (k.must_kill) {
            EXPECT_TRUE(killed) << "the writer makes that call";
        }
        const std::vector<std::string> published = names_in(destination);
        age_entries_below(destination);
        const int status = write(destination);
        if (status != 0) {
            EXPECT_EQ(status, refused);
            EXPECT_TRUE(std::any_of(published.begin(), published.end(), [](const std::string& n) { return n[0] != '.'; }))
                << "refused only for a name the killed writer had published";
        }
        expect_only_whole_job_folders(destination, files);
    }
}

// For each sync below a fresh destination in turn (the files', the private folder's, the destination's
// after the rename), the nth fails with EIO: the writer (write, its status) answers one of its failures
// (refused), no job folder stands under a final name and nothing hidden is left. Rows until the writer
// makes no nth sync (it then answers 0).
inline void expect_failed_syncs_leave_no_job(const std::function<std::string()>& fresh,
                                             const std::function<int(const std::string&)>& write,
                                             const std::set<int>& refused) {
    for (int nth = 1; nth < 20; ++nth) {
        SCOPED_TRACE("the sync " + std::to_string(nth) + " fails");
        const std::string destination = fresh();
        FailingCall sync("fsync", EIO, destination, nth);
        const int status = write(destination);
        if (sync.failed() == 0) {
            EXPECT_EQ(status, 0) << "no sync failed";
            EXPECT_GE(nth, 3) << "the files, the folder and the destination are synced";
            return;
        }
        SCOPED_TRACE("failed: fsync " + sync.failed_path());
        EXPECT_EQ(refused.count(status), 1u) << status;
        EXPECT_EQ(names_in(destination), std::vector<std::string>{}) << "no job folder, nothing hidden";
    }
    ADD_FAILURE() << "the writer never ran without a failed sync";
}

// A destination whose renameat2 cannot refuse a taken name (EINVAL) and whose rename of a folder over an
// existing (empty) one is refused (EPERM, as vfat through FUSE answers): the writer answers 0 and the job
// folder stands whole, never claimed by a mkdir of its final name.
inline void expect_jobs_written_without_rename_flags(const std::function<std::string()>& fresh,
                                                     const std::function<int(const std::string&)>& write,
                                                     const std::vector<std::string>& files) {
    const std::string destination = fresh();
    FailingCall no_flags("renameat2", EINVAL, destination);
    FailingCall no_rename_over("rename", EPERM, destination);
    no_rename_over.onto_existing_only();
    CallProbe probe(destination);
    EXPECT_EQ(write(destination), 0);
    EXPECT_GT(no_flags.failed(), 0);
    expect_only_whole_job_folders(destination, files);
    const std::vector<std::string> folders = names_in(destination);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(exact_step(probe.steps(), "mkdir " + destination + "/" + folders[0], 0, probe.steps().size()), -1)
        << "no claim of the final name: " << ::testing::PrintToString(probe.steps());
}

}  // namespace jolvtest
