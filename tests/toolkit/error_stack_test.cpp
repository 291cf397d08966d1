// The one reader of the platform's error stack (jolv_error_stack.h): the entries oldest first, copied out
// of the stack, and the newest text of a code.
#include <jolv/jolv_error_stack.h>

#include <velmora/dgn.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Clears the stack before and after each test, so the entry counts cover only what the test stored
// itself.
class ErrorStack : public ::testing::Test {
protected:
    void SetUp() override { DGN_clear_errors(); }
    void TearDown() override {
        DGN_clear_errors();
        EXPECT_EQ(VT_live_hpa_blocks(), 0);
    }
    // The severities differ as well, so a mix-up between entries or between severity and code
    // shows.
    static void seed() {
        DGN_store_error_s1(3, 100, "a");
        DGN_store_error_s1(2, 200, "b");
        DGN_store_error_s1(1, 100, "c");
    }
};

TEST_F(ErrorStack, EntriesOldestFirstAndCopiedOutOfTheStack) {
    seed();
    std::vector<jolv::ErrorStackEntry> entries;
    ASSERT_EQ(jolv::read_error_stack(&entries), 0);
    ASSERT_EQ(entries.size(), 3u);
    // Clearing the stack and storing another error would spoil entries that still pointed into it;
    // the comparison below therefore proves that the texts are copies.
    DGN_clear_errors();  // the entries outlive the stack's own arrays
    DGN_store_error_s1(3, 300, "overwritten");
    const struct { int severity, code; const char* text; } expected[] = {{3, 100, "a"}, {2, 200, "b"}, {1, 100, "c"}};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].severity, expected[i].severity) << i;
        EXPECT_EQ(entries[i].code, expected[i].code) << i;
        EXPECT_EQ(entries[i].text, expected[i].text) << i;
        EXPECT_TRUE(entries[i].has_text) << i;
    }
}

TEST_F(ErrorStack, AFailedQueryGivesItsStatusAndNoEntries) {
    seed();
    // Starts with one entry, so the failing call has to empty the vector rather than just leave it
    // alone.
    std::vector<jolv::ErrorStackEntry> entries = {{}};
    VT_fail_call("DGN_ask_errors", 1, 77);
    EXPECT_EQ(jolv::read_error_stack(&entries, jolv::ErrorQuery::traced), 77);
    EXPECT_TRUE(entries.empty());
    // The injected failure is used up by now, and the seeded entries are still on the stack.
    EXPECT_EQ(jolv::read_error_stack(&entries), 0) << "only the first query fails";
    EXPECT_FALSE(entries.empty());
}

// The output is written only when an entry of the code is found. It keeps "untouched" on an empty
// stack and "b" after the miss for 300, so the return value has to be tested before the text is
// used.
TEST_F(ErrorStack, TheNewestTextOfACode) {
    std::string text = "untouched";
    EXPECT_FALSE(jolv::newest_error_text(100, &text)) << "an empty stack";
    EXPECT_EQ(text, "untouched");
    seed();
    EXPECT_TRUE(jolv::newest_error_text(100, &text));
    EXPECT_EQ(text, "c") << "the newer of the two entries of 100";
    EXPECT_TRUE(jolv::newest_error_text(200, &text, jolv::ErrorQuery::traced));
    EXPECT_EQ(text, "b");
    EXPECT_FALSE(jolv::newest_error_text(300, &text)) << "no entry of the code";
    EXPECT_EQ(text, "b");
    VT_fail_call("DGN_ask_errors", 1, 77);
    // An unreadable stack looks the same to the caller as a missing code: both give false, with no
    // status to tell them apart.
    EXPECT_FALSE(jolv::newest_error_text(100, &text)) << "an unreadable stack";
}

}  // namespace
