// vlserver --call JOLV_SrvCallCRJFromVantix as a server process runs it on a disk that fails under it: a
// file-size limit set in the child before the server starts (inherited by what it starts), or a small
// file system of the test's own made full. A file of the call that cannot be written whole makes the call
// answer 2010 with the file's name and the system's reason; it starts no program and leaves nothing below
// the destination for a job processor to take up.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "full_disk.hpp"
#include "piped_run.hpp"
#include "service_fixture.hpp"
#include "test_env.hpp"

namespace {

using jolvtest::TempDir;

// The names in the folder, hidden ones too, but for a full disk's own filler.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
                std::strcmp(e->d_name, ".filler") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class VlserverJobFilesCall : public ::testing::Test {
protected:
    void SetUp() override {
        jolvtest::write_file(dir.file("libsvhooks.ini"),
                             jolvtest::service_sections({{"JOLV_SrvCallCRJFromVantix", "JOLV_SrvCallCRJFromVantix",
                                                          {"UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE",
                                                           "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE",
                                                           "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE",
                                                           "UAX_TAG_ARRAY_TYPE"},
                                                          "UAX_INT_TYPE"}}));
    }
    // What a failing call must show: status 2010, the file named with the reason, nothing started or left.
    struct Failure {
        const char* what;
        std::string jobs;        // the destination, the one root
        rlim_t limit;            // the file-size limit of the server process (0: none)
        std::string job_type;    // written into every job file
        std::string options;     // the text of options.txt
        const char* file;        // the file that cannot be written whole
        int reason;
    };
    // The call as a server process runs it, under the failure's limit, into its destination.
    jolvtest::ProgramRun run_call(const Failure& f) {
        std::remove(record().c_str());
        jolvtest::write_file(dir.file("site.cfg"), "user jdoe engineering Jane Doe\n"
                                                   "item 001200 A Lever\n"
                                                   "dataset lever-model NQPART\n"
                                                   "dataset lever-drawing NQPART\n"
                                                   "relate 001200/A ROMB_specification lever-model\n"
                                                   "relate 001200/A ROMB_specification lever-drawing\n"
                                                   "preference JOLV_CRJ_DESTINATION_ROOTS " + f.jobs + "\n"
                                                   "preference JOLV_CRJ_PROGRAMS " JOLV_ARGV_RECORDER "\n");
        const rlim_t limit = f.limit;
        return jolvtest::run_program_piped(
            JOLV_VLSERVER,
            {"--site", dir.file("site.cfg"), "--call", "JOLV_SrvCallCRJFromVantix", "s:NQPART", "s:C:\\jobs",
             "s:" + f.jobs, "s:" + f.job_type, "s:NEW", "s:" + f.options, "s:false", "s:ROMB_specification",
             "s:" JOLV_ARGV_RECORDER, "a:@001200/A"},
            {{"PATH", "/usr/bin:/bin"}, {"JOLV_CONFIG", dir.path()}, {"TEMP", dir.path()},
             {"LD_LIBRARY_PATH", JOLV_LIB_DIR}, {"ASAN_OPTIONS", "detect_leaks=0"}, {"JOLV_TEST_ARGV_FILE", record()}},
            dir.path(), [limit] {
                if (limit != 0) jolvtest::limit_file_size_in_child(limit);
            });
    }
    void expect_refused(const Failure& f) {
        SCOPED_TRACE(f.what);
        const jolvtest::ProgramRun run = run_call(f);
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_NE(run.out.find("call     JOLV_SrvCallCRJFromVantix: status 2010, result 0\n"), std::string::npos)
            << run.out;
        const std::regex named("ERROR: The file " + f.jobs + "/[0-9]{14}jdoe/" + f.file +
                               " could not be written: " + std::strerror(f.reason) + "\n");
        EXPECT_TRUE(std::regex_search(run.out, named)) << run.out;
        EXPECT_EQ(names_in(f.jobs), std::vector<std::string>{}) << "nothing a job processor would take up";
        EXPECT_EQ(jolvtest::read_file(record()), "") << "no program started";
    }
    // With room enough the same call writes its job directory and starts the program on it.
    void expect_written(const Failure& f) {
        const jolvtest::ProgramRun run = run_call(f);
        EXPECT_NE(run.out.find("call     JOLV_SrvCallCRJFromVantix: status 0, result 0\n"), std::string::npos)
            << run.out;
        const std::vector<std::string> made = names_in(f.jobs);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_TRUE(std::regex_match(made[0], std::regex("[0-9]{14}jdoe"))) << made[0];
        EXPECT_EQ(names_in(f.jobs + "/" + made[0]),
                  (std::vector<std::string>{"001200_A_001.job", "001200_A_002.job", "options.txt"}));
        EXPECT_EQ(jolvtest::read_file(record()), std::string(JOLV_ARGV_RECORDER) + '\0' + f.jobs + "/" + made[0] + '\0');
    }
    std::string record() const { return dir.file("argv"); }
    TempDir dir;
};

// The job files fit below the limit and options.txt does not (its writes fail); a job file of 2 000 bytes
// is buffered whole, so only its close meets a limit of 1 024 bytes. The server's own output goes
// through a pipe, which no limit holds.
TEST_F(VlserverJobFilesCall, AFileSizeLimitAtAWriteOrAtTheCloseStartsNothingAndLeavesNothing) {
    const std::string jobs = dir.file("jobs");
    ASSERT_EQ(mkdir(jobs.c_str(), 0777), 0);
    const Failure cases[] = {
        {"options.txt past the limit", jobs, 64 * 1024, "convert", std::string(100 * 1024, 'o'), "options.txt", EFBIG},
        {"a job file cut at its close", jobs, 1024, std::string(2000, 'j'), "opts", "001200_A_001.job", EFBIG},
    };
    const std::string room = dir.file("room");
    ASSERT_EQ(mkdir(room.c_str(), 0777), 0);
    expect_written({"room enough", room, 0, "convert", "opts", "", 0});
    for (const Failure& f : cases) expect_refused(f);
}

TEST_F(VlserverJobFilesCall, AFullDiskRefusesTheFirstJobFileAtItsClose) {
    jolvtest::SmallFileSystem disk(dir.path(), 64);
    if (!disk.available()) GTEST_SKIP() << disk.skip_reason();
    const std::string room = disk.path() + "/room", jobs = disk.path() + "/jobs";
    ASSERT_EQ(mkdir(room.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(jobs.c_str(), 0777), 0);
    expect_written({"room enough", room, 0, "convert", "opts", "", 0});
    disk.fill();
    expect_refused({"a full disk", jobs, 0, "convert", "opts", "001200_A_001.job", ENOSPC});
}

}  // namespace
