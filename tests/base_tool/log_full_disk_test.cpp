// The log file on a disk that stops taking lines: a line the file cannot take goes to the console, as the
// lines of a log that cannot be opened do, and the calls go on; once there is room the file takes lines
// again. The logger's state is process-wide: each case runs in a process of its own.
#include <jolv/jolv_log.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "full_disk.hpp"
#include "test_env.hpp"

namespace {

off_t size_of(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 ? st.st_size : -1;
}

TEST(LogFullDisk, ALineTheFileCannotTakeGoesToTheConsoleAndTheFileTakesTheNextOnceThereIsRoom) {
    jolvtest::TempDir dir;
    jolvtest::use_own_directories(dir);
    JOLV_SetLogLevel(4);
    JOLV_SetLogLevelStdOut(9);
    testing::internal::CaptureStdout();
    JOLV_ERROR("first line\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the file took the line";
    const std::string path = JOLV_GetLogFilePath();
    const off_t full = size_of(path.c_str());
    ASSERT_GT(full, 0);
    {
        jolvtest::FileSizeLimit no_room(static_cast<rlim_t>(full));
        testing::internal::CaptureStdout();
        JOLV_ERROR("lost %s\n", "line");
        JOLV_PRINTLOG("below the console's threshold\n");
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_NE(console.find("UTC - lost line\n"), std::string::npos) << console;
        EXPECT_NE(console.find("below the console's threshold\n"), std::string::npos)
            << "every line the file cannot take reaches the console: " << console;
    }
    testing::internal::CaptureStdout();
    JOLV_ERROR("room again\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string log = jolvtest::read_file(path);
    EXPECT_NE(log.find("first line\n"), std::string::npos);
    EXPECT_NE(log.find("room again\n"), std::string::npos) << log;
    EXPECT_EQ(jolvtest::occurrences(log, "room again\n"), 1) << log;
}

// On a real full file system (root only, where a tmpfs may be mounted).
TEST(LogFullDisk, AFullFolderLosesNoLineWithoutAWord) {
    jolvtest::TempDir dir;
    jolvtest::SmallFileSystem disk(dir.path());
    if (!disk.available()) GTEST_SKIP() << disk.skip_reason();
    jolvtest::clear_jolv_environment();
    setenv("TEMP", disk.path().c_str(), 1);
    JOLV_SetLogLevel(4);
    JOLV_SetLogLevelStdOut(9);
    testing::internal::CaptureStdout();
    JOLV_ERROR("before\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    disk.fill();
    // The log's last page may still take a few lines; whatever the file cannot take reaches the console.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 200; ++i) JOLV_ERROR("line %d of a full disk\n", i);
    const std::string console = testing::internal::GetCapturedStdout();
    const std::string log = jolvtest::read_file(JOLV_GetLogFilePath());
    EXPECT_NE(console, "") << "a full disk took every line";
    for (int i = 0; i < 200; ++i) {
        const std::string line = " line " + std::to_string(i) + " of a full disk\n";
        EXPECT_EQ(jolvtest::occurrences(log, line) + jolvtest::occurrences(console, line), 1) << line;
    }
}

}  // namespace
