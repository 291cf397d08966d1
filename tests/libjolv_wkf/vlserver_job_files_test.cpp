// vlserver --handler JOLV-AH-createJobFile as a server process runs it on a disk that fails under it: a
// file-size limit set in the child before the server starts, or a small file system of the test's own made
// full. A file of the run that cannot be written whole makes the handler answer 1082 with the file's name
// and the system's reason, and the run leaves nothing in the destination for a job processor to take up.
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

class VlserverJobFiles : public ::testing::Test {
protected:
    void SetUp() override {
        jolvtest::write_file(dir.file("libuxhooks.ini"), "[WKF_register_action_handler_1]\n"
                                                         "Handler=JOLV-AH-createJobFile\nModule=libjolv_wkf\n"
                                                         "Function=JOLV_AH_createJobFile\n");
        jolvtest::write_file(dir.file("site.cfg"), "user jdoe engineering Jane Doe\n"
                                                   "person jdoe Jane Doe\n"
                                                   "item 001200 A Lever\n"
                                                   "login jdoe\n"  // the job's owner
                                                   "job release-lever 001200/A\n");
    }
    struct Failure {
        const char* what;
        std::string jobs;     // the destination
        rlim_t limit;         // the file-size limit of the server process (0: none)
        std::string status;   // the status text, written into every job file
        std::string options;  // the text of options.txt
        const char* file;     // the file that cannot be written whole
        int reason;
    };
    // The item job of the target (001200_A_001.job), jobtag.txt and options.txt, as a server process runs
    // the handler, under the failure's limit, into its destination.
    jolvtest::ProgramRun run_handler(const Failure& f) {
        const rlim_t limit = f.limit;
        return jolvtest::run_program_piped(
            JOLV_VLSERVER,
            {"--site", dir.file("site.cfg"), "--handler", "JOLV-AH-createJobFile", "-typ=ItemRevision",
             "-win_destination_path=" + f.jobs, "-status=" + f.status, "-options=" + f.options},
            {{"PATH", "/usr/bin:/bin"}, {"JOLV_CONFIG", dir.path()}, {"TEMP", dir.path()},
             {"LD_LIBRARY_PATH", JOLV_LIB_DIR}, {"ASAN_OPTIONS", "detect_leaks=0"}},
            dir.path(), [limit] {
                if (limit != 0) jolvtest::limit_file_size_in_child(limit);
            });
    }
    void expect_refused(const Failure& f) {
        SCOPED_TRACE(f.what);
        const jolvtest::ProgramRun run = run_handler(f);
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_NE(run.out.find("handler  JOLV-AH-createJobFile on job release-lever"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("  status 1082\n"), std::string::npos) << run.out;
        const std::regex named("ERROR: The file " + f.jobs + "/[0-9]{14}jdoe/" + f.file +
                               " could not be written: " + std::strerror(f.reason) + "\n");
        EXPECT_TRUE(std::regex_search(run.out, named)) << run.out;
        EXPECT_EQ(names_in(f.jobs), std::vector<std::string>{}) << "nothing a job processor would take up";
    }
    // With room enough the same run leaves its run folder with the four files.
    void expect_written(const Failure& f) {
        const jolvtest::ProgramRun run = run_handler(f);
        EXPECT_NE(run.out.find("  status 0\n"), std::string::npos) << run.out;
        const std::vector<std::string> made = names_in(f.jobs);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_TRUE(std::regex_match(made[0], std::regex("[0-9]{14}jdoe"))) << made[0];
        EXPECT_EQ(names_in(f.jobs + "/" + made[0]),
                  (std::vector<std::string>{"001200_A_001.job", "jobtag.txt", "options.txt"}));
    }
    TempDir dir;
};

// The job files fit below the limit and options.txt does not (its writes fail); a job file of 2 000 bytes
// is buffered whole, so only its close meets a limit of 1 024 bytes. The server's own output goes through
// a pipe, which no limit holds.
TEST_F(VlserverJobFiles, AFileSizeLimitAtAWriteOrAtTheCloseLeavesNothing) {
    const std::string jobs = dir.file("jobs");
    ASSERT_EQ(mkdir(jobs.c_str(), 0777), 0);
    const Failure cases[] = {
        {"options.txt past the limit", jobs, 64 * 1024, "NEW", std::string(100 * 1024, 'o'), "options.txt", EFBIG},
        {"the first job file cut at its close", jobs, 1024, std::string(2000, 's'), "opts", "001200_A_001.job",
         EFBIG},
    };
    const std::string room = dir.file("room");
    ASSERT_EQ(mkdir(room.c_str(), 0777), 0);
    expect_written({"room enough", room, 0, "NEW", "opts", "", 0});
    for (const Failure& f : cases) expect_refused(f);
}

TEST_F(VlserverJobFiles, AFullDiskRefusesTheFirstJobFileAtItsClose) {
    jolvtest::SmallFileSystem disk(dir.path(), 64);
    if (!disk.available()) GTEST_SKIP() << disk.skip_reason();
    const std::string room = disk.path() + "/room", jobs = disk.path() + "/jobs";
    ASSERT_EQ(mkdir(room.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(jobs.c_str(), 0777), 0);
    expect_written({"room enough", room, 0, "NEW", "opts", "", 0});
    disk.fill();
    expect_refused({"a full disk", jobs, 0, "NEW", "opts", "001200_A_001.job", ENOSPC});
}

}  // namespace
