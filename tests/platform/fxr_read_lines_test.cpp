// Reading a file object's file line by line through a descriptor.
#include <velmora/fxr.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_env.hpp"

namespace {

using Reads = std::vector<std::pair<int, std::string>>;

// The store directory is a member, so it exists before SetUp points the file store at it and is
// removed only after TearDown has let go of it. A test that leaves a descriptor open fails in
// TearDown.
class FileLines : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_set_file_store_dir(store.path().c_str());
    }
    void TearDown() override {
        EXPECT_EQ(VT_file_descriptor_count(), 0);
        VT_set_file_store_dir(nullptr);
    }
    // Every read of the file with a buffer of that size until the end (or a failure): status and text.
    static Reads read_all(const char* content, int size) {
        FXR_descriptor_t d = nullptr;
        EXPECT_EQ(FXR_ask_file_descriptor(VT_create_file_object("t.txt", content, FXR_text_file), &d), 0);
        EXPECT_EQ(FXR_open_file(d, FXR_read_only), 0);
        Reads reads;
        std::vector<char> buffer(static_cast<size_t>(size));
        // The end of the file comes as a nonzero status and stops the loop. The limit of 20 reads
        // keeps a reader that never reports the end from looping forever.
        for (int rc = 0; rc == 0 && reads.size() < 20;) {
            rc = FXR_read_file_line(d, size, buffer.data());
            // The text is recorded for the last read too, because the end status arrives together
            // with the last piece of text.
            reads.emplace_back(rc, buffer.data());
        }
        EXPECT_EQ(FXR_close_file(d), 0);
        return reads;
    }
    jolvtest::TempDir store;
};

// The end is reported with the last text and not by an extra empty read, so "a\nb\n" takes two
// reads and an empty file takes one.
TEST_F(FileLines, LinesKeepTheirEndsAndTheLastReadAnswersTheEnd) {
    const int end = FXR_end_of_file;
    // The size counts the terminating null. With size 4 a read takes at most three characters, so
    // "abcdef\n" comes as "abc", "def" and then "\n" with the end status.
    struct Case {
        const char* content;
        int size;
        Reads expected;
    } cases[] = {
        {"a\nb\n", 100, {{0, "a\n"}, {end, "b\n"}}},
        {"a\nlast", 100, {{0, "a\n"}, {end, "last"}}},
        {"", 100, {{end, ""}}},
        {"\n\n", 100, {{0, "\n"}, {end, "\n"}}},
        {"abcdef\n", 4, {{0, "abc"}, {0, "def"}, {end, "\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(read_all(c.content, c.size), c.expected);
    }
    EXPECT_GT(VT_error_count(), 0) << "the end is pushed like a failure";
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), end);
}

TEST_F(FileLines, MisuseIsRefused) {
    tag_t file = VT_create_file_object("t.txt", "x\n", FXR_text_file);
    FXR_descriptor_t d = nullptr;
    char line[8];
    EXPECT_EQ(FXR_ask_file_descriptor(999999, &d), 515146) << "no file object";
    EXPECT_EQ(d, nullptr);
    ASSERT_EQ(FXR_ask_file_descriptor(file, &d), 0);
    EXPECT_EQ(FXR_read_file_line(d, sizeof line, line), 33080) << "not opened";
    // The refused open leaves the descriptor unopened, which is why the valid open right after it
    // still succeeds.
    EXPECT_EQ(FXR_open_file(d, 2), 33080) << "only for reading";
    ASSERT_EQ(FXR_open_file(d, FXR_read_only), 0);
    EXPECT_EQ(FXR_open_file(d, FXR_read_only), 33080) << "opened twice";
    // One byte holds just the terminating null, so such a read could never move forward.
    EXPECT_EQ(FXR_read_file_line(d, 1, line), 33080) << "no room for a character";
    EXPECT_EQ(FXR_close_file(d), 0);
    EXPECT_EQ(FXR_close_file(d), 33080) << "closed twice";
}

TEST_F(FileLines, AResetReleasesTheDescriptorsLeftOpen) {
    FXR_descriptor_t d = nullptr;
    ASSERT_EQ(FXR_ask_file_descriptor(VT_create_file_object("t.txt", "x", FXR_text_file), &d), 0);
    ASSERT_EQ(FXR_open_file(d, FXR_read_only), 0);
    EXPECT_EQ(VT_file_descriptor_count(), 1);
    // The descriptor is deliberately not closed, so the count can only fall from 1 to 0 through
    // the reset. The handle must not be used after this.
    VT_reset();
    EXPECT_EQ(VT_file_descriptor_count(), 0);
    VT_set_file_store_dir(store.path().c_str());
}

}  // namespace
