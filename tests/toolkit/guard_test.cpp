// The one guard of every door (jolv/jolv_guard.h): whatever a body throws, nothing leaves the function; each
// kind of door gives its failure answer, with HPA_ERR_NO_MEMORY on the error stack and one error line.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "log_capture.hpp"

namespace {

enum class Throw { Nothing, OutOfMemory, Other };

// The body of every door: holds an object of its own (given back before the answer) and throws as told.
void body(Throw what, int* finished) {
    const std::string held(200, 'x');
    if (what == Throw::OutOfMemory) throw std::bad_alloc();
    if (what == Throw::Other) throw std::runtime_error("no such row");
    *finished += static_cast<int>(held.size() / 200);
}

int status_door(Throw what, int* finished) JOLV_GUARD {
    body(what, finished);
    return 0;
} JOLV_GUARD_STATUS

WKF_decision_t rule_door(Throw what, int* finished) JOLV_GUARD {
    body(what, finished);
    return WKF_go;
} JOLV_GUARD_RULE

int exit_door(Throw what, int* finished) JOLV_GUARD {
    body(what, finished);
    return 7;
} JOLV_GUARD_VALUE(0)

void void_door(Throw what, int* finished) JOLV_GUARD {
    body(what, finished);
} JOLV_GUARD_VOID

int base_tool_door(Throw what, int* finished, int fallback) JOLV_GUARD {
    body(what, finished);
    return 1;
} JOLV_GUARD_LOGGED_VALUE(fallback)

void log_door(Throw what, int* finished) JOLV_GUARD {
    body(what, finished);
} JOLV_GUARD_SILENT

struct Door {
    const char* name;
    std::function<int(Throw, int*)> call;  // the door's answer as an int
    int success;                           // its answer when the body ends normally
    int failure;                           // its answer when the body throws
    bool stores;                           // 2002 onto the error stack
    bool logs;                             // the one error line
};

const Door kDoors[] = {
    {"status_door", status_door, 0, HPA_ERR_NO_MEMORY, true, true},
    {"rule_door", [](Throw t, int* f) { return static_cast<int>(rule_door(t, f)); }, WKF_go, WKF_nogo, true, true},
    {"exit_door", exit_door, 7, 0, true, true},
    {"void_door", [](Throw t, int* f) { return void_door(t, f), -1; }, -1, -1, true, true},
    {"base_tool_door", [](Throw t, int* f) { return base_tool_door(t, f, 42); }, 1, 42, false, true},
    {"log_door", [](Throw t, int* f) { return log_door(t, f), -1; }, -1, -1, false, false},
};

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class Guard : public ::testing::Test {
protected:
    jolvtest::LogCapture capture{4, 9, 9};
    // Runs the door and returns the log lines it added.
    std::string run(const Door& door, Throw what, int* answer, int* finished) {
        JOLV_ERROR("mark\n");  // opens the log before the first door, so its header is never counted
        const size_t before = capture.log().size();
        EXPECT_NO_THROW(*answer = door.call(what, finished)) << door.name;
        return capture.log().substr(before);
    }
};

TEST_F(Guard, EachKindOfDoorAnswersItsFailureAndLetsNothingOut) {
    const struct {
        Throw what;
        const char* line;
    } kThrows[] = {
        {Throw::OutOfMemory, "ERROR: not enough memory available"},
        {Throw::Other, ": exception: no such row\n"},
    };
    for (const Door& door : kDoors) {
        int answer = -99, finished = 0;
        VT_reset();
        EXPECT_EQ(run(door, Throw::Nothing, &answer, &finished), "") << door.name;
        EXPECT_EQ(answer, door.success) << door.name;
        EXPECT_EQ(finished, 1) << door.name;
        EXPECT_EQ(VT_error_count(), 0) << door.name;
        for (const auto& t : kThrows) {
            SCOPED_TRACE(std::string(door.name) + " / " + t.line);
            VT_reset();
            answer = -99;
            const std::string added = run(door, t.what, &answer, &finished);
            EXPECT_EQ(answer, door.failure);
            EXPECT_EQ(finished, 1) << "the body ended at the throw";
            ASSERT_EQ(VT_error_count(), door.stores ? 1 : 0);
            if (door.stores) {
                EXPECT_EQ(VT_error_code(0), HPA_ERR_NO_MEMORY);
            }
            EXPECT_EQ(count_of(added, "ERROR:"), door.logs ? 1u : 0u) << added;
            EXPECT_EQ(count_of(added, t.line), door.logs ? 1u : 0u) << added;
            if (door.logs && t.what == Throw::Other) {
                EXPECT_NE(added.find(std::string("ERROR: ") + door.name + ": exception: no such row\n"), std::string::npos)
                    << "the line names the door: " << added;
            }
        }
    }
}

TEST_F(Guard, AStepThatThrowsEndsAloneAndTheNextStepsRun) {
    VT_reset();
    std::string ran;
    EXPECT_TRUE(jolv::guard::run_step("first", [&] { ran += "1"; }));
    EXPECT_FALSE(jolv::guard::run_step("second", [&]() {
        ran += "2";
        throw std::bad_alloc();
    }));
    EXPECT_FALSE(jolv::guard::run_step("third", [&]() {
        ran += "3";
        throw std::logic_error("bad row");
    }));
    EXPECT_TRUE(jolv::guard::run_step("fourth", [&] { ran += "4"; }));
    EXPECT_EQ(ran, "1234");
    ASSERT_EQ(VT_error_count(), 2);
    EXPECT_EQ(VT_error_code(0), HPA_ERR_NO_MEMORY);
    EXPECT_EQ(VT_error_code(1), HPA_ERR_NO_MEMORY);
    const std::string log = capture.log();
    EXPECT_EQ(count_of(log, "ERROR: not enough memory available"), 1u) << log;
    EXPECT_EQ(count_of(log, "ERROR: third: exception: bad row\n"), 1u) << log;
}

}  // namespace
