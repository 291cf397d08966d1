// vlserver --call JOLV_SrvCallCRJFromVantix as a server process runs it on a disk that fails under it: a
// file-size limit set in the child before the server starts (inherited by what it starts), or a small
// file system of the test's own made full. A file of the call that cannot be written whole makes the call
// answer 2010 with the file's name and the system's reason; it starts no program and leaves nothing below
// the destination for a job processor to take up.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "service_fixture.hpp"
#include "vlserver_job_files.hpp"

namespace {

class VlserverJobFilesCall : public jolvtest::VlserverJobFilesTest {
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
    // The call as a server process runs it, under the failure's limit, into its destination (the one root);
    // the text is the job type.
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
        return run_vlserver(f,
                            {"--site", dir.file("site.cfg"), "--call", "JOLV_SrvCallCRJFromVantix", "s:NQPART",
                             "s:C:\\jobs", "s:" + f.jobs, "s:" + f.text, "s:NEW", "s:" + f.options, "s:false",
                             "s:ROMB_specification", "s:" JOLV_ARGV_RECORDER, "a:@001200/A"},
                            {{"JOLV_TEST_ARGV_FILE", record()}});
    }
    // What a failing call must show: status 2010, the file named with the reason, nothing started or left.
    void expect_refused(const Failure& f) override {
        SCOPED_TRACE(f.what);
        const jolvtest::ProgramRun run = run_call(f);
        EXPECT_NE(run.out.find("call     JOLV_SrvCallCRJFromVantix: status 2010, result 0\n"), std::string::npos)
            << run.out;
        expect_named_and_nothing_left(run, f);
        EXPECT_EQ(jolvtest::read_file(record()), "") << "no program started";
    }
    // With room enough the same call writes its job directory and starts the program on it.
    void expect_written(const Failure& f) override {
        const jolvtest::ProgramRun run = run_call(f);
        EXPECT_NE(run.out.find("call     JOLV_SrvCallCRJFromVantix: status 0, result 0\n"), std::string::npos)
            << run.out;
        std::string folder;
        expect_one_run_folder(f.jobs, {"001200_A_001.job", "001200_A_002.job", "options.txt"}, &folder);
        if (folder.empty()) return;
        EXPECT_EQ(jolvtest::read_file(record()), std::string(JOLV_ARGV_RECORDER) + '\0' + f.jobs + "/" + folder + '\0');
    }
    std::string record() const { return dir.file("argv"); }
};

TEST_F(VlserverJobFilesCall, AFileSizeLimitAtAWriteOrAtTheCloseStartsNothingAndLeavesNothing) {
    expect_limit_at_a_write_or_at_the_close_refused("convert", std::string(2000, 'j'));
}

TEST_F(VlserverJobFilesCall, AFullDiskRefusesTheFirstJobFileAtItsClose) {
    expect_full_disk_refuses_the_first_job_file("convert");
}

}  // namespace
