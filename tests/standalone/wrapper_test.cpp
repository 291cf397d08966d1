// The batch entry around a main routine of the tests (programs/qdk_test_main_routine.cpp), run as a
// child process: exit codes, the messages of escaping exceptions, the log-out of a session left open,
// the multisite cleanup and the fault guard.
#include "batch_run.hpp"

namespace {

using jolvtest::BatchRun;
using jolvtest::contains;

// Each test runs the batch entry as a child process and judges it from outside, by its exit code,
// its two output streams and the system log.
class BatchEntry : public jolvtest::BatchSiteTest {
protected:
    void SetUp() override {
        BatchSiteTest::SetUp();
        write_site("");
    }
    // The first argument picks what the main routine does, and "-return=N" the result it hands
    // back; env adds variables for that one run.
    BatchRun entry(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
        return run(JOLV_TEST_QDK_MAIN, args, env);
    }
};

// Matched verbatim, blank lines included, so a change to the wording or the newlines of the note
// breaks the tests that look for it.
constexpr const char* kLeftOpenNote =
    "\n\nNote that the QDK_user_main program has logged in, but never logged out before returning\n\n";

// The exit code 4 shows that the refused registration leaves the main routine's result alone.
TEST_F(BatchEntry, SecondCleanupFunctionIsRefusedAndOnlyThePlatformsRuns) {
    BatchRun r = entry({"second_cleanup", "-return=4"});
    EXPECT_EQ(r.code, 4);
    EXPECT_TRUE(contains(r.out, "store 1\n")) << r.out;
    EXPECT_FALSE(contains(r.err, "test cleanup ran")) << r.err;
}

// The failing module exit gives 42: a returned 1 becomes 42, while 5 and 0 come through unchanged.
TEST_F(BatchEntry, SessionLeftOpenIsLoggedOutAndAFailingModuleExitReplacesOnlyAResultOfOne) {
    struct Case {
        const char* returned;
        int code;
    } cases[] = {{"-return=5", 5}, {"-return=1", 42}, {"-return=0", 0}};
    for (const Case& c : cases) {
        BatchRun r = entry({"logged_in", c.returned});
        EXPECT_EQ(r.code, c.code) << c.returned << r.err;
        EXPECT_TRUE(contains(syslog(), kLeftOpenNote)) << syslog();
    }
}

TEST_F(BatchEntry, EscapingExceptionsGiveOneWithTheirMessageAndTheClosingStepsStillRun) {
    struct Case {
        const char* what;
        // Looked for as part of the error output; the double space before "exception" belongs to
        // the expected text.
        const char* message;
    } cases[] = {
        {"kfault", "VL Error: Caught exception: 77\n"},
        {"std_throw", "Fatal Error: Top level std::exception handler called. Caught  exception: broken input\n"},
        {"other_throw", "Fatal Error: Top level catch-all called.\n"},
    };
    for (const Case& c : cases) {
        BatchRun r = entry({c.what});
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_TRUE(contains(r.err, c.message)) << c.what << ": " << r.err;
    }
    // The KFault run was logged in: the log-out ran, and so did the (failing) cleanup.
    BatchRun r = entry({"kfault"});
    EXPECT_TRUE(contains(syslog(), kLeftOpenNote));
    // 33 is the cleanup's own exception, distinct from the 77 of the main routine, so this message
    // cannot be taken for the first one.
    EXPECT_TRUE(contains(r.err, "Multisite cleanup error: Caught  exception: 33\n")) << r.err;
}

TEST_F(BatchEntry, FailingCleanupIsReportedAndKeepsTheExitCode) {
    BatchRun r = entry({"cleanup_throws", "-return=3"});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(contains(r.err, "Multisite cleanup error: Caught  exception: 33\n")) << r.err;
}

TEST_F(BatchEntry, PlatformThatCannotStartIsReportedAndTheMainRoutineStillRuns) {
    // The site variable names a file that is not there, which makes the start fail; the 6 can then
    // only come from the main routine.
    BatchRun r = entry({"started", "-return=6"}, {{"VL_SITE", path("no-such-site.cfg")}});
    EXPECT_EQ(r.code, 6);
    EXPECT_TRUE(contains(r.err, "Fatal Error: Failed to start the program, see syslog for details\n")) << r.err;
    EXPECT_TRUE(contains(r.out, "main ran: started")) << r.out;
    EXPECT_TRUE(contains(syslog(), "no-such-site.cfg cannot be read")) << syslog();
}

TEST_F(BatchEntry, NullPointerWriteIsCaughtWrittenToTheSystemLogAndGivesOne) {
    // With handle_segv=0 AddressSanitizer leaves the segmentation fault to the program's own
    // handler, instead of reporting it and ending the process first; detect_leaks=0 keeps a leak
    // report from changing the exit code.
    BatchRun r = entry({"null_write"}, {{"ASAN_OPTIONS", "detect_leaks=0:handle_segv=0"}});
    EXPECT_EQ(r.code, 1) << r.err;
    std::string log = syslog();
    // Signal 11 is SIGSEGV on Linux; the text stops before the address, so its format is not
    // tested.
    EXPECT_TRUE(contains(log, "Fault context: signal 11 at address ")) << log;
    EXPECT_TRUE(contains(log, "#### System error ####\nTop level exception handler caught an exception.\n\n")) << log;
}

}  // namespace
