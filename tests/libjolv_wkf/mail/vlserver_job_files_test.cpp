// vlserver --handler JOLV-AH-createJobFile as a server process runs it on a disk that fails under it: a
// file-size limit set in the child before the server starts, or a small file system of the test's own made
// full. A file of the run that cannot be written whole makes the handler answer 1082 with the file's name
// and the system's reason, and the run leaves nothing in the destination for a job processor to take up.
#include <gtest/gtest.h>

#include <string>

#include "vlserver_job_files.hpp"

namespace {

class VlserverJobFiles : public jolvtest::VlserverJobFilesTest {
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
    // The item job of the target (001200_A_001.job), jobtag.txt and options.txt, as a server process runs
    // the handler, under the failure's limit, into its destination; the text is the status.
    jolvtest::ProgramRun run_handler(const Failure& f) {
        return run_vlserver(f, {"--site", dir.file("site.cfg"), "--handler", "JOLV-AH-createJobFile",
                                "-typ=ItemRevision", "-win_destination_path=" + f.jobs, "-status=" + f.text,
                                "-options=" + f.options});
    }
    void expect_refused(const Failure& f) override {
        SCOPED_TRACE(f.what);
        const jolvtest::ProgramRun run = run_handler(f);
        EXPECT_NE(run.out.find("handler  JOLV-AH-createJobFile on job release-lever"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("  status 1082\n"), std::string::npos) << run.out;
        expect_named_and_nothing_left(run, f);
    }
    // With room enough the same run leaves its run folder with the files.
    void expect_written(const Failure& f) override {
        const jolvtest::ProgramRun run = run_handler(f);
        EXPECT_NE(run.out.find("  status 0\n"), std::string::npos) << run.out;
        std::string folder;
        expect_one_run_folder(f.jobs, {"001200_A_001.job", "jobtag.txt", "options.txt"}, &folder);
    }
};

TEST_F(VlserverJobFiles, AFileSizeLimitAtAWriteOrAtTheCloseLeavesNothing) {
    expect_limit_at_a_write_or_at_the_close_refused("NEW", std::string(2000, 's'));
}

TEST_F(VlserverJobFiles, AFullDiskRefusesTheFirstJobFileAtItsClose) {
    expect_full_disk_refuses_the_first_job_file("NEW");
}

}  // namespace
