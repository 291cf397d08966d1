// Job files of vlserver as a server process writes them on a disk that fails under it: a file-size limit set
// in the child before the server starts (inherited by what it starts), or a small file system of the test's
// own made full. A file that cannot be written whole is named with the system's reason, and the run leaves
// nothing in the destination for a job processor to take up; with room enough the same run leaves one run
// folder with its files. A test names the run (its arguments through run_vlserver) and what its answer shows.
#pragma once
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "file_tree.hpp"
#include "full_disk.hpp"
#include "piped_run.hpp"
#include "test_env.hpp"
#include "unwritten_job_file.hpp"

namespace jolvtest {

class VlserverJobFilesTest : public ::testing::Test {
protected:
    struct Failure {
        const char* what;
        std::string jobs;     // the destination
        rlim_t limit;         // the file-size limit of the server process (0: none)
        std::string text;     // written into every job file (the status, the job type)
        std::string options;  // the text of options.txt
        const char* file;     // the file that cannot be written whole
        int reason;
    };

    // The run refused: what its answer shows, then expect_named_and_nothing_left.
    virtual void expect_refused(const Failure& f) = 0;
    // With room enough: what its answer shows, then expect_one_run_folder.
    virtual void expect_written(const Failure& f) = 0;

    // vlserver with the arguments as a server process runs, under the failure's limit, its output and errors
    // through a pipe (which no limit holds); the environment added to the server's own.
    ProgramRun run_vlserver(const Failure& f, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& added = {}) {
        std::map<std::string, std::string> env = {{"PATH", "/usr/bin:/bin"},         {"JOLV_CONFIG", dir.path()},
                                                  {"TEMP", dir.path()},              {"LD_LIBRARY_PATH", JOLV_LIB_DIR},
                                                  {"ASAN_OPTIONS", "detect_leaks=0"}};
        env.insert(added.begin(), added.end());
        const rlim_t limit = f.limit;
        return run_program_piped(JOLV_VLSERVER, args, env, dir.path(), [limit] {
            if (limit != 0) limit_file_size_in_child(limit);
        });
    }
    // The server ended well, named the file with the system's reason and left nothing in the destination
    // (but for a full disk's own filler).
    void expect_named_and_nothing_left(const ProgramRun& run, const Failure& f) {
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_TRUE(names_unwritten_job_file(run.out, f.jobs, "jdoe", f.file, f.reason)) << run.out;
        EXPECT_EQ(names_in_but(f.jobs, ".filler"), std::vector<std::string>{}) << "nothing a job processor would take up";
    }
    // The destination holds one run folder (the time, then the user), with these files; its name in *folder.
    void expect_one_run_folder(const std::string& jobs, const std::vector<std::string>& files, std::string* folder) {
        const std::vector<std::string> made = names_in_but(jobs, ".filler");
        ASSERT_EQ(made.size(), 1u);
        EXPECT_TRUE(std::regex_match(made[0], std::regex("[0-9]{14}jdoe"))) << made[0];
        EXPECT_EQ(names_in_but(jobs + "/" + made[0], ".filler"), files);
        *folder = made[0];
    }

    // The job files fit below the limit and options.txt does not (its writes fail); a job file of 2 000
    // bytes (long_text) is buffered whole, so only its close meets a limit of 1 024 bytes.
    void expect_limit_at_a_write_or_at_the_close_refused(const std::string& text, const std::string& long_text) {
        const std::string jobs = dir.file("jobs");
        ASSERT_EQ(mkdir(jobs.c_str(), 0777), 0);
        const Failure cases[] = {
            {"options.txt past the limit", jobs, 64 * 1024, text, std::string(100 * 1024, 'o'), "options.txt", EFBIG},
            {"the first job file cut at its close", jobs, 1024, long_text, "opts", "001200_A_001.job", EFBIG},
        };
        const std::string room = dir.file("room");
        ASSERT_EQ(mkdir(room.c_str(), 0777), 0);
        expect_written({"room enough", room, 0, text, "opts", "", 0});
        for (const Failure& f : cases) expect_refused(f);
    }
    void expect_full_disk_refuses_the_first_job_file(const std::string& text) {
        SmallFileSystem disk(dir.path(), 64);
        if (!disk.available()) GTEST_SKIP() << disk.skip_reason();
        const std::string room = disk.path() + "/room", jobs = disk.path() + "/jobs";
        ASSERT_EQ(mkdir(room.c_str(), 0777), 0);
        ASSERT_EQ(mkdir(jobs.c_str(), 0777), 0);
        expect_written({"room enough", room, 0, text, "opts", "", 0});
        disk.fill();
        expect_refused({"a full disk", jobs, 0, text, "opts", "001200_A_001.job", ENOSPC});
    }

    TempDir dir;
};

}  // namespace jolvtest
