// A folder of the process's own and the files made in it: made under a new name, only the owner's to read,
// removed with its files on every path unless handed on.
#include <jolv/jolv_staged_folder.hpp>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "file_tree.hpp"
#include "test_env.hpp"

namespace {

using jolvtest::names_in;
using jolvtest::TempDir;
using Names = std::vector<std::string>;

// Uses lstat, so a link gives its own mode, not its target's. The mask keeps the set-id and sticky
// bits beside the permissions; a path that cannot be read gives 0, which cannot pass for 0700.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(PrivateFolder, ATemporaryOneIsTheOwnersAloneAndGoesWithEveryFileTakenIn) {
    TempDir dir;
    std::string made;
    {
        jolv::PrivateFolder folder;
        ASSERT_TRUE(folder.make_temporary(dir.path() + "/.backup.")) << std::strerror(errno);
        made = folder.path();
        EXPECT_EQ(made.rfind(dir.path() + "/.backup.", 0), 0u) << made;
        EXPECT_EQ(jolv::prefixed_name_pid(jolv::name_of(made), ".backup."), getpid())
            << made << ": the name carries this host and process";
        EXPECT_EQ(mode_of(made), 0700u);
        // take_in() only returns the path; the test makes the file itself. No remove() follows for
        // this folder, so the end of the scope must clear it.
        jolvtest::write_file(folder.take_in("cut.txt"), "half");
        // A name taken in without a file behind it must not stop the folder's removal.
        EXPECT_EQ(folder.take_in("never made"), made + "/never made");
        jolv::PrivateFolder second;
        ASSERT_TRUE(second.make_temporary(dir.path() + "/.backup."));
        EXPECT_NE(second.path(), made) << "a new name each time";
        // A value set beforehand shows whether the cleanup overwrites the error a caller may still
        // have to report.
        errno = EIO;
        second.remove();
        EXPECT_EQ(errno, EIO) << "errno kept";
        EXPECT_FALSE(second.made());
        // The + 1 skips the slash: with the folder "/t/x", "/t/x/.backup.ab" becomes ".backup.ab".
        EXPECT_EQ(names_in(dir.path()), Names{made.substr(dir.path().size() + 1)});
    }
    EXPECT_EQ(names_in(dir.path()), Names{}) << "the file and the folder removed";
}

TEST(PrivateFolder, OneBesideAFinalNameIsHiddenAndOneHandedOnStays) {
    TempDir dir;
    jolv::PrivateFolder folder;
    ASSERT_TRUE(folder.make_beside(dir.file("run"), 0755)) << std::strerror(errno);
    const std::string made = folder.path();
    EXPECT_EQ(made.rfind(dir.path() + "/.run.", 0), 0u) << made;
    jolvtest::write_file(folder.take_in("a.txt"), "a");
    // The rename comes before hand_on(): if it fails, the test returns with the folder still
    // owned, and the destructor removes it.
    ASSERT_EQ(::rename(made.c_str(), dir.file("run").c_str()), 0);
    folder.hand_on();
    EXPECT_FALSE(folder.made());
    folder.remove();
    EXPECT_EQ(names_in(dir.file("run")), Names{"a.txt"}) << "nothing of a folder handed on is removed";
}

TEST(PrivateFolder, OneThatCannotBeMadeLeavesNothing) {
    TempDir dir;
    jolv::PrivateFolder folder;
    errno = 0;
    EXPECT_FALSE(folder.make_temporary(dir.path() + "/missing/.backup."));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(folder.made());
    EXPECT_EQ(folder.path(), "");
    // The same object is tried again after a failure.
    EXPECT_FALSE(folder.make_beside(dir.path() + "/missing/run", 0755));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(folder.made());
    // Also shows that the absent parent was not created on the way.
    EXPECT_EQ(names_in(dir.path()), Names{});
}

}  // namespace
