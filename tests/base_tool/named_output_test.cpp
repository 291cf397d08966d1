// An output named from outside is written, never replaced: a device, a pipe or a link stays what it is;
// what killed processes leave beside a name is removed by the next writer, and nothing else is.
#include <jolv/jolv_staged_folder.hpp>
#include <jolv/jolv_whole_file.hpp>

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "call_probe.hpp"
#include "file_tree.hpp"
#include "test_env.hpp"

using jolvtest::names_in;
using jolvtest::read_file;
using jolvtest::TempDir;
using jolvtest::write_file;
using Names = std::vector<std::string>;

namespace {

bool write_named(const std::string& path, const std::string& text, jolv::AtFinalName rule) {
    jolv::StagedFile staged;
    if (!staged.open(path, 0666, rule)) return false;
    staged.file().put(text);
    return staged.commit();
}

mode_t kind_of(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Reads a named pipe to its end in a thread of its own.
struct PipeReader {
    explicit PipeReader(const std::string& path)
        : thread([this, path] { got = read_file(path); }) {}
    ~PipeReader() {
        if (thread.joinable()) thread.join();
    }
    std::string take() {
        thread.join();
        return got;
    }
    std::string got;
    std::thread thread;
};

// A process id that no process of this host holds: a child that has ended and been reaped.
pid_t dead_pid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// Sets a file's times (not following a link) two hours back: it has not changed for an hour.
void age(const std::string& path, int seconds = 2 * 60 * 60) {
    struct timeval times[2];
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    lutimes(path.c_str(), times);
}

// Runs step in a forked child that has become the unprivileged user uid (its group too), its umask 0:
// whether it answered true. Call only as root.
bool as_user(uid_t uid, const std::function<bool()>& step) {
    const pid_t child = fork();
    if (child == 0) {
        umask(0);
        if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) _exit(3);
        _exit(step() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another user makes <folder>/<name> with the mode: true when it did. The child reaches the folder through
// a descriptor opened before it gave up root (the test's folders above it are root's own).
bool made_by_user(uid_t uid, const std::string& folder, const std::string& name, mode_t mode) {
    const int at = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return false;
    const bool made = as_user(uid, [&] {
        const int fd = openat(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        return fd >= 0 && write(fd, "theirs\n", 7) == 7 && close(fd) == 0;
    });
    close(at);
    return made;
}

// The mode a new file of this process gets: what it asks, less its umask.
mode_t writers_mode(mode_t asked) {
    const mode_t mask = umask(0);
    umask(mask);
    return asked & ~mask;
}

// Reads what stands in a pipe's read end now (its write ends closed), to its end.
std::string drain(int fd) {
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
    return got;
}

}  // namespace

// A link an administrator made is followed as a shell's redirection follows it: the file it names gets the
// whole new content, the link stays; a chain of links and a relative link alike, a dangling link makes
// the file it names. In a shared folder no link is followed: the rename replaces the link.
TEST(NamedOutput, ALinkIsFollowedOutsideSharedFoldersAndReplacedInThem) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("elsewhere").c_str(), 0755), 0);
    const std::string target = dir.file("elsewhere/list.txt");
    struct Case {
        const char* what;
        std::string link_text;  // what the link at the name says
        std::string written;    // the file that gets the content
    };
    const std::vector<Case> cases = {
        {"absolute link", target, target},
        {"relative link", "elsewhere/list.txt", target},
        {"dangling link", dir.file("elsewhere/new.txt"), dir.file("elsewhere/new.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(target, "old list\n");
        const std::string name = dir.file("out.txt");
        unlink(name.c_str());
        ASSERT_EQ(symlink(c.link_text.c_str(), name.c_str()), 0);
        ASSERT_TRUE(write_named(name, "new list\n", jolv::AtFinalName::Follow)) << std::strerror(errno);
        EXPECT_EQ(kind_of(name), static_cast<mode_t>(S_IFLNK)) << "the link stays a link";
        EXPECT_EQ(read_file(c.written), "new list\n");
        EXPECT_EQ(names_in(dir.path()), (Names{"elsewhere", "out.txt"})) << "nothing private beside the link";
        unlink(dir.file("elsewhere/new.txt").c_str());
    }
    // a chain: out.txt -> hop.txt -> elsewhere/list.txt
    write_file(target, "old list\n");
    unlink(dir.file("out.txt").c_str());
    ASSERT_EQ(symlink("elsewhere/list.txt", dir.file("hop.txt").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("hop.txt").c_str(), dir.file("out.txt").c_str()), 0);
    ASSERT_TRUE(write_named(dir.file("out.txt"), "chained\n", jolv::AtFinalName::Follow));
    EXPECT_EQ(kind_of(dir.file("hop.txt")), static_cast<mode_t>(S_IFLNK));
    EXPECT_EQ(read_file(target), "chained\n");

    // a link in a shared folder (sticky, writable by all, as the temporary folder is) is not followed,
    // whatever the rule: the rename replaces it
    ASSERT_EQ(mkdir(dir.file("shared").c_str(), 0777), 0);
    ASSERT_EQ(chmod(dir.file("shared").c_str(), 01777), 0);
    ASSERT_EQ(symlink(target.c_str(), dir.file("shared/out.txt").c_str()), 0);
    ASSERT_TRUE(write_named(dir.file("shared/out.txt"), "shared\n", jolv::AtFinalName::Follow));
    EXPECT_EQ(kind_of(dir.file("shared/out.txt")), static_cast<mode_t>(S_IFREG));
    EXPECT_EQ(read_file(target), "chained\n") << "the link's target is not written";

    // the shared folder's rule: the link is replaced, its target left alone
    ASSERT_TRUE(write_named(dir.file("out.txt"), "mine\n", jolv::AtFinalName::NoFollow));
    EXPECT_EQ(kind_of(dir.file("out.txt")), static_cast<mode_t>(S_IFREG));
    EXPECT_EQ(read_file(dir.file("out.txt")), "mine\n");
    EXPECT_EQ(read_file(target), "chained\n");
}

// A named pipe and a character device are opened and written in place: the reader gets every byte, the
// node stays what it was, and a failed write is a failure that removes nothing.
TEST(NamedOutput, APipeAndADeviceAreWrittenInPlace) {
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        PipeReader reader(fifo);
        ASSERT_TRUE(write_named(fifo, "through the pipe\n", jolv::AtFinalName::Follow)) << std::strerror(errno);
        EXPECT_EQ(reader.take(), "through the pipe\n");
    }
    EXPECT_EQ(kind_of(fifo), static_cast<mode_t>(S_IFIFO));
    EXPECT_EQ(names_in(dir.path()), Names{"pipe"});

    // A device: a private one of the test's own where it may make one (root), else the machine's.
    std::string null_device = "/dev/null", full_device = "/dev/full";
    if (geteuid() == 0) {
        null_device = dir.file("null");
        full_device = dir.file("full");
        ASSERT_EQ(mknod(null_device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
        ASSERT_EQ(mknod(full_device.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << std::strerror(errno);
    }
    EXPECT_TRUE(write_named(null_device, "gone\n", jolv::AtFinalName::Follow)) << std::strerror(errno);
    EXPECT_EQ(kind_of(null_device), static_cast<mode_t>(S_IFCHR));
    jolv::StagedFile full;
    ASSERT_TRUE(full.open(full_device, 0666, jolv::AtFinalName::Follow)) << std::strerror(errno);
    EXPECT_TRUE(full.in_place());
    full.file().put("no room\n");
    EXPECT_FALSE(full.commit()) << "a device that takes no byte is no success";
    EXPECT_EQ(full.error(), ENOSPC);
    EXPECT_EQ(kind_of(full_device), static_cast<mode_t>(S_IFCHR)) << "the device is not removed";
    // a link to the device (as /dev/stdout is one): the device is written, the link stays
    const std::string link = dir.file("to-null");
    ASSERT_EQ(symlink(null_device.c_str(), link.c_str()), 0);
    EXPECT_TRUE(write_named(link, "gone\n", jolv::AtFinalName::Follow));
    EXPECT_EQ(kind_of(link), static_cast<mode_t>(S_IFLNK));
    EXPECT_EQ(kind_of(null_device), static_cast<mode_t>(S_IFCHR));
}

// A new file of one's own: made only under a free name (a file or a link there, even one to nowhere,
// refuses it with EEXIST and nothing is made where the link points), write-only, not handed to a program
// the process starts, with the mode asked less the umask; the stream form alike.
TEST(NamedOutput, ANewFileOfOnesOwnIsMadeOnlyUnderAFreeName) {
    TempDir dir;
    const int fd = jolv::create_own_file(dir.file("own.txt"), 0640);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_WRONLY);
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, writers_mode(0640));
    close(fd);
    write_file(dir.file("taken.txt"), "keep\n");
    ASSERT_EQ(symlink(dir.file("nowhere.txt").c_str(), dir.file("link.txt").c_str()), 0);
    for (const char* name : {"own.txt", "taken.txt", "link.txt"}) {
        SCOPED_TRACE(name);
        errno = 0;
        EXPECT_EQ(jolv::create_own_file(dir.file(name), 0600), -1);
        EXPECT_EQ(errno, EEXIST);
        errno = 0;
        EXPECT_EQ(jolv::create_own_stream(dir.file(name), 0600), nullptr);
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(read_file(dir.file("taken.txt")), "keep\n");
    EXPECT_EQ(names_in(dir.path()), (Names{"link.txt", "own.txt", "taken.txt"}));
    std::FILE* stream = jolv::create_own_stream(dir.file("stream.txt"), 0600);
    ASSERT_NE(stream, nullptr) << std::strerror(errno);
    EXPECT_EQ(fcntl(fileno(stream), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    EXPECT_EQ(std::fputs("mine\n", stream) >= 0 && std::fclose(stream) == 0, true);
    EXPECT_EQ(read_file(dir.file("stream.txt")), "mine\n");
}

// The names of the process's own descriptors (/dev/fd/N, /proc/self/fd/N, a link of the caller's to one:
// /dev/stdout is such a link) are written through the descriptor, whatever it is: a pipe gets the bytes,
// a file the caller opened gets them at its offset (nothing truncated, the file not replaced), and
// neither the staged writers nor the in-place opening of a log renames, removes or truncates anything.
TEST(NamedOutput, TheNamesOfTheProcesssDescriptorsAreWrittenThroughThem) {
    TempDir dir, links;
    const auto names = [&links](int fd) {
        const std::string number = std::to_string(fd), link = links.file("to-fd" + number);
        symlink(("/dev/fd/" + number).c_str(), link.c_str());
        return std::vector<std::string>{"/dev/fd/" + number, "/proc/self/fd/" + number, link};
    };
    for (int kind = 0; kind < 2; ++kind) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        for (const std::string& name : names(ends[1])) {
            SCOPED_TRACE(name);
            if (kind == 0) {
                ASSERT_TRUE(write_named(name, "staged\n", jolv::AtFinalName::Follow)) << std::strerror(errno);
            } else {
                jolv::WholeFile log(jolv::open_named_output(name, O_APPEND, 0666, "a"));
                EXPECT_TRUE(log.put("log\n") && log.close()) << std::strerror(errno);
            }
        }
        close(ends[1]);
        EXPECT_EQ(drain(ends[0]), kind == 0 ? "staged\nstaged\nstaged\n" : "log\nlog\nlog\n");
        close(ends[0]);
    }
    const std::string console = dir.file("console.txt");
    const int fd = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "console\n", 8), 8);
    struct stat before {};
    ASSERT_EQ(fstat(fd, &before), 0);
    for (const std::string& name : names(fd)) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(write_named(name, "list\n", jolv::AtFinalName::Follow)) << std::strerror(errno);
        jolv::WholeFile log(jolv::open_named_output(name, O_TRUNC, 0666, "w"));
        EXPECT_TRUE(log.put("log\n") && log.close()) << std::strerror(errno);
    }
    ASSERT_EQ(write(fd, "console again\n", 14), 14) << "the caller's descriptor stays open";
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_APPEND, 0) << "the caller's descriptor is not set to append";
    struct stat after {};
    ASSERT_EQ(stat(console.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the caller's file is not replaced";
    EXPECT_EQ(read_file(console), "console\nlist\nlog\nlist\nlog\nlist\nlog\nconsole again\n");
    close(fd);
    EXPECT_EQ(names_in(dir.path()), Names{"console.txt"}) << "nothing private left";

    // a descriptor open for reading only is refused, and nothing is made
    const int reading = open(console.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reading, 0);
    jolv::StagedFile staged;
    errno = 0;
    EXPECT_FALSE(staged.open("/proc/self/fd/" + std::to_string(reading), 0666, jolv::AtFinalName::Follow));
    EXPECT_EQ(errno, EBADF);
    close(reading);
    EXPECT_EQ(read_file(console), "console\nlist\nlog\nlist\nlog\nlist\nlog\nconsole again\n");
}

// A regular file replaced by the rename keeps its mode (not the set-id bits), whichever bits it has; a
// folder at the name is refused; a loop of links is refused; nothing is left behind by a refusal.
TEST(NamedOutput, AReplacedFileKeepsItsModeAndWhatCannotBeWrittenIsRefused) {
    TempDir dir;
    const std::string list = dir.file("list.txt");
    for (mode_t mode : {0640, 0600, 0664, 0604, 0444, 04755}) {
        SCOPED_TRACE(mode);
        write_file(list, "old\n");
        ASSERT_EQ(chmod(list.c_str(), mode), 0);
        ASSERT_TRUE(write_named(list, "new\n", jolv::AtFinalName::Follow));
        struct stat st {};
        ASSERT_EQ(stat(list.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode & 0777u);
        EXPECT_EQ(read_file(list), "new\n");
    }

    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("loop-b", dir.file("loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", dir.file("loop-b").c_str()), 0);
    for (const auto& [name, reason] : std::vector<std::pair<std::string, int>>{{"folder", EISDIR}, {"loop-a", ELOOP}}) {
        SCOPED_TRACE(name);
        const Names before = names_in(dir.path());
        jolv::StagedFile staged;
        errno = 0;
        EXPECT_FALSE(staged.open(dir.file(name), 0666, jolv::AtFinalName::Follow));
        EXPECT_EQ(errno, reason) << std::strerror(errno);
        EXPECT_EQ(names_in(dir.path()), before);
    }
}

// Root's output over a file another user made in a folder where anyone may make files (sticky, or
// writable by all) is root's, with the mode root's writer gives: the user who planted the file cannot
// rewrite what root wrote under its name. In a folder of root's own the file keeps its owner and mode.
TEST(NamedOutput, AFileReplacedWhereAnyoneMayHaveMadeItBecomesTheWritersOwn) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's file needs a child that drops from root to uid 4242";
    constexpr uid_t kOther = 4242;
    TempDir dir;
    const struct {
        const char* what;
        mode_t folder_mode;
        bool writers;  // the new file is the writer's (else it keeps the old owner and mode)
    } cases[] = {
        {"sticky, writable by all", 01777, true},
        {"writable by all", 0777, true},
        {"sticky", 01755, true},
        {"root's own", 0755, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir.file("folder" + std::to_string(++n));
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folder_mode | 0777), 0);  // the other user makes its file
        ASSERT_TRUE(made_by_user(kOther, folder, "list.txt", 0666));
        ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
        const std::string list = folder + "/list.txt";
        ASSERT_TRUE(write_named(list, "root's list\n", jolv::AtFinalName::Follow)) << std::strerror(errno);
        struct stat st {};
        ASSERT_EQ(stat(list.c_str(), &st), 0);
        EXPECT_EQ(read_file(list), "root's list\n");
        if (c.writers) {
            EXPECT_EQ(st.st_uid, geteuid());
            EXPECT_EQ(st.st_gid, getegid());
            EXPECT_EQ(st.st_mode & 07777, writers_mode(0666));
        } else {
            EXPECT_EQ(st.st_uid, kOther);
            EXPECT_EQ(st.st_mode & 07777, 0666u);
        }
    }
}

// The private names carry this host and the process; the next writer in the folder removes those of dead
// processes that have not changed for an hour (files and folders with what they hold), and nothing else:
// not a live process's, not another host's, not a young one, not a link, not a final name, not a name of
// another form.
TEST(NamedOutput, TheNextWriterRemovesWhatDeadProcessesLeftAndNothingElse) {
    TempDir dir;
    const std::string host = jolv::private_process_tag();  // the namespace of process ids and the host
    const std::string dead = std::to_string(dead_pid()), live = std::to_string(getpid());
    const std::string dead_file = ".list.txt." + dead + "-0-1f-" + host + ".part";
    const std::string dead_folder = ".run." + dead + "-3-2a-" + host + ".part";
    const std::string live_file = ".list.txt." + live + "-0-1f-" + host + ".part";
    const std::string other_host = ".list.txt." + dead + "-0-1f-" + host + "x.part";
    const std::string young = ".young.txt." + dead + "-1-1f-" + host + ".part";
    const std::string link = ".link.txt." + dead + "-2-1f-" + host + ".part";
    const std::string odd = ".list.txt." + dead + "-x-1f-" + host + ".part";
    const std::string run_folder = "jolv_wkf_" + dead + "-4-3b-" + host;
    for (const std::string& name : {dead_file, live_file, other_host, young, odd, std::string("list.txt")})
        write_file(dir.file(name), "x");
    for (const std::string& folder : {dead_folder, run_folder}) {
        ASSERT_EQ(mkdir(dir.file(folder).c_str(), 0700), 0);
        ASSERT_EQ(mkdir(dir.file(folder + "/sub").c_str(), 0700), 0);
        write_file(dir.file(folder + "/sub/a.job"), "cut");
    }
    ASSERT_EQ(symlink(dir.file("list.txt").c_str(), dir.file(link).c_str()), 0);
    for (const std::string& name : {dead_file, live_file, other_host, odd, dead_folder, run_folder, link,
                                    std::string("list.txt"), dead_folder + "/sub", dead_folder + "/sub/a.job",
                                    run_folder + "/sub", run_folder + "/sub/a.job"})
        age(dir.file(name));

    ASSERT_TRUE(write_named(dir.file("list.txt"), "new\n", jolv::AtFinalName::Follow)) << std::strerror(errno);
    Names expected{other_host, odd, link, live_file, young, run_folder, "list.txt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir.path()), expected) << "the dead process's private file and folder are gone";
    EXPECT_EQ(read_file(dir.file("list.txt")), "new\n");

    // a private folder of a fixed prefix (a run folder in the temporary directory) sweeps its own kind
    jolv::PrivateFolder folder;
    ASSERT_TRUE(folder.make_temporary(dir.file("jolv_wkf_")));
    expected.erase(std::find(expected.begin(), expected.end(), run_folder));
    expected.push_back(jolv::name_of(folder.path()));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir.path()), expected);
    EXPECT_GT(jolv::prefixed_name_pid(jolv::name_of(folder.path()), "jolv_wkf_"), 0) << folder.path();
}

// A staged folder is never visible before it is whole: a writer killed while it fills its folder leaves
// no folder under the final name.
TEST(NamedOutput, AKilledFolderWriterLeavesNoFolderUnderTheFinalName) {
    TempDir dir;
    const std::string run = dir.file("run");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        jolv::StagedFolder folder;
        jolv::WholeFile file;
        if (!folder.create(run, 0755) || !folder.open(run + "/a.job", &file) || !file.put("-typ=A\n") || !file.close())
            _exit(1);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    EXPECT_NE(kind_of(run), static_cast<mode_t>(S_IFDIR)) << "no empty job folder while the files are made";
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(kind_of(run), 0u) << "nothing under the final name after the kill";

}

// The order that survives a power cut: a file's data is synced before its rename, and the folder after
// it; a staged folder's files and the folder itself are synced before it is renamed into place (one
// rename that refuses a taken name), and its parent after.
TEST(NamedOutput, DataIsOnTheDiskBeforeTheNameShowsIt) {
    TempDir dir;
    const std::string list = dir.file("list.txt"), run = dir.file("run");
    {
        jolvtest::CallProbe probe(dir.path());
        ASSERT_TRUE(write_named(list, "whole\n", jolv::AtFinalName::Follow));
        const std::vector<std::string> steps = probe.steps();
        ASSERT_EQ(steps.size(), 3u) << ::testing::PrintToString(steps);
        EXPECT_EQ(steps[0].rfind("fsync " + dir.path() + "/.list.txt.", 0), 0u) << steps[0];
        EXPECT_EQ(steps[1].rfind("rename " + dir.path() + "/.list.txt.", 0), 0u) << steps[1];
        EXPECT_EQ(steps[1].substr(steps[1].size() - list.size()), list);
        EXPECT_EQ(steps[2], "fsync " + dir.path());
    }
    {
        jolvtest::CallProbe probe(dir.path());
        jolv::StagedFolder folder;
        ASSERT_TRUE(folder.create(run, 0755));
        for (const char* name : {"/a.job", "/options.txt"}) {
            jolv::WholeFile file;
            ASSERT_TRUE(folder.open(run + name, &file) && file.put("x") && file.close());
        }
        ASSERT_TRUE(folder.publish());
        const std::vector<std::string> steps = probe.steps();
        const int made = jolvtest::step_index(steps, "mkdir " + dir.path() + "/.run.");
        const int first_file = jolvtest::step_index(steps, "fsync " + dir.path() + "/.run.");
        const int renamed = jolvtest::step_index(steps, "renameat2 " + dir.path() + "/.run.");
        ASSERT_GE(made, 0) << ::testing::PrintToString(steps);
        ASSERT_GE(renamed, 0) << ::testing::PrintToString(steps);
        int synced = 0;
        for (int i = first_file; i >= 0 && i < renamed; i = jolvtest::step_index(steps, "fsync ", i + 1)) ++synced;
        EXPECT_EQ(synced, 3) << "both files and the private folder before the rename: " << ::testing::PrintToString(steps);
        EXPECT_EQ(steps.back(), "fsync " + dir.path()) << "the parent after the rename";
        EXPECT_EQ(jolvtest::step_index(steps, "mkdir " + run), -1) << "no claim of the final name";
    }
}
