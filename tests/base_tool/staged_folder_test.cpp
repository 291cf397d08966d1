// A folder whose files a peer takes up as a whole: filled in a private folder beside its name, published at
// once under a name that must be free or withdrawn without a trace, and never at the cost of another
// writer's folder.
#include <jolv/jolv_staged_folder.hpp>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "file_tree.hpp"
#include "release.hpp"
#include "test_env.hpp"

using jolvtest::read_file;
using jolvtest::TempDir;
using jolvtest::write_file;

namespace {

using jolvtest::names_in;
using Names = std::vector<std::string>;  // sorted

bool write_whole(jolv::StagedFolder& folder, const std::string& path, const std::string& text) {
    jolv::WholeFile file;
    return folder.open(path, &file) && file.put(text) && file.close();
}

TEST(StagedFolder, NothingShowsUntilEveryFileShowsAtOnce) {
    TempDir dir;
    const std::string run = dir.file("run");
    jolv::StagedFolder folder;
    ASSERT_TRUE(folder.create(run, 0755)) << std::strerror(errno);
    EXPECT_EQ(folder.path(), run);
    ASSERT_TRUE(write_whole(folder, run + "/a.job", "-typ=A\n"));
    ASSERT_TRUE(write_whole(folder, run + "/options.txt", "opts"));
    const Names beside = names_in(dir.path());
    ASSERT_EQ(beside.size(), 1u) << "a peer sees no folder, not even an empty one, while the files are made";
    EXPECT_EQ(beside.begin()->rfind(".run.", 0), 0u) << *beside.begin() << ": hidden, named after the folder";

    ASSERT_TRUE(folder.publish()) << std::strerror(errno);
    EXPECT_EQ(names_in(dir.path()), Names{"run"}) << "nothing private is left";
    EXPECT_EQ(names_in(run), (Names{"a.job", "options.txt"}));
    EXPECT_EQ(read_file(run + "/a.job"), "-typ=A\n");
    EXPECT_EQ(read_file(run + "/options.txt"), "opts");
    EXPECT_FALSE(folder.made());
}

// A folder given up (withdrawn, or its owner leaving without publishing) leaves nothing of its own and
// touches nothing of anyone else's.
TEST(StagedFolder, AFolderGivenUpLeavesNothing) {
    TempDir dir;
    const std::string run = dir.file("run");
    for (bool by_destructor : {false, true}) {
        SCOPED_TRACE(by_destructor ? "destructor" : "withdraw");
        {
            jolv::StagedFolder folder;
            ASSERT_TRUE(folder.create(run, 0755));
            ASSERT_TRUE(write_whole(folder, run + "/a.job", "-typ=A\n"));
            jolv::WholeFile open_file;
            ASSERT_TRUE(folder.open(run + "/b.job", &open_file));
            if (!by_destructor) {
                open_file.discard();
                folder.withdraw();
                EXPECT_FALSE(folder.made());
                EXPECT_EQ(folder.path(), "");
            }
        }
        EXPECT_EQ(names_in(dir.path()), Names{});
    }
}

// What is refused: a name taken (by a folder, a file or a link), a folder that cannot be made, a file that
// is not directly in the folder. Nothing is made, and what was there is left as it was.
TEST(StagedFolder, RefusalsMakeNothingAndLeaveWhatIsThere) {
    TempDir dir;
    const std::string run = dir.file("run"), elsewhere = dir.file("elsewhere");
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    write_file(elsewhere + "/mine.job", "theirs");
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::string folder;
        int reason;
    };
    const std::vector<Case> cases = {
        {"a folder of another writer", [&] {
             mkdir(run.c_str(), 0755);
             write_file(run + "/x.job", "x");
         }, run, EEXIST},
        {"a file", [&] { write_file(run, "file"); }, run, EEXIST},
        {"a link to another folder", [&] { EXPECT_EQ(symlink(elsewhere.c_str(), run.c_str()), 0); }, run, EEXIST},
        {"a dangling link", [&] { EXPECT_EQ(symlink(dir.file("nowhere").c_str(), run.c_str()), 0); }, run, EEXIST},
        {"no parent folder", [] {}, dir.file("missing/run"), ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        const Names before = names_in(dir.path());
        const Names inside = names_in(run);
        jolv::StagedFolder folder;
        errno = 0;
        EXPECT_FALSE(folder.create(c.folder, 0755));
        EXPECT_EQ(errno, c.reason) << std::strerror(errno);
        EXPECT_FALSE(folder.made());
        EXPECT_EQ(names_in(dir.path()), before);
        EXPECT_EQ(names_in(run), inside);
        EXPECT_EQ(read_file(elsewhere + "/mine.job"), "theirs");
        std::remove((run + "/x.job").c_str());
        rmdir(run.c_str());
        unlink(run.c_str());
    }

    jolv::StagedFolder folder;
    ASSERT_TRUE(folder.create(run, 0755));
    for (const std::string& outside : {elsewhere + "/a.job", run + "/sub/a.job", run + "/", run, run + "x/a.job"}) {
        jolv::WholeFile file;
        errno = 0;
        EXPECT_FALSE(folder.open(outside, &file)) << outside;
        EXPECT_EQ(errno, ENOENT) << outside;
        EXPECT_FALSE(file.is_open());
    }
    jolv::WholeFile twice;
    ASSERT_TRUE(write_whole(folder, run + "/a.job", "first"));
    EXPECT_FALSE(folder.open(run + "/a.job", &twice)) << "a file of the folder is made once";
    EXPECT_EQ(errno, EEXIST);
    ASSERT_TRUE(folder.publish());
    EXPECT_EQ(read_file(run + "/a.job"), "first");
    EXPECT_EQ(read_file(elsewhere + "/mine.job"), "theirs");
}

// A folder another writer put at the name before publish() (an empty one among them): the folder is not
// published over it, the writer's own files are gone and what the other put there stays.
TEST(StagedFolder, AFolderThatTookTheNameMeanwhileIsNotPublishedOver) {
    TempDir dir;
    const std::string run = dir.file("run");
    jolv::StagedFolder empty_taken;
    ASSERT_TRUE(empty_taken.create(run, 0755));
    ASSERT_EQ(mkdir(run.c_str(), 0755), 0);
    EXPECT_FALSE(empty_taken.publish()) << "an empty folder is another's too";
    EXPECT_EQ(errno, EEXIST) << std::strerror(errno);
    EXPECT_EQ(names_in(dir.path()), Names{"run"});
    ASSERT_EQ(rmdir(run.c_str()), 0);

    jolv::StagedFolder folder;
    ASSERT_TRUE(folder.create(run, 0755));
    ASSERT_TRUE(write_whole(folder, run + "/a.job", "mine"));
    ASSERT_EQ(mkdir(run.c_str(), 0755), 0);
    write_file(run + "/a.job", "another's");
    EXPECT_FALSE(folder.publish());
    EXPECT_EQ(errno, EEXIST) << std::strerror(errno);
    EXPECT_EQ(names_in(dir.path()), Names{"run"});
    EXPECT_EQ(read_file(run + "/a.job"), "another's");
}

// Many processes publishing one name at once, round after round: one of them publishes its folder whole,
// every other is refused (at the start, or at the publishing rename) and leaves nothing, and no folder is
// lost or mixed.
TEST(StagedFolder, ProcessesClaimingOneNameLeaveOneWholeFolder) {
    constexpr int kProcesses = 16, kRounds = 8;
    TempDir dir;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string parent = dir.file("r" + std::to_string(round)), run = parent + "/run";
        ASSERT_EQ(mkdir(parent.c_str(), 0755), 0);
        jolvtest::Release release;  // every process let go at once
        ASSERT_TRUE(release.ready());
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            children.push_back(jolvtest::start_on(release, [&run, p] {
                jolv::StagedFolder folder;
                if (!folder.create(run, 0755)) return errno == EEXIST ? 1 : 2;
                const std::string text(64 * 1024, static_cast<char>('a' + p));
                const bool whole = write_whole(folder, run + "/a.job", text) &&
                                   write_whole(folder, run + "/options.txt", std::to_string(p));
                if (!whole) return 3;
                if (folder.publish()) return 0;
                return errno == EEXIST ? 1 : 3;
            }));
        }
        release.go();
        int published = 0, refused = 0;
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            const int code = WEXITSTATUS(status);
            EXPECT_TRUE(code == 0 || code == 1) << "exit code " << code;
            published += code == 0;
            refused += code == 1;
        }
        EXPECT_EQ(published, 1);
        EXPECT_EQ(refused, kProcesses - 1);
        EXPECT_EQ(names_in(parent), Names{"run"}) << "nothing private is left";
        ASSERT_EQ(names_in(run), (Names{"a.job", "options.txt"}));
        const int p = std::stoi(read_file(run + "/options.txt"));
        EXPECT_EQ(read_file(run + "/a.job"), std::string(64 * 1024, static_cast<char>('a' + p)))
            << "the job file of the process whose options are there";
    }
}

}  // namespace
