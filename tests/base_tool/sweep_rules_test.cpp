// The rules of the sweep of dead processes' private entries (jolv_durable.hpp), each met by the situation it
// exists for: an entry of another user, a process of another user (kill answers EPERM), another namespace
// of process ids, an age and an interval at both sides of their bounds (the sweep's clock passed in).
#include <jolv/jolv_durable.hpp>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "file_tree.hpp"
#include "other_user.hpp"
#include "test_env.hpp"

namespace {

using jolvtest::TempDir;
using jolvtest::write_file;

// A process id no process has: a child that ended and was reaped.
pid_t dead_pid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Sets an entry's modification time (no link followed).
void set_mtime(const std::string& path, time_t when) {
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A private name beside "list.txt" of the process pid, with the tag (namespace and host) given.
std::string private_name(long pid, const std::string& tag, int n = 0) {
    return ".list.txt." + std::to_string(pid) + "-" + std::to_string(n) + "-1f-" + tag + ".part";
}

// The sweep of the folder's private names as of now, without the interval between sweeps.
void sweep_at(const std::string& folder, time_t now) {
    const std::string tag = jolv::private_process_tag();
    jolv::sweep_stale_entries_at(folder, now, [&tag](const std::string& name) { return jolv::private_name_pid(name, tag); });
}

// The bounds the rules name, written out here: a test that took them from the code would move with them.
constexpr time_t kHour = 60 * 60;
constexpr time_t kTenMinutes = 10 * 60;

// A clock well in the past, so that the entries' times can be set at both sides of a bound.
const time_t kThen = std::time(nullptr) - 100000;

// An entry unchanged for exactly an hour goes, one a second younger stays; a folder counts as changed
// when anything in it changed (a long write into a file of it does not change the folder's own time).
TEST(SweepRules, AnEntryGoesAfterAnHourUnchangedAndNotASecondBefore) {
    struct Row {
        const char* label;
        bool folder;
    };
    for (const Row& row : {Row{"a file", false}, Row{"a folder whose file is still written", true}}) {
        SCOPED_TRACE(row.label);
        TempDir dir;
        const std::string entry = dir.file(private_name(dead_pid(), jolv::private_process_tag()));
        if (row.folder) {
            ASSERT_EQ(::mkdir(entry.c_str(), 0700), 0);
            write_file(entry + "/growing.job", "x");
            set_mtime(entry + "/growing.job", kThen);
            set_mtime(entry, kThen - 7200);  // the folder's own time: long past
        } else {
            write_file(entry, "x");
            set_mtime(entry, kThen);
        }
        sweep_at(dir.path(), kThen + kHour - 1);
        EXPECT_TRUE(exists(entry)) << "a second short of the hour";
        sweep_at(dir.path(), kThen + kHour);
        EXPECT_FALSE(exists(entry)) << "unchanged for the hour";
    }
}

// A process looks at one folder at most every ten minutes: a sweep within them leaves a stale entry, the
// first one after them removes it (also after a pause of more than ten minutes).
TEST(SweepRules, AFolderIsSweptAtMostEveryTenMinutes) {
    TempDir dir;
    const std::string tag = jolv::private_process_tag();
    const time_t start = kThen;
    jolv::sweep_private_names(dir.path(), start);  // the first sweep of the folder
    const time_t later[] = {start + kTenMinutes, start + 3 * kTenMinutes + 1};
    time_t last = start;
    int n = 0;
    for (const time_t due : later) {
        const std::string entry = dir.file(private_name(dead_pid(), tag, ++n));
        write_file(entry, "x");
        set_mtime(entry, kThen - 2 * kHour);
        jolv::sweep_private_names(dir.path(), last + kTenMinutes - 1);
        EXPECT_TRUE(exists(entry)) << "within ten minutes of the last sweep";
        jolv::sweep_private_names(dir.path(), due);
        EXPECT_FALSE(exists(entry)) << "the first sweep " << due - last << " s after the last";
        last = due;
    }
}

// The entry of another user is never removed, even when it is a dead process's and old: the user's own
// of the same form goes.
TEST(SweepRules, AnEntryOfAnotherUserIsNeverRemoved) {
    if (!jolvtest::can_run_as_other_user()) {
        GTEST_SKIP() << "needs root to make an entry as another user";
    }
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string tag = jolv::private_process_tag();
    const std::string others_file = dir.file(private_name(dead_pid(), tag, 1));
    const std::string others_folder = dir.file(private_name(dead_pid(), tag, 2));
    const std::string own = dir.file(private_name(dead_pid(), tag, 3));
    ASSERT_TRUE(jolvtest::run_as_other_user([&] {
        write_file(others_file, "x");
        return exists(others_file) && ::mkdir(others_folder.c_str(), 0700) == 0;
    }));
    write_file(own, "x");
    for (const std::string& entry : {others_file, others_folder, own}) set_mtime(entry, kThen);
    sweep_at(dir.path(), kThen + 2 * kHour);
    EXPECT_TRUE(exists(others_file)) << "another user's file";
    EXPECT_TRUE(exists(others_folder)) << "another user's folder";
    EXPECT_FALSE(exists(own)) << "the user's own";
}

// kill(pid, 0) answering EPERM is another user's live process: its entry stays. The sweep runs as another
// user, and the entry names this (root's) process.
TEST(SweepRules, AProcessThatMayNotBeSignalledIsAlive) {
    if (!jolvtest::can_run_as_other_user()) {
        GTEST_SKIP() << "needs root to run the sweep as another user";
    }
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string tag = jolv::private_process_tag();
    const std::string of_live_root = dir.file(private_name(getpid(), tag, 1));
    const std::string of_dead = dir.file(private_name(dead_pid(), tag, 2));
    EXPECT_TRUE(jolvtest::run_as_other_user([&] {
        errno = 0;
        const bool eperm = ::kill(getppid(), 0) != 0 && errno == EPERM;
        write_file(of_live_root, "x");
        write_file(of_dead, "x");
        set_mtime(of_live_root, kThen);
        set_mtime(of_dead, kThen);
        sweep_at(dir.path(), kThen + 2 * kHour);
        return eperm && exists(of_live_root) && !exists(of_dead);
    })) << "the live process's entry stays, the dead one's goes";
}

// The tag a process in a new namespace of process ids gives its private names, read there ("" when the
// machine allows no new namespace).
std::string tag_in_a_new_pid_namespace() {
    int out[2];
    if (::pipe(out) != 0) return "";
    const pid_t child = fork();
    if (child == 0) {
        ::close(out[0]);
        if (::unshare(CLONE_NEWPID) != 0) _exit(1);
        const pid_t inner = fork();  // the first process of the new namespace
        if (inner == 0) {
            const std::string tag = jolv::private_process_tag();
            _exit(::write(out[1], tag.data(), tag.size()) == static_cast<ssize_t>(tag.size()) ? 0 : 1);
        }
        int status = 0;
        waitpid(inner, &status, 0);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    ::close(out[1]);
    std::string tag;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) tag.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? tag : "";
}

// A private entry of a process in another namespace of process ids (on this host) is never removed:
// kill(pid, 0) here says nothing of it. The tag of a real second namespace where the machine allows one,
// and one written by the test; the entry of this namespace goes.
TEST(SweepRules, AnEntryOfAnotherPidNamespaceIsNeverRemoved) {
    const std::string own_tag = jolv::private_process_tag();
    ASSERT_FALSE(own_tag.empty()) << "this process's namespace is known";
    std::vector<std::string> other_tags;
    const std::string real = tag_in_a_new_pid_namespace();
    if (real.empty()) {
        std::printf("note: no new namespace of process ids on this machine; the written tag alone\n");
    } else {
        EXPECT_NE(real, own_tag) << "a new namespace names itself";
        other_tags.push_back(real);
    }
    const std::string ns = own_tag.substr(0, own_tag.find('-'));
    other_tags.push_back(ns + "1-" + jolv::private_host_tag());  // another namespace, this host
    TempDir dir;
    const pid_t dead = dead_pid();
    std::vector<std::string> others;
    int n = 0;
    for (const std::string& tag : other_tags) others.push_back(dir.file(private_name(dead, tag, ++n)));
    const std::string own = dir.file(private_name(dead, own_tag, ++n));
    for (const std::string& entry : others) write_file(entry, "x");
    write_file(own, "x");
    for (const std::string& entry : others) set_mtime(entry, kThen);
    set_mtime(own, kThen);
    sweep_at(dir.path(), kThen + 2 * kHour);
    for (const std::string& entry : others) EXPECT_TRUE(exists(entry)) << entry;
    EXPECT_FALSE(exists(own)) << "this namespace's dead process's entry";
}

}  // namespace
