// The frames around the handlers' work: the entry and exit lines under the handler's name, the work's
// answer handed on, and memory running out turned into the handler's failure, so that no exception
// leaves the library.
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <new>

#include "handler_fixture.hpp"
#include "jolv_ah_handler_args.hpp"
#include "jolv_rule_arguments.hpp"

namespace {

class HandlerFrames : public jolvtest::HandlerTest {};

TEST_F(HandlerFrames, HandTheAnswerOnAndTurnExhaustedMemoryIntoTheHandlersFailure) {
    EXPECT_EQ(jolv::ah::run_traced("AH-frame", [] { return 7; }), 7);
    EXPECT_EQ(RunRuleHandler("RH-frame", [] { return WKF_go; }), WKF_go);
    EXPECT_EQ(VT_error_count(), 0);

    EXPECT_EQ(jolv::ah::run_traced("AH-frame", []() -> int { throw std::bad_alloc(); }), HPA_ERR_NO_MEMORY);
    ASSERT_EQ(VT_error_count(), 1) << "an action handler's failure comes with the error, as every door's";
    EXPECT_EQ(VT_error_code(0), HPA_ERR_NO_MEMORY);
    EXPECT_EQ(RunRuleHandler("RH-frame", []() -> WKF_decision_t { throw std::bad_alloc(); }), WKF_nogo);
    ASSERT_EQ(VT_error_count(), 2) << "a rule handler's no-go comes with the error";
    EXPECT_EQ(VT_error_code(1), HPA_ERR_NO_MEMORY);

    EXPECT_EQ(count_in_log("ERROR: not enough memory available"), 2) << log();
    for (const char* name : {"AH-frame", "RH-frame"}) {
        EXPECT_EQ(count_in_log(std::string(" ->") + name + " "), 2) << log();
        EXPECT_EQ(count_in_log(std::string(" <-") + name + " "), 2) << "every run writes its exit line\n" << log();
    }
}

}  // namespace
