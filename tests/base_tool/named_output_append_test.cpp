// A log opened to append under the name of one of the caller's own descriptors (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N, a link to one) is written through a duplicate of it: the caller's descriptor is not
// set to append, so its own later writes land at its offset, not at the end of the file.
#include <jolv/jolv_whole_file.hpp>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "file_tree.hpp"
#include "test_env.hpp"

using jolvtest::read_file;
using jolvtest::TempDir;

namespace {

// Appends a line to the log of the name; true when it was written and closed.
bool append_log(const std::string& name) {
    jolv::WholeFile log(jolv::open_named_output(name, O_APPEND, 0666, "a"));
    return log.put("log\n") && log.close();
}

// The caller's descriptor after an append open of one of its names: no O_APPEND, and a write of its own
// after going back to its start overwrites from there.
TEST(NamedOutputAppend, AnAppendOpenLeavesTheCallersDescriptorWithoutAppend) {
    TempDir dir, links;
    const std::string console = dir.file("console.txt");
    const int fd = open(console.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string number = std::to_string(fd), link = links.file("to-fd");
    ASSERT_EQ(symlink(("/dev/fd/" + number).c_str(), link.c_str()), 0);
    for (const std::string& name : {"/dev/fd/" + number, "/proc/self/fd/" + number, link}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(ftruncate(fd, 0), 0);
        ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
        ASSERT_EQ(write(fd, "console\n", 8), 8);
        EXPECT_TRUE(append_log(name)) << std::strerror(errno);
        EXPECT_EQ(fcntl(fd, F_GETFL) & O_APPEND, 0) << "the caller's descriptor is not set to append";
        ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
        ASSERT_EQ(write(fd, "CONSOLE\n", 8), 8);
        EXPECT_EQ(read_file(console), "CONSOLE\nlog\n") << "the caller's write lands at its own offset";
    }
    // /dev/stdout: the process's standard output made that file for the time of the open
    ASSERT_EQ(ftruncate(fd, 0), 0);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    const int saved = dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(fd, STDOUT_FILENO), STDOUT_FILENO);
    const bool written = append_log("/dev/stdout");
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_TRUE(written);
    EXPECT_EQ(flags & O_APPEND, 0) << "standard output is not set to append";
    EXPECT_EQ(read_file(console), "log\n");
    close(fd);
}

}  // namespace
