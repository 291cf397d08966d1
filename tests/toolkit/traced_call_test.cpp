// The call-check wrapper's lines, timed through a replaceable clock. Each test
// runs in a process of its own (the logger and the clock are process-wide).
#include <jolv/jolv_error.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>

#include "log_capture.hpp"

namespace {

// Time in milliseconds for fake_clock. It moves only when a callee adds to it, so durations are
// exact and no test has to wait.
long long g_now = 0;
long long fake_clock() { return g_now; }

// A callee that takes ms on the clock, logs one line and fails with status (pushing it).
int take(long long ms, int status) {
    g_now += ms;
    JOLV_TRACE("inside\n");
    if (status) DGN_store_error_s1(3, status, "take failed");
    return status;
}

// Installs the fake clock for the test and clears it afterwards. The wrapper names a source place
// in two styles: at() builds the one on arrow lines and throughout the short form, where() the one
// on the long form's other lines.
class TracedCall : public ::testing::Test {
protected:
    TracedCall() : capture(1, 7, 7) { jolv::wrap::set_clock(fake_clock); }
    ~TracedCall() override { jolv::wrap::set_clock(nullptr); }
    static std::string at(int line) { return "traced_call_test.cpp:" + std::to_string(line); }
    static std::string where(int line) { return "File:traced_call_test.cpp Line:" + std::to_string(line); }
    jolvtest::LogCapture capture;
};

TEST_F(TracedCall, LongFormSuccess) {
    int rc = -1;
    // The line number is taken on the same source line as the macro because the macro reports the
    // line it stands on. Splitting the two statements would put the expected text off by one.
    JOLV_TRACED_CALL(rc, take(20, 0)); const int line = __LINE__;
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(capture.log(), "<T> ->take(20, 0) " + at(line) + "\n"
                             "  inside\n"
                             "   " + where(line) + " Funktion:take(20, 0)\n"
                             "<T> <-take(20, 0) " + at(line) + "\n");
}

// The long form logs the failure and goes on, so the code after it has to look at rc. It writes
// the general text "Platform error 7." and not the "take failed" that the callee stored.
TEST_F(TracedCall, LongFormFailureLeavesTheStatusToTheCaller) {
    int rc = 0;
    JOLV_TRACED_CALL(rc, take(5, 7)); const int line = __LINE__;
    EXPECT_EQ(rc, 7);
    EXPECT_EQ(capture.log(), "<T> ->take(5, 7) " + at(line) + "\n"
                             "  inside\n"
                             "   " + where(line) + " Funktion:take(5, 7)\n"
                             "  <T> " + where(line) + " Funktion:take(5, 7) returned 7 \n"
                             "  <T>--Platform error 7.--\n"
                             "<T> <-take(5, 7) " + at(line) + "\n");
    EXPECT_EQ(VT_error_count(), 1) << "the stack is left as it was";
}

// Exactly 1000 ms counts as normal. 1999 ms is reported as 1s and 2500 ms as 2s, so the seconds
// are cut, not rounded.
TEST_F(TracedCall, LongFormSlowCalls) {
    struct Case { long long ms; const char* slow; };
    for (const Case& c : {Case{1000, nullptr}, Case{1999, "1s"}, Case{2500, "2s"}}) {
        // The log grows over the rounds, so only the text added by this call is examined.
        const std::string before = capture.log();
        const long long ms = c.ms;
        int rc = 0;
        JOLV_TRACED_CALL(rc, take(ms, 0)); const int line = __LINE__;
        const std::string added = capture.log().substr(before.size());
        // The call appears as it is spelled in the source, "take(ms, 0)", not with the value of
        // ms. The null check is needed because a std::string must not be built from a null
        // pointer.
        const std::string slow = std::string("  ") + (c.slow ? c.slow : "") + " for call " + where(line) +
                                 " Funktion:take(ms, 0)\n";
        EXPECT_EQ(added.find(" for call ") != std::string::npos, c.slow != nullptr) << added;
        if (c.slow) {
            EXPECT_NE(added.find(slow), std::string::npos) << added;
        }
    }
}

// Above the trace level the wrapper writes no trace line and reads no clock, but keeps the depth for the
// lines written inside the call and still logs a failure.
long long g_clock_reads = 0;
// Counts each read, so a single use of the clock by the wrapper would show in g_clock_reads.
long long counting_clock() { return ++g_clock_reads; }
int warn_and_fail(int status) {
    JOLV_WARNING("inside\n");
    if (status) DGN_store_error_s1(3, status, "failed");
    return status;
}

TEST_F(TracedCall, AboveTheTraceLevelOnlyFailuresAreLoggedAtTheirDepth) {
    JOLV_SetLogLevel(2);
    JOLV_SetLogLevelStdOut(7);
    jolv::wrap::set_clock(counting_clock);
    JOLV_WARNING("before\n");  // the file and its header, at no depth
    int rc = 0;
    JOLV_TRACED_CALL(rc, warn_and_fail(0));
    JOLV_TRACED_CALL(rc, warn_and_fail(7)); const int line = __LINE__;
    EXPECT_EQ(rc, 7);
    JOLV_WARNING("after\n");
    EXPECT_EQ(capture.log(), "before\n"
                             "  inside\n"
                             "  inside\n"
                             "  <T> " + where(line) + " Funktion:warn_and_fail(7) returned 7 \n"
                             "  <T>--Platform error 7.--\n"
                             "after\n");
    EXPECT_EQ(g_clock_reads, 0);
}

// A call during which tracing starts was not timed: its exit line comes, no slow-call line.
int start_tracing_and_take(long long ms) {
    JOLV_SetLogLevel(1);
    g_now += ms;
    return 0;
}

// The entry was passed at level 3, so there is no entry line and no start time. At the exit the
// level is 1 and the exit line appears. Had the 5000 ms been timed, they would have given a
// slow-call line.
TEST_F(TracedCall, ACallDuringWhichTracingStartsIsNotTimed) {
    JOLV_SetLogLevel(3);
    JOLV_SetLogLevelStdOut(7);
    JOLV_WARNING("before\n");
    int rc = 0;
    JOLV_TRACED_CALL(rc, start_tracing_and_take(5000)); const int line = __LINE__;
    EXPECT_EQ(capture.log(), "before\n"
                             "   " + where(line) + " Funktion:start_tracing_and_take(5000)\n"
                             "<T> <-start_tracing_and_take(5000) " + at(line) + "\n");
}

// Set when caller() runs, on the same source line as its function trace. Expected texts that use
// it must therefore be built after the call.
int g_function_line = 0;
// The offset counts source lines down to the wrapped call, so adding or removing a line in
// between, even a comment, breaks the expected places. JOLV_FUNCTION_EXIT must also stay directly
// below that call, since the success test expects it at g_call_line + 1.
constexpr int g_call_line = __LINE__ + 5;  // the line of the wrapped call in caller()

int caller(long long ms, int status) {
    JOLV_FUNCTION_TRACE("caller"); g_function_line = __LINE__;
    int rc = 0;
    JOLV_TRACED_CALL_SHORT(rc, take(ms, status));
    JOLV_FUNCTION_EXIT();
    return rc;
}

// The short form writes "..." for the arguments. Each open level indents by two spaces, so the
// callee's line, inside both caller and take, gets four.
TEST_F(TracedCall, ShortFormSuccess) {
    EXPECT_EQ(caller(0, 0), 0);
    JOLV_TRACE("after\n");
    const int exit_line = g_call_line + 1;
    EXPECT_EQ(capture.log(), "<T> ->caller " + at(g_function_line) + "\n"
                             "  <T> ->take(...) " + at(g_call_line) + "\n"
                             "    inside\n"
                             "  <T> <-take(...) " + at(g_call_line) + "\n"
                             "<T> <-caller " + at(exit_line) + "\n"
                             "after\n");
}

// On failure the short form returns from caller() itself, so no exit line of caller appears.
// "after" without indent shows that its depth was still taken back. The older error with the same
// code 7 checks that the text logged is the one take() stored last.
TEST_F(TracedCall, ShortFormFailureReturnsFromTheCallerWithTheDepthRestored) {
    DGN_store_error_s1(3, 7, "older text of 7");
    EXPECT_EQ(caller(0, 7), 7);
    JOLV_TRACE("after\n");
    EXPECT_EQ(capture.log(), "<T> ->caller " + at(g_function_line) + "\n"
                             "  <T> ->take(...) " + at(g_call_line) + "\n"
                             "    inside\n"
                             "    <T>##QDK_err_7: take(...)   " + at(g_call_line) + "\n"
                             "    <T>--take failed--\n"
                             "  <T> <-take(...) " + at(g_call_line) + "\n"
                             "after\n");
}

// The limits match the long form's, but the line is worded differently and stands at the depth
// inside the call.
TEST_F(TracedCall, ShortFormSlowCalls) {
    struct Case { long long ms; const char* slow; };
    for (const Case& c : {Case{1000, nullptr}, Case{1999, "1s"}, Case{2500, "2s"}}) {
        const std::string before = capture.log();
        caller(c.ms, 0);
        const std::string added = capture.log().substr(before.size());
        const std::string slow = std::string("    ##Long Call: take(...)   ") + (c.slow ? c.slow : "") + " " +
                                 at(g_call_line) + "\n";
        EXPECT_EQ(added.find("##Long Call") != std::string::npos, c.slow != nullptr) << added;
        if (c.slow) {
            EXPECT_NE(added.find(slow), std::string::npos) << added;
        }
    }
}

// A clock that moves on by 1.5 s while the entry line of a call is written (as when the process's first
// line opens the log file): the call is slow, though the callee itself takes no time.
const jolvtest::LogCapture* g_log = nullptr;
const char* g_entry_line = "";
// Gives g_now until the entry line is in the log and 1500 ms more afterwards. A slow-call line can
// appear only if the wrapper reads its start time before writing the entry line: 0 then 1500 gives
// 1s, while 1500 at both ends would give nothing.
long long clock_moved_by_the_entry_line() {
    return g_now + (g_log->log().find(g_entry_line) != std::string::npos ? 1500 : 0);
}

TEST_F(TracedCall, ACallWhoseEntryLineIsSlowGetsItsSlowCallLineInBothForms) {
    // Has to be set before the clock is installed, as that clock reads the log through this
    // pointer.
    g_log = &capture;
    jolv::wrap::set_clock(clock_moved_by_the_entry_line);
    int rc = 0;
    g_entry_line = " ->take(0, 0) ";
    JOLV_TRACED_CALL(rc, take(0, 0)); const int line = __LINE__;
    EXPECT_NE(capture.log().find("  1s for call " + where(line) + " Funktion:take(0, 0)\n"), std::string::npos)
        << capture.log();
    // The short form needs its own text. The long form's entry line is already in the log, and
    // searching for it would add the 1500 ms from the start.
    g_entry_line = " ->take(...) ";
    caller(0, 0);
    EXPECT_NE(capture.log().find("    ##Long Call: take(...)   1s " + at(g_call_line) + "\n"), std::string::npos)
        << capture.log();
}

int g_check_line = 0;
int console_checked(int status) {
    // Returns the status from the enclosing function when it is not 0; otherwise control reaches
    // the return 0 below.
    JOLV_CONSOLE_CHECK(status); g_check_line = __LINE__;
    return 0;
}

TEST_F(TracedCall, ConsoleForm) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(console_checked(0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Reading the captured output ends the capture, so the failing call needs a new one.
    testing::internal::CaptureStdout();
    EXPECT_EQ(console_checked(5), 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: File:traced_call_test.cpp [line:" + std::to_string(g_check_line) + "] (kfault 5)\n");
    EXPECT_EQ(capture.log(), "") << "nothing in the log file";
}

}  // namespace
