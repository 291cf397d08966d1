// Each test runs in a process of its own (the logger is process-wide).
#include <jolv/jolv_error.h>

#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>

#include "log_capture.hpp"

namespace {

// What the three destinations hold after a message, with the time stamps masked as <T>.
struct Outputs {
    std::string file, console, syslog;
};

// Standard output is captured only while send runs; the file and the system log are read whole
// afterwards. A plain function pointer is taken, so the lambdas passed in cannot capture anything.
Outputs run(jolvtest::LogCapture& capture, void (*send)()) {
    testing::internal::CaptureStdout();
    send();
    Outputs out;
    out.console = jolvtest::mask_stamps(testing::internal::GetCapturedStdout());
    out.file = capture.log();
    out.syslog = capture.syslog();
    return out;
}

// The three numbers given to LogCapture are the thresholds of file, console and system log. An
// error is written at a threshold of 4 but not at 5.
TEST(LogExt, ErrorGoesToFileAndConsoleNotSyslogAbove) {
    jolvtest::LogCapture capture(4, 4, 5);
    Outputs out = run(capture, [] { JOLV_ERROR_EXT("e %d\n", 1); });
    EXPECT_EQ(out.file, "<T>e 1\n");
    EXPECT_EQ(out.console, "<T>e 1\n");
    EXPECT_EQ(out.syslog, "");
}

TEST(LogExt, SyslogAtItsThresholdToo) {
    jolvtest::LogCapture capture(4, 4, 4);
    Outputs out = run(capture, [] { JOLV_ERROR_EXT("e %d\n", 1); });
    EXPECT_EQ(out.file, "<T>e 1\n");
    EXPECT_EQ(out.syslog, "e 1\n") << "the system log gets the text without stamp";
}

TEST(LogExt, OnlySyslogBelowFileAndConsole) {
    jolvtest::LogCapture capture(7, 7, 3);  // the system-log setter lowers the file threshold to 3
    JOLV_SetLogLevel(7);                     // back to 7 (the console follows), the system log stays at 3
    ASSERT_EQ(JOLV_GetLogLevel(), 7);
    Outputs out = run(capture, [] { JOLV_WARNING_EXT("w\n"); });
    EXPECT_EQ(out.syslog, "w\n");
    EXPECT_EQ(out.file, "");
    EXPECT_EQ(out.console, "");
}

TEST(LogExt, TraceBelowEveryThresholdWritesNothing) {
    jolvtest::LogCapture capture(4, 4, 4);
    Outputs out = run(capture, [] { JOLV_TRACE_EXT("t\n"); });
    EXPECT_EQ(out.file + out.console + out.syslog, "");
    EXPECT_EQ(VT_call_count("VL_write_syslog"), 0);
}

// The argument itself contains %s and %d. Formatting the finished text a second time for one of
// the destinations would expand them, so the same literal text is expected in all three.
TEST(LogExt, PercentSignsInArgumentsStayLiteralEverywhere) {
    jolvtest::LogCapture capture(4, 4, 4);
    Outputs out = run(capture, [] { JOLV_LOG_EXT(4, false, "v=%s|%d\n", "%s%d 100%", 3); });
    EXPECT_EQ(out.file, "v=%s%d 100%|3\n");
    EXPECT_EQ(out.console, "v=%s%d 100%|3\n");
    EXPECT_EQ(out.syslog, "v=%s%d 100%|3\n");
}

// The file threshold of 1 lets both messages in, so the missing stamp on the second line comes
// from the trace macro and not from filtering.
TEST(LogExt, WarningForcesTheStampTraceDoesNot) {
    jolvtest::LogCapture capture(1, 7, 7);
    JOLV_WARNING_EXT("w\n");
    JOLV_TRACE_EXT("t\n");
    EXPECT_EQ(capture.log(), "<T>w\nt\n");
}

// The limit applies to the message text: the file holds the stamp plus 4000 characters, and the
// remaining 1000 are dropped.
TEST(LogExt, LongMessageIsCutAt4000) {
    jolvtest::LogCapture capture(4, 7, 4);
    const std::string text(5000, 'x');
    JOLV_ERROR_EXT("%s", text.c_str());
    EXPECT_EQ(capture.log(), "<T>" + std::string(4000, 'x'));
    EXPECT_EQ(capture.syslog(), std::string(4000, 'x'));
}

TEST(LogExt, FirstMessageReachesSyslogThenInitialisesTheThresholds) {
    jolvtest::LogCapture capture;  // thresholds unset
    // Has to be set before the first message, because that message makes the logger read its
    // thresholds.
    setenv("JOLV_LOG_LEVEL_SYSLOG", "5", 1);
    ASSERT_EQ(JOLV_GetLogLevelSyslog(), -3);
    testing::internal::CaptureStdout();
    JOLV_ERROR_EXT("first\n");
    JOLV_ERROR_EXT("second\n");
    testing::internal::GetCapturedStdout();
    // While the threshold is still -3 the first error passes; after it the value is 5, which an
    // error does not reach.
    EXPECT_EQ(capture.syslog(), "first\n") << "the second finds the system-log threshold at 5";
    EXPECT_EQ(JOLV_GetLogLevel(), 4);
    EXPECT_EQ(JOLV_GetLogLevelSyslog(), 5);
    EXPECT_EQ(capture.log(), "<T>first\n<T>second\n");
}

}  // namespace
