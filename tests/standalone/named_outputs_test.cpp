// The files an administrator names on the command line are written, never replaced: a device, a named
// pipe or a link at the name is still what it was after the run (the device and the pipe written in place,
// the link's target whole), a device that takes nothing fails the run and stays; and a list run killed at a
// write leaves the earlier list whole, its private file gone after the next run.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>

#include <functional>
#include <thread>

#include "batch_run.hpp"
#include "full_disk.hpp"

namespace {

using jolvtest::BatchRun;
using jolvtest::contains;
using jolvtest::shell_code;

mode_t kind_of(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Reads a named pipe to its end in a thread of its own.
struct PipeReader {
    explicit PipeReader(const std::string& path) : thread([this, path] { got = jolvtest::read_file(path); }) {}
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

class NamedOutputs : public jolvtest::BatchSiteTest {
protected:
    void SetUp() override {
        std::string lines = "site 1 Central local\n";
        for (int v = 1; v <= 200; ++v)
            lines += "volume VOLUME" + std::to_string(v) + " node" + std::to_string(v) + " Unix /vol" +
                     std::to_string(v) + " C:\\v\n";
        write_site(lines);
    }
    BatchRun volumes(std::vector<std::string> options, const std::function<void()>& in_child = nullptr) const {
        options.insert(options.begin(), {"-u=infodba", std::string("-p=") + kAdminPassword, "-g=dba"});
        return run(JOLV_CHANGE_VOLUMES, options, {}, in_child);
    }
    // A character device of the test's own (the machine's null or full device), or "" with the reason.
    std::string device(const char* name, unsigned minor, std::string* reason) const {
        if (geteuid() != 0) {
            *reason = "a device node of the test's own needs root";
            return "";
        }
        if (mknod(path(name).c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) {
            *reason = std::string("mknod refused: ") + std::strerror(errno);
            return "";
        }
        return path(name);
    }
    // The hidden private files a writer left in the work folder.
    std::vector<std::string> private_files() const {
        std::vector<std::string> found;
        for (const std::string& name : jolvtest::names_in(work_))
            if (name[0] == '.' && contains(name, ".part")) found.push_back(name);
        return found;
    }
};

// The list and the log through a link into a folder of the administrator's own: the link stays, its target
// gets the whole list. A named pipe gets the list through its reader and stays a pipe.
TEST_F(NamedOutputs, ListAndLogThroughALinkAndAPipe) {
    jolvtest::TempDir elsewhere;
    const std::string list = elsewhere.file("volumes.txt"), log = elsewhere.file("run.log");
    jolvtest::write_file(list, "earlier list\n");
    ASSERT_EQ(symlink(list.c_str(), path("out.txt").c_str()), 0);
    ASSERT_EQ(symlink(log.c_str(), path("run.log").c_str()), 0);
    BatchRun r = volumes({"-file=out.txt", "-log=run.log"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(kind_of(path("out.txt")), static_cast<mode_t>(S_IFLNK)) << "the list's link stays";
    EXPECT_EQ(kind_of(path("run.log")), static_cast<mode_t>(S_IFLNK)) << "the log's link stays";
    const std::string listed = jolvtest::read_file(list);
    EXPECT_EQ(listed.rfind("VOLUME1;node1;Unix;/vol1;C:\\v\n", 0), 0u) << listed;
    EXPECT_TRUE(contains(listed, "VOLUME200;node200;Unix;/vol200;C:\\v\n")) << "the whole list";
    EXPECT_TRUE(contains(jolvtest::read_file(log), "Current group: dba (bypass)\n"));
    EXPECT_TRUE(private_files().empty());

    const std::string fifo = path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string through;
    {
        PipeReader reader(fifo);
        BatchRun piped = volumes({"-file=" + fifo});
        EXPECT_EQ(piped.code, 0) << piped.out;
        through = reader.take();
    }
    EXPECT_EQ(through, listed) << "the reader gets the whole list";
    EXPECT_EQ(kind_of(fifo), static_cast<mode_t>(S_IFIFO));
    EXPECT_TRUE(private_files().empty());
}

// A device at the list's name is written where it stands; one that takes no byte fails the run (1, the
// error line) and is still the device; the log on a device likewise.
TEST_F(NamedOutputs, ADeviceIsWrittenInPlaceAndAFullOneFailsTheRunAndStays) {
    std::string reason;
    const std::string null_device = device("null", 3, &reason);
    const std::string full_device = null_device.empty() ? "" : device("full", 7, &reason);
    if (full_device.empty()) GTEST_SKIP() << reason;

    BatchRun r = volumes({"-file=" + null_device, "-log=" + null_device});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(kind_of(null_device), static_cast<mode_t>(S_IFCHR));

    BatchRun full = volumes({"-file=" + full_device});
    EXPECT_EQ(full.code, 1) << full.out;
    EXPECT_TRUE(contains(full.out, "ERROR: The file " + full_device + " could not be written: No space left on device\n"))
        << full.out;
    EXPECT_EQ(kind_of(full_device), static_cast<mode_t>(S_IFCHR)) << "the device is not removed";
    EXPECT_TRUE(private_files().empty());
}

// A list run killed at a write of its list (the file-size limit's signal ends it there) leaves the earlier
// list whole; the next run, once the dead run's private file is an hour old, removes it and lists anew.
TEST_F(NamedOutputs, AListRunKilledAtAWriteLeavesTheEarlierListWhole) {
    BatchRun first = volumes({"-file=out.txt"});
    ASSERT_EQ(first.code, 0) << first.out;
    const std::string earlier = read("out.txt");
    ASSERT_GT(earlier.size(), 4096u) << "the list must pass the limit";

    for (rlim_t limit : {rlim_t{1024}, rlim_t{4096}}) {
        SCOPED_TRACE(limit);
        BatchRun killed = volumes({"-file=out.txt"}, [limit] {
            struct rlimit size {};
            getrlimit(RLIMIT_FSIZE, &size);
            size.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &size);  // SIGXFSZ keeps its default: the write past the limit ends it
        });
        EXPECT_EQ(killed.code, 128 + SIGXFSZ) << killed.out;
        EXPECT_EQ(read("out.txt"), earlier) << "the earlier list is whole";
        for (const std::string& log : jolvtest::names_in(work_))
            if (contains(log, "_JOLV_")) unlink(path(log).c_str());
    }
    const std::vector<std::string> left = private_files();
    ASSERT_FALSE(left.empty()) << "the killed runs leave their private files";
    for (const std::string& name : left) {
        struct timeval times[2];
        gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= 2 * 60 * 60;
        times[1] = times[0];
        ASSERT_EQ(lutimes(path(name).c_str(), times), 0);
    }
    BatchRun clean = volumes({"-file=out.txt"});
    EXPECT_EQ(clean.code, 0) << clean.out;
    EXPECT_EQ(read("out.txt"), earlier);
    EXPECT_TRUE(private_files().empty()) << ::testing::PrintToString(private_files());
}

// The purge's result log through a link of the administrator's: followed, the link stays, the target holds
// the whole log.
TEST_F(NamedOutputs, PurgeLogThroughALink) {
    write_site("item 001200 A Drive shaft\n"
               "dataset 001200 A 001200-cad NQMASTER 3\n"
               "dataset 001200 A 001200-cad NQMASTER 2\n");
    write("purge.txt", "001200@A@001200-cad@NQMASTER\n");
    jolvtest::TempDir elsewhere;
    const std::string log = elsewhere.file("purge.log");
    jolvtest::write_file(log, "earlier log\n");
    ASSERT_EQ(symlink(log.c_str(), path("purge.log").c_str()), 0);
    BatchRun r = run(JOLV_PURGE_DATASET, {"-u=infodba", "-pf=pw.txt", "-g=dba", "-input=purge.txt", "-log=purge.log"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(kind_of(path("purge.log")), static_cast<mode_t>(S_IFLNK));
    const std::string written = jolvtest::read_file(log);
    EXPECT_EQ(written.rfind("Logfile: jolv_purge_dataset", 0), 0u) << written;
    EXPECT_TRUE(contains(written, "End of jolv_purge_dataset\n")) << written;
}

// How often a text stands in another.
int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The caller's own descriptors named as the list or the log (/dev/stdout, /dev/stderr, /dev/fd/1,
// /proc/self/fd/1, a link to /dev/stdout) are written through them, into a pipe and into the file the
// standard output was redirected to: every console line and every list or log line arrives, the file is
// neither replaced nor cut, and nothing private is left. The purge's log likewise.
class CallersDescriptors : public NamedOutputs {
protected:
    BatchRun run_into(bool piped, const char* program, const std::vector<std::string>& options) const {
        return piped ? run_piped(program, options) : run(program, options);
    }
    void expect_written_through(bool piped) {
        ASSERT_EQ(symlink("/dev/stdout", path("console").c_str()), 0);
        const std::string list_line = "VOLUME200;node200;Unix;/vol200;C:\\v\n";
        const std::string log_line = "Current group: dba (bypass)\n";
        for (const char* name : {"/dev/stdout", "/dev/stderr", "/dev/fd/1", "/proc/self/fd/1", "console"}) {
            if (std::string(name) == "/dev/stderr" && !piped) continue;  // a file of its own, kept apart
            SCOPED_TRACE(name);
            for (const char* option : {"-file=", "-log="}) {
                SCOPED_TRACE(option);
                const bool list = option[1] == 'f';
                std::vector<std::string> options = {"-u=infodba", std::string("-p=") + kAdminPassword, "-g=dba",
                                                    "-mode=list", option + std::string(name)};
                if (!list) options.push_back("-file=list.txt");
                BatchRun r = run_into(piped, JOLV_CHANGE_VOLUMES, options);
                EXPECT_EQ(r.code, 0) << r.out << r.err;
                EXPECT_TRUE(contains(r.out, "***\n** jolv_change_volumes V")) << "the banner: " << r.out;
                // the console shows each line, and the list or the log holds it once more
                EXPECT_EQ(count_of(r.out, list ? list_line : log_line), 2) << r.out;
                EXPECT_GE(count_of(r.out, list ? log_line : list_line), 1) << r.out;
                EXPECT_TRUE(private_files().empty());
            }
        }
        EXPECT_EQ(kind_of(path("console")), static_cast<mode_t>(S_IFLNK));

        write_site("item 001200 A Drive shaft\n"
                   "dataset 001200 A 001200-cad NQMASTER 3\n"
                   "dataset 001200 A 001200-cad NQMASTER 2\n");
        write("purge.txt", "001200@A@001200-cad@NQMASTER\n");
        BatchRun r = run_into(piped, JOLV_PURGE_DATASET,
                              {"-u=infodba", "-pf=pw.txt", "-g=dba", "-input=purge.txt", "-log=/dev/stdout"});
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_TRUE(contains(r.out, "jolv_purge_dataset - version: ")) << r.out;
        EXPECT_TRUE(contains(r.out, "Logfile: jolv_purge_dataset")) << r.out;
        EXPECT_TRUE(contains(r.out, "End of jolv_purge_dataset\n")) << r.out;
    }
};

TEST_F(CallersDescriptors, IntoTheFileTheOutputWasRedirectedTo) { expect_written_through(false); }

TEST_F(CallersDescriptors, IntoAPipe) { expect_written_through(true); }

// Runs step in a forked child that has become the unprivileged user uid (its group too), umask 0,
// reaching the folder through a descriptor opened before it gave up root: whether it answered true.
bool as_user_in(uid_t uid, const std::string& folder, const std::function<bool(int)>& step) {
    const int at = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        umask(0);
        if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) _exit(3);
        _exit(step(at) ? 0 : 1);
    }
    close(at);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A list another user made in a sticky folder writable by all, and listed anew by root: the new list is
// root's, with the mode root's writer gives, so that user cannot rewrite what root's next
// -mode=modify -file= reads.
TEST_F(NamedOutputs, RootsListOverAnotherUsersFileInAStickyFolderIsRoots) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's file needs a child that drops from root to uid 4242";
    const std::string shared = path("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_TRUE(as_user_in(4242, shared, [](int at) {
        const int fd = openat(at, "list.txt", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        return fd >= 0 && ::write(fd, "theirs\n", 7) == 7 && ::close(fd) == 0;
    }));
    BatchRun r = volumes({"-mode=list", "-file=" + shared + "/list.txt"});
    EXPECT_EQ(r.code, 0) << r.out;
    struct stat st {};
    ASSERT_EQ(stat((shared + "/list.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, getegid());
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << "the mode root's writer gives";
    EXPECT_TRUE(contains(read("shared/list.txt"), "VOLUME200;node200;Unix;/vol200;C:\\v\n"));
}

// A link planted in a sticky folder writable by all at the name of root's volume log or purge log is never
// followed, even where the system would follow it (the link is the folder owner's here, as one of root's own
// would be): the run refuses the log (-10; "unable to open logfile") and the file the link names is
// unchanged, a link to nowhere makes no file.
TEST_F(NamedOutputs, ALinkPlantedAtALogInAStickyFolderIsNotFollowed) {
    write_site("item 001200 A Drive shaft\n"
               "dataset 001200 A 001200-cad NQMASTER 3\n"
               "dataset 001200 A 001200-cad NQMASTER 2\n");
    write("purge.txt", "001200@A@001200-cad@NQMASTER\n");
    const std::string shared = path("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    jolvtest::TempDir elsewhere;
    const std::string victim = elsewhere.file("victim"), nowhere = elsewhere.file("nowhere");
    for (const std::string& target : {victim, nowhere}) {
        SCOPED_TRACE(target);
        jolvtest::write_file(victim, "keep\n");
        const std::string log = shared + "/run.log";
        unlink(log.c_str());
        ASSERT_EQ(symlink(target.c_str(), log.c_str()), 0);
        BatchRun volume_run = volumes({"-mode=list", "-file=out.txt", "-log=" + log});
        EXPECT_EQ(volume_run.code, shell_code(-10)) << volume_run.out;
        EXPECT_TRUE(contains(volume_run.out, "ERROR -10: Log file <" + log + "> could not be opened!")) << volume_run.out;
        BatchRun purge = run(JOLV_PURGE_DATASET, {"-u=infodba", "-pf=pw.txt", "-g=dba", "-input=purge.txt", "-log=" + log});
        EXPECT_EQ(purge.code, shell_code(-1)) << purge.out << purge.err;
        EXPECT_TRUE(contains(purge.err, "ERROR: unable to open logfile " + log)) << purge.err;
        EXPECT_EQ(jolvtest::read_file(victim), "keep\n") << "the file the link names is unchanged";
        EXPECT_NE(access(nowhere.c_str(), F_OK), 0) << "no file where a dangling link points";
        EXPECT_EQ(kind_of(log), static_cast<mode_t>(S_IFLNK));
    }
}

}  // namespace
