// The frames around the handlers' work: the entry and exit lines under the handler's name, naming the
// handler's own source file and line, the work's answer handed on, and memory running out turned into the
// handler's failure, so that no exception leaves the library; after that failure the trace stands where it
// stood when the handler was entered.
#include <jolv/jolv_doors.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <new>
#include <regex>
#include <string>

#include "file_tree.hpp"
#include "handler_fixture.hpp"

namespace {

bool g_throw = false;

int nested_throw() {
    if (g_throw) throw std::bad_alloc();
    return 0;
}

int nested_calls() {
    int status = 0;
    JOLV_TRACED_CALL(status, nested_throw());
    return status;
}

}  // namespace

// Doors of both kinds: their answer, or memory running out under two wrapped calls.
JOLV_ACTION_HANDLER(frame_action_door, msg) {
    (void)msg;
    int status = 0;
    JOLV_TRACED_CALL(status, nested_calls());
    return status == 0 ? 7 : status;
}

JOLV_RULE_HANDLER(frame_rule_door, msg) {
    (void)msg;
    int status = 0;
    JOLV_TRACED_CALL(status, nested_calls());
    return status == 0 ? WKF_go : WKF_undecided;
}

// A door whose body writes its own entry and exit lines, returning early without an exit line on a refusal.
JOLV_ACTION_HANDLER_OWN_TRACE(frame_own_trace_door, msg) {
    JOLV_FUNCTION_TRACE("frame_own_trace");
    if (msg.action == 1) return 1;  // a refusal: no exit line
    int status = 0;
    JOLV_TRACED_CALL(status, nested_calls());
    JOLV_FUNCTION_EXIT();
    return status;
}

namespace {

class HandlerFrames : public jolvtest::HandlerTest {
protected:
    // The indentation of the nth line (0-based) holding the text, -1 when there is none.
    int indentation_of(const std::string& text, int nth) const {
        const std::string all = log();
        size_t at = 0;
        for (int i = 0; i <= nth; ++i, ++at) {
            at = all.find(text, at);
            if (at == std::string::npos) return -1;
        }
        --at;
        const size_t start = all.rfind('\n', at) + 1;  // npos + 1 is 0
        return static_cast<int>(all.find_first_not_of(' ', start) - start);
    }
};

TEST_F(HandlerFrames, HandTheAnswerOnAndTurnExhaustedMemoryIntoTheHandlersFailure) {
    EXPECT_EQ(frame_action_door({}), 7);
    EXPECT_EQ(frame_rule_door({}), WKF_go);
    EXPECT_EQ(VT_error_count(), 0);

    g_throw = true;
    EXPECT_EQ(frame_action_door({}), HPA_ERR_NO_MEMORY);
    ASSERT_EQ(VT_error_count(), 1) << "an action handler's failure comes with the error, as every door's";
    EXPECT_EQ(VT_error_code(0), HPA_ERR_NO_MEMORY);
    EXPECT_EQ(frame_rule_door({}), WKF_nogo);
    ASSERT_EQ(VT_error_count(), 2) << "a rule handler's no-go comes with the error";
    EXPECT_EQ(VT_error_code(1), HPA_ERR_NO_MEMORY);
    g_throw = false;

    EXPECT_EQ(count_in_log("ERROR: not enough memory available"), 2) << log();
    for (const char* name : {"frame_action_door", "frame_rule_door"}) {
        EXPECT_EQ(count_in_log(std::string(" ->") + name + " handler_frames_test.cpp:"), 2) << log();
        EXPECT_EQ(count_in_log(std::string(" <-") + name + " handler_frames_test.cpp:"), 2)
            << "every run writes its exit line, also after the guard caught\n" << log();
    }
}

// Decision D-TK-620: the frames an exception unwound write no exit line, but give back their indentation;
// the door's exit line stands where its entry line did, and so does the next call's entry line.
TEST_F(HandlerFrames, AfterTheGuardCaughtTheTraceStandsWhereItStoodAtTheEntry) {
    EXPECT_EQ(frame_action_door({}), 7);
    g_throw = true;
    EXPECT_EQ(frame_action_door({}), HPA_ERR_NO_MEMORY);
    g_throw = false;
    EXPECT_EQ(frame_action_door({}), 7);

    const int entry = indentation_of(" ->frame_action_door ", 0);
    ASSERT_GE(entry, 0) << log();
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(indentation_of(" ->frame_action_door ", run), entry) << "run " << run << "\n" << log();
    EXPECT_EQ(indentation_of("ERROR: not enough memory available", 0), entry + 2)
        << "the guard's line stands inside the door, not where the exception was thrown\n" << log();
    // the guard's error line ends without a line break, as every door's: the exit line follows it
    EXPECT_EQ(count_in_log("ERROR: not enough memory available<T> <-frame_action_door "), 1) << log();
    EXPECT_EQ(indentation_of(" <-frame_action_door ", 2), entry) << log();
    EXPECT_EQ(count_in_log(" ->nested_throw() "), 3) << log();
    EXPECT_EQ(count_in_log(" <-nested_throw() "), 2) << "the unwound call writes no exit line\n" << log();
}

// A door whose body traces itself: after its guard caught, the body's exit line is written once, where its
// entry line stood; a refusal that writes no exit line keeps writing none.
TEST_F(HandlerFrames, ADoorTracedByItsBodyWritesTheBodysExitLineAfterTheGuardCaught) {
    EXPECT_EQ(frame_own_trace_door({}), 0);
    WKF_action_message_t refusal{};
    refusal.action = 1;
    EXPECT_EQ(frame_own_trace_door(refusal), 1);
    g_throw = true;
    EXPECT_EQ(frame_own_trace_door({}), HPA_ERR_NO_MEMORY);
    g_throw = false;
    EXPECT_EQ(frame_own_trace_door({}), 0);

    EXPECT_EQ(count_in_log(" ->frame_own_trace handler_frames_test.cpp:"), 4) << log();
    EXPECT_EQ(count_in_log(" <-frame_own_trace handler_frames_test.cpp:"), 3)
        << "the clean runs' and the caught run's exit lines, none for the refusal\n" << log();
    EXPECT_EQ(count_in_log(" ->frame_own_trace_door"), 0) << "the door writes no line of its own";
    const int entry = indentation_of(" ->frame_own_trace ", 0);
    for (int run = 0; run < 4; ++run) EXPECT_EQ(indentation_of(" ->frame_own_trace ", run), entry) << log();
    EXPECT_EQ(count_in_log("ERROR: not enough memory available<T> <-frame_own_trace "), 1) << log();
}

// Each handler of the shared frame names its own source (the unit name the source gives its lines, else its
// file name) and the line of its own door in its entry and exit lines, the delete engine's handlers too (two
// handlers of one source).
TEST_F(HandlerFrames, EachHandlersEntryAndExitLinesNameItsOwnSourceAndLine) {
    struct Row {
        const char* handler;
        const char* function;
        const char* traced;  // the text of its entry and exit lines
        bool rule;
        const char* source;  // below libjolv_wkf/src
    };
    const Row rows[] = {
        {"JOLV-AH-createSnapshot", "JOLV_AH_create_snapshot", "JOLV_AH_create_snapshot", false, "bom/jolv_ah_create_snapshot.cpp"},
        {"JOLV-AH-createJobFile", "JOLV_AH_createJobFile", "JOLV_AH_createJobFile", false, "mail/jolv_ah_create_job_file.cpp"},
        {"JOLV-AH-deleteObject", "JOLV_AH_delete_object", "JOLV_AH_delete_object", false, "action/jolv_ah_delete_dataset_object.cpp"},
        {"JOLV-AH-deleteDataset", "JOLV_AH_delete_dataset", "JOLV_AH_delete_dataset", false, "action/jolv_ah_delete_dataset_object.cpp"},
        {"JOLV-RH-checkStatus", "JOLV_RH_checkStatus", "JOLV_RH_checkStatus", true, "rule/jolv_rh_check_status.cpp"},
        {"JOLV-RH-checkErpStatus", "JOLV_RH_check_erp_status", "jolv_rh_check_erp_status", true, "rule/jolv_rh_check_erp_status.cpp"},
    };
    for (const Row& row : rows) row.rule ? bind_rule(row.handler, row.function) : bind_action(row.handler, row.function);
    for (const Row& row : rows) row.rule ? (void)call_rule(row.handler, {}) : (void)call_action(row.handler, {});

    const std::string all = log();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.handler);
        const std::string source = row.source;
        const std::string lines = jolvtest::read_file(std::string(JOLV_SOURCE_ROOT) + "/libjolv_wkf/src/" + source);
        // the source's unit name where it gives one, else its file name
        std::smatch unit;
        const std::string file = std::regex_search(lines, unit, std::regex("#define JOLV_FILE \"([^\"]+)\""))
                                     ? unit[1].str()
                                     : source.substr(source.rfind('/') + 1);
        std::smatch entry, exit;
        const std::string traced = row.traced;
        ASSERT_TRUE(std::regex_search(all, entry, std::regex(" ->" + traced + " ([^ :]+):(\\d+)\n"))) << all;
        ASSERT_TRUE(std::regex_search(all, exit, std::regex(" <-" + traced + " ([^ :]+):(\\d+)\n"))) << all;
        EXPECT_EQ(entry[1].str(), file);
        EXPECT_EQ(exit[1].str(), file);
        EXPECT_EQ(entry[2].str(), exit[2].str()) << "both lines name the handler's door";
        // the line named is the handler's own door in its source
        size_t at = 0;
        for (int n = 1; n < std::stoi(entry[2].str()) && at != std::string::npos; ++n) at = lines.find('\n', at) + 1;
        ASSERT_NE(at, std::string::npos);
        EXPECT_NE(lines.substr(at, lines.find('\n', at) - at).find(std::string("(") + row.function + ","),
                  std::string::npos)
            << "line " << entry[2].str() << " of " << source;
    }
}

}  // namespace
