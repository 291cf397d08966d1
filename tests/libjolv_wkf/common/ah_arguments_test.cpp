// The argument helpers of action handlers: one named argument, the job's targets.
#include <jolv/jolv_ah_arguments.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>

#include "handler_fixture.hpp"

namespace {

// Calls the two argument readers with a message on the fixture's root task and checks status,
// buffer and error stack together, then does the same for the job's targets. The marker preset in
// the buffer tells a refused read, which leaves it alone, from one that delivered an empty value.
// Errors pile up within a test, so the index of an error depends on the calls before it.
class AhArguments : public jolvtest::HandlerTest {
protected:
    // The argument's value ("<unchanged>" when the buffer was not written) and the status.
    std::string get(std::initializer_list<const char*> args, const char* name, bool required, int* status,
                    int limit = -1) {
        // The message only borrows the pointer from list.get(), so the list has to outlive the
        // reader's call.
        jolvtest::ArgList list(args);
        WKF_action_message_t msg{root, kCompleteAction, list.get()};
        // 300 bytes hold the longest value the default limit lets through, 256 characters and the
        // terminator, with room to spare.
        char buffer[300] = "<unchanged>";
        *status = limit < 0 ? JOLV_getAHHandlerArgument(&msg, name, buffer, required)
                            : JOLV_getAHHandlerArgument2(&msg, name, buffer, required, limit);
        return buffer;
    }
};

TEST_F(AhArguments, ValuesLimitsAndMissingArguments) {
    int status = 0;
    std::string v256 = "-v=" + std::string(256, 'a');
    std::string v257 = "-v=" + std::string(257, 'b');
    EXPECT_EQ(get({v256.c_str()}, "v", true, &status), std::string(256, 'a'));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(get({v257.c_str()}, "v", true, &status), "<unchanged>");
    EXPECT_EQ(status, 919243);
    ASSERT_EQ(VT_error_count(), 1);
    // The error carries the name, a line break and the refused value in full, not cut to 256
    // characters.
    EXPECT_EQ(VT_error_text(0), "v\n" + std::string(257, 'b'));
    // "typ" is only the beginning of "type": a name has to match whole, so this counts as missing.
    EXPECT_EQ(get({"-type=A"}, "typ", true, &status), "<unchanged>");
    EXPECT_EQ(status, 919239);
    // Index 1, since the error of the 257-character value still stands at 0.
    EXPECT_STREQ(VT_error_text(1), "typ");
    EXPECT_EQ(get({"-type=A"}, "typ", false, &status), "<unchanged>");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(VT_error_count(), 2) << "a missing optional argument pushes nothing";
    EXPECT_EQ(get({"-type=A", "-type=B"}, "type", true, &status), "A") << "the first wins";
    // A limit of 0 is a real limit: the one character of "1" exceeds it, while the empty value
    // below passes and overwrites the marker with "".
    EXPECT_EQ(get({"-x=1"}, "x", true, &status, 0), "<unchanged>");
    EXPECT_EQ(status, 919243);
    EXPECT_EQ(get({"-x="}, "x", true, &status, 0), "");
    EXPECT_EQ(status, 0);
}

TEST_F(AhArguments, EveryCallSearchesTheWholeListAndSubstitutesKeywords) {
    keyword("$WHO", "anna");
    // The wanted argument stands second, so a reader that went on from where the last call stopped
    // would miss it the second time.
    jolvtest::ArgList list({"-a=1", "-who=$WHO"});
    WKF_action_message_t msg{root, kCompleteAction, list.get()};
    char first[257] = "", second[257] = "";
    EXPECT_EQ(JOLV_getAHHandlerArgument(&msg, "who", first, true), 0);
    EXPECT_EQ(JOLV_getAHHandlerArgument(&msg, "who", second, true), 0);
    EXPECT_STREQ(first, "anna");
    EXPECT_STREQ(second, "anna");
}

TEST_F(AhArguments, TargetsOfTheJob) {
    jolvtest::ArgList list({});
    WKF_action_message_t msg{root, kCompleteAction, list.get()};
    tag_t found_job = NULLTAG;
    int count = 0;
    tag_t* targets = nullptr;
    // Without a target the call fails, yet the job is already handed out.
    EXPECT_EQ(JOLV_getAHTargetObjects(&msg, &found_job, &count, &targets), 33030);
    EXPECT_EQ(found_job, job);
    HPA_free(targets);
    VT_item_t it = item("4711", "A");
    attach(it.revs[0]);
    EXPECT_EQ(JOLV_getAHTargetObjects(&msg, &found_job, &count, &targets), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(targets[0], it.revs[0]);
    HPA_free(targets);
    // Counted after the earlier array is freed, so that a difference below can only come from the
    // failing call.
    long live = VT_live_hpa_blocks();
    VT_fail_call("KND_ask_class_name", 1, 38017);
    EXPECT_EQ(JOLV_getAHTargetObjects(&msg, &found_job, &count, &targets), 38017);
    EXPECT_EQ(targets, nullptr);
    EXPECT_EQ(VT_live_hpa_blocks(), live);
}

}  // namespace
