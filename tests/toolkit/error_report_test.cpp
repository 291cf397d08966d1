// Each test runs in a process of its own (the logger is process-wide).
#include <jolv/jolv_error.h>

#include <velmora/dgn.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "log_capture.hpp"

namespace {

class ErrorReport : public ::testing::Test {
protected:
    ErrorReport() : capture(1, 7, 7) {}
    // Checks that reading the error stack leaves no HPA block behind.
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), 0); }
    // Code 100 is stored twice with 200 in between, so a test can tell the newest entry of a code
    // from the oldest and from the top of the stack.
    void seed_stack() {
        DGN_store_error_s1(3, 100, "a");
        DGN_store_error_s1(3, 200, "b");
        DGN_store_error_s1(3, 100, "c");
    }
    jolvtest::LogCapture capture;
};

// For 100 the later text "c" wins over "a". Code 300 is not on the stack, so the platform's
// general text for it is logged.
TEST_F(ErrorReport, NewestEntryOfTheCodeElseThePlatformText) {
    seed_stack();
    JOLV_ReportLastQdkError(100);
    JOLV_ReportLastQdkError(300);
    EXPECT_EQ(capture.log(), "<T>--c--\n<T>--Platform error 300.--\n");
    ASSERT_EQ(VT_error_count(), 3) << "the stack is read, never changed";
    EXPECT_STREQ(VT_error_text(0), "a");
    EXPECT_STREQ(VT_error_text(2), "c");
}

// Neither an empty stack nor a failing query is an error for the caller; both fall back to the
// platform text of the code.
TEST_F(ErrorReport, EmptyOrUnreadableStackGivesThePlatformText) {
    JOLV_ReportLastQdkError(1700);
    VT_fail_call("DGN_ask_errors", 1, 55);  // the failing query pushes 55 itself
    JOLV_ReportLastQdkError(55);
    EXPECT_EQ(capture.log(), "<T>--The preference is not set.--\n<T>--Platform error 55.--\n");
}

// The status passed in only decides whether anything is logged. The return value tells whether the
// stack could be read, so 12 goes in and 0 comes out.
TEST_F(ErrorReport, ListErrorsOldestFirstAndTheQueryStatus) {
    EXPECT_EQ(JOLV_list_errors(0), 0);
    EXPECT_EQ(capture.log(), "") << "status 0 logs nothing";
    seed_stack();
    EXPECT_EQ(JOLV_list_errors(12), 0) << "the query's status, not the one passed in";
    const std::string log = capture.log();
    EXPECT_NE(log.find("list_errors:\n\t\"100\":\"a\"\n\t\"200\":\"b\"\n\t\"100\":\"c\"\n"), std::string::npos) << log;
    EXPECT_EQ(VT_error_count(), 3);
}

TEST_F(ErrorReport, ListErrorsAfterAFailedQuery) {
    VT_fail_call("DGN_ask_errors", 1, 77);
    EXPECT_EQ(JOLV_list_errors(5), 77);
    const std::string log = capture.log();
    EXPECT_NE(log.find("Funktion:DGN_ask_errors(&count, &severities, &codes, &texts) returned 77 \n"),
              std::string::npos) << log;
    EXPECT_NE(log.find("list_errors:\n"), std::string::npos);
    // Each entry line starts with a tab and a quote, so this text is absent when only the heading
    // was written.
    EXPECT_EQ(log.find("\t\""), std::string::npos) << "no entries after a failed query";
}

TEST_F(ErrorReport, OutputErrorToTheStackRemovesOneLineEnd) {
    struct Case { const char* arg; const char* stored; };
    // One line end is cut from the finished message, not from the argument: "bad x\n\n" keeps its
    // first line end. The percent sign in "100%" is plain text by then and is not taken as a
    // format.
    const Case cases[] = {{"x", "bad x"}, {"x\n", "bad x\n"}, {"100%", "bad 100%"}};
    for (const Case& c : cases) {
        EXPECT_EQ(OutputError(false, 919000, 2, nullptr, "bad %s\n", c.arg), 0);
        // The entries of earlier rounds stay on the stack, so the newest index is worked out again
        // after each push.
        int last = VT_error_count() - 1;
        EXPECT_STREQ(VT_error_text(last), c.stored);
        EXPECT_EQ(VT_error_code(last), 919000);
        EXPECT_EQ(VT_error_severity(last), 2);
    }
    const std::string log = capture.log();
    EXPECT_NE(log.find("<T> ->DGN_store_error_s1(severity, code, message.text) jolv_error.cpp:"), std::string::npos) << "the push is traced";
    EXPECT_NE(log.find("will write <bad x>\n"), std::string::npos) << log;
}

// A message longer than the 4 000 characters of the extended logger and OutputError ends at its last
// whole character; a logged one keeps its line end.
TEST_F(ErrorReport, LongMessagesEndAtAWholeCharacter) {
    // Each "ä" takes two bytes in UTF-8, so the text passes the limit and a cut can fall inside a
    // character.
    std::string umlauts;
    while (umlauts.size() < 4100) umlauts += "ä";
    JOLV_ERROR_EXT("x%s\n", umlauts.c_str());
    const std::string log = capture.log();
    // The "x" and 1999 umlauts make 3999 bytes, and the line end fills byte 4000. Another umlaut
    // would need two bytes where one is left, so it is dropped whole.
    const std::string kept = "x" + umlauts.substr(0, 3998) + "\n";  // "x", 1 999 umlauts, the line end
    EXPECT_NE(log.find(kept), std::string::npos) << log.size();
    // Byte c3 is the first half of "ä"; directly before a line end it would mean a split
    // character.
    EXPECT_EQ(log.find("\xc3\n"), std::string::npos) << "no character cut before the line end";
    EXPECT_EQ(OutputError(false, 919000, 2, nullptr, "x%s", umlauts.c_str()), 0);
    EXPECT_EQ(std::string(VT_error_text(VT_error_count() - 1)), "x" + umlauts.substr(0, 3998));
}

// The status of the push reaches the caller and the failure is also traced in the log.
TEST_F(ErrorReport, OutputErrorFailedPushReturnsItsStatus) {
    VT_fail_call("DGN_store_error_s1", 1, 66);
    EXPECT_EQ(OutputError(false, 1, 3, nullptr, "m"), 66);
    EXPECT_NE(capture.log().find("returned 66 \n"), std::string::npos);
}

// With the first argument true the message goes to the stream with its line end kept, and neither
// the error stack nor the log is touched.
TEST_F(ErrorReport, OutputErrorToAStream) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(OutputError(true, 919000, 3, stream, "bad %s %d\n", "x", 2), 0);
    // Closing brings buffer and size up to date, so both are read only afterwards. The buffer
    // comes from malloc and is freed with std::free.
    std::fclose(stream);
    EXPECT_EQ(std::string(buffer, size), "bad x 2\n");
    std::free(buffer);
    EXPECT_EQ(VT_error_count(), 0);
    EXPECT_EQ(capture.log(), "");
}

TEST_F(ErrorReport, TraceTagUsesTheUidOrFourteenA) {
    tag_t group = VT_add_group("g");
    JOLV_TRACE_TAG("t=%s\n", NULLTAG);
    JOLV_TRACE_TAG("t=%s\n", group);
    // The failure counts from here, so it hits the next lookup although the group was already
    // asked once. The trace line is still written, with an empty text for the tag.
    VT_fail_call("KDB_tag_to_uid", 1, 515146);
    JOLV_TRACE_TAG("t=%s\n", group);
    const std::string log = capture.log();
    EXPECT_TRUE(std::regex_match(log, std::regex("t=AAAAAAAAAAAAAA\nt=[A-Za-z0-9_-]{14}\nt=\n"))) << log;
    // Three traces make two lookups, and the failed one is counted.
    EXPECT_EQ(VT_call_count("KDB_tag_to_uid"), 2) << "the null tag is not asked";
}

// The second call must add nothing: the pattern has to match the whole log, so a repeated banner
// would fail.
TEST(Version, BannerAndEmptyLineOnce) {
    jolvtest::LogCapture capture(7, 7, 7);
    JOLV_Version();
    JOLV_Version();
    const std::string log = capture.log();
    // The build date may pad a one-digit day with a blank, which the pattern allows for.
    EXPECT_TRUE(std::regex_match(
        log, std::regex(R"(JOLV QDK-Tool                      \(V11\.2\.2\.1\)  \w{3} [ \d]\d \d{4} \d\d:\d\d:\d\d\n\n)")))
        << log;
}

}  // namespace
