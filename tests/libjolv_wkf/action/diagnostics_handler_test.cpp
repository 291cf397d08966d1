// The diagnostics handler: the error stack in the log at trace level, newest first, cleared on request,
// always 0.
#include <jolv/jolv_ah_diagnostics.h>
#include <jolv/jolv_log.h>

#include <velmora/dgn.h>
#include <velmora/testing.h>

#include "handler_fixture.hpp"

namespace {

using jolvtest::HandlerTest;

// Each test starts with four stack entries and a fresh handler fixture. Only the entries with
// severity 3 and 2 may reach the log. Those with 5 and 0 lie outside what the handler writes, but
// they still count on the stack.
class DiagnosticsTest : public HandlerTest {
protected:
    // The store order fixes the positions the log shows: code 1 is stored first and is printed as
    // 000, code 2 as 001.
    void SetUp() override {
        HandlerTest::SetUp();
        DGN_store_error_s1(3, 1, "a");
        DGN_store_error(2, 2);
        DGN_store_error_s1(5, 3, "z");
        DGN_store_error_s1(0, 4, "unknown severity");
    }
};

TEST_F(DiagnosticsTest, WritesTheStackNewestFirstAtTraceLevel) {
    EXPECT_EQ(run_action(JOLV_AH_outputDiagnostics, {}), 0);
    std::string log = this->log();
    size_t second = log.find("001. Severity=2 Code=2 Error=Platform error 2.\n");
    size_t first = log.find("000. Severity=3 Code=1 Error=a\n");
    ASSERT_NE(second, std::string::npos) << log;
    ASSERT_NE(first, std::string::npos) << log;
    // Both offsets must be real before they are compared, because npos is the largest size_t and a
    // missing first line would pass this test.
    EXPECT_LT(second, first) << "the last position first";
    EXPECT_EQ(count_in_log("Code=3"), 0) << "severity 5 is not written";
    EXPECT_EQ(count_in_log("Code=4"), 0) << "severity 0 is not written";
    EXPECT_EQ(VT_error_count(), 4) << "not cleared without -clear_errors";
    EXPECT_GT(count_in_log(" <-JOLV_AH_outputDiagnostics "), 0);
}

TEST_F(DiagnosticsTest, ClearsOnlyWhenAskedByTheExactName) {
    struct Case {
        std::initializer_list<const char*> args;
        int action;
        int left;
    };
    // The cases share one stack, so their order matters: the first two must leave all four entries
    // for the third to clear. A clearing case placed earlier would break the expected 4 of the
    // ones after it.
    const Case cases[] = {
        {{"-Clear_Errors"}, kCompleteAction, 4},
        {{"-clear_errors=no"}, 101, 4},  // above 100 nothing is read, written or cleared
        {{"-other=1", "-clear_errors"}, kCompleteAction, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_action(JOLV_AH_outputDiagnostics, c.args, c.action), 0);
        EXPECT_EQ(VT_error_count(), c.left);
    }
    // The counts cover the log of all three calls together. The name is logged in the case it was
    // given, so the two spellings can be counted apart.
    EXPECT_EQ(count_in_log("Argument = [clear_errors]\tValue = []\n"), 1);
    EXPECT_EQ(count_in_log("Argument = [Clear_Errors]"), 1) << "action 101 reads no argument";
}

TEST_F(DiagnosticsTest, AboveTraceLevelNothingIsWrittenAndTheStackStillCleared) {
    JOLV_SetLogLevel(2);
    EXPECT_EQ(run_action(JOLV_AH_outputDiagnostics, {"-clear_errors"}), 0);
    EXPECT_EQ(count_in_log("Severity="), 0);
    EXPECT_EQ(VT_error_count(), 0);
    DGN_clear_errors();
    // The level goes back to trace so that the silence of the second call can come only from the
    // empty stack.
    JOLV_SetLogLevel(1);
    EXPECT_EQ(run_action(JOLV_AH_outputDiagnostics, {}), 0);
    EXPECT_EQ(count_in_log("Severity="), 0) << "an empty stack writes nothing";
}

TEST_F(DiagnosticsTest, AFailingArgumentReadOnlyEndsTheReading) {
    // The first read is the one that fails, so the handler never learns of the option, yet it
    // still writes the stack and answers 0.
    VT_fail_call("QDK_ask_argument_named_value", 1, 515001);
    EXPECT_EQ(run_action(JOLV_AH_outputDiagnostics, {"-clear_errors"}), 0);
    EXPECT_GT(VT_error_count(), 0) << "the later -clear_errors is not seen";
    EXPECT_GT(count_in_log("000. Severity=3 Code=1 Error=a\n"), 0);
}

TEST_F(DiagnosticsTest, RunsThroughTheServer) {
    bind_action("JOLV-AH-outputDiagnostics", "JOLV_AH_outputDiagnostics");
    EXPECT_EQ(call_action("JOLV-AH-outputDiagnostics", {"-clear_errors"}), 0);
    EXPECT_EQ(VT_error_count(), 0);
    // Exactly one line is expected, since the server runs the bound handler once for this call.
    EXPECT_EQ(count_in_log("000. Severity=3 Code=1 Error=a\n"), 1);
}

}  // namespace
