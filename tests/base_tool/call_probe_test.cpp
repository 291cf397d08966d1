// The tests' call probe fails the calls a test plants, and only those: under its prefix, the nth or every
// one, while the FailingCall lives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "call_probe.hpp"
#include "test_env.hpp"

namespace {

// The errno of mkdir(path), 0 when it was made.
int mkdir_error(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0 ? 0 : errno; }

TEST(CallProbeFailures, TheNthCallUnderThePrefixFailsWithTheErrnoWhileTheFailureLives) {
    jolvtest::TempDir dir;
    const std::string inside = dir.file("in"), outside = dir.path() + "-outside-" + std::to_string(getpid());
    {
        jolvtest::FailingCall second("mkdir", EACCES, inside, 2);
        EXPECT_EQ(mkdir_error(inside + "1"), 0);
        EXPECT_EQ(mkdir_error(outside), 0) << "another path is not counted";
        EXPECT_EQ(mkdir_error(inside + "2"), EACCES);
        struct stat st;
        EXPECT_NE(::lstat((inside + "2").c_str(), &st), 0) << "the failed call is not made";
        EXPECT_EQ(mkdir_error(inside + "3"), 0);
        EXPECT_EQ(second.failed(), 1);
    }
    ::rmdir(outside.c_str());
    jolvtest::FailingCall every("renameat2", EINVAL, inside);
    jolvtest::FailingCall links("link", EPERM, inside);
    jolvtest::FailingCall syncs("fsync", EIO, inside);
    jolvtest::write_file(inside + "f", "x");
    EXPECT_NE(::renameat2(AT_FDCWD, (inside + "f").c_str(), AT_FDCWD, (inside + "g").c_str(), 0), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_NE(::link((inside + "f").c_str(), (inside + "g").c_str()), 0);
    EXPECT_EQ(errno, EPERM);
    const int fd = ::open((inside + "f").c_str(), O_RDONLY);
    EXPECT_NE(::fsync(fd), 0);
    EXPECT_EQ(errno, EIO);
    ::close(fd);
    EXPECT_EQ(every.failed() + links.failed() + syncs.failed(), 3);
}

}  // namespace
