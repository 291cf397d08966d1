// The list-file filters of the assembly-clone support: where-used blocks and repeated items.
#include <jolv/jolv_list_filters.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "clone_list_files.hpp"
#include "full_disk.hpp"
#include "log_capture.hpp"
#include "test_env.hpp"

using clonetest::dataset_line;
using clonetest::header_line;
using clonetest::item_line;
using jolvtest::read_file;
using jolvtest::write_file;

namespace {

// Each test gets its own temporary folder with one input and one output name. The table tests use
// both names again for each case, so they also show that an older output is replaced.
class ListFilterTest : public ::testing::Test {
protected:
    // The environment is cleared first, because settings from outside could change the behaviour;
    // TEMP then points into the test's own folder.
    void SetUp() override {
        jolvtest::clear_jolv_environment();
        setenv("TEMP", dir.path().c_str(), 1);
    }
    std::string in() const { return dir.file("in.txt"); }
    std::string out() const { return dir.file("out.txt"); }
    jolvtest::TempDir dir;
};

struct FilterCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST_F(ListFilterTest, CleanListDropsOnlyEmptyWhereUsedBlocks) {
    // A block is dropped only if the dashes follow its heading directly. In the case with two
    // headings, the second is merely the line after the first: it is no row of dashes, so both are
    // written, and the dashes after them are ordinary text.
    const std::vector<FilterCase> cases = {
        {"empty block", "A\nWhere used:\n-----------\nB\n", "A\nB\n"},
        {"block with a line", "Where used:\n     1;TOP\n-----------\n", "Where used:\n     1;TOP\n-----------\n"},
        {"heading at the end", "A\nWhere used:", "A\nWhere used:"},
        {"next line is not tested as heading", "Where used:\nWhere used:\n-----------\n",
         "Where used:\nWhere used:\n-----------\n"},
        {"lower-case where is no heading", "where used:\n-----------\n", "where used:\n-----------\n"},
        {"CRLF kept", "A\r\nWhere used:\r\n----\r\nB\r\n", "A\r\nB\r\n"},
        {"empty file", "", ""},
    };
    for (const FilterCase& c : cases) {
        write_file(in(), c.input);
        EXPECT_EQ(JOLV_clean_list(in().c_str(), out().c_str()), 0) << c.name;
        EXPECT_EQ(read_file(out()), c.expected) << c.name;
    }
}

TEST_F(ListFilterTest, ScanUsageDropsNamedLinesInsideBlocksOnly) {
    // A name counts wherever it stands in the line, so "P-100" matches "     1;P-100/A".
    const char* words[] = {"P-100", "P-200"};
    // Lines are dropped only between a heading and its dashes. The heading is tested as well, but
    // the dashes close the block before the names are looked at: "---- P-100" stays, and so does
    // the "P-100" after it, now outside the block.
    const std::vector<FilterCase> cases = {
        {"named lines inside a block", "Where used:\n     1;P-100/A\n     1;Q-1/A\n     1;P-200/B\n-----------\n",
         "Where used:\n     1;Q-1/A\n-----------\n"},
        {"outside a block kept", "     1;P-100/A\nWhere used:\n-----------\n     1;P-100/A\n",
         "     1;P-100/A\nWhere used:\n-----------\n     1;P-100/A\n"},
        {"heading itself tested", "Where used: P-100\n     1;Q-1/A\n----\n", "     1;Q-1/A\n----\n"},
        {"dashes naming a word kept", "Where used:\n---- P-100\nP-100\n", "Where used:\n---- P-100\nP-100\n"},
    };
    for (const FilterCase& c : cases) {
        write_file(in(), c.input);
        EXPECT_EQ(JOLV_scan_usage(in().c_str(), out().c_str(), 2, words), 0) << c.name;
        EXPECT_EQ(read_file(out()), c.expected) << c.name;
    }
}

TEST_F(ListFilterTest, ScanUsageWithoutWordsCopiesUnchanged) {
    // The last line has no line end, so the comparison also shows that none is added.
    std::string list = "head\nWhere used:\n     1;P-100/A\n-----------\ntail";
    write_file(in(), list);
    EXPECT_EQ(JOLV_scan_usage(in().c_str(), out().c_str(), 0, nullptr), 0);
    EXPECT_EQ(read_file(out()), list);
    // A null entry is skipped and matches nothing, which makes a list of one null the same as no
    // list.
    const char* with_null[] = {nullptr};
    EXPECT_EQ(JOLV_scan_usage(in().c_str(), out().c_str(), 1, with_null), 0);
    EXPECT_EQ(read_file(out()), list);
}

TEST_F(ListFilterTest, ScanThenCleanDropsBlocksLeftEmpty) {
    write_file(in(), "Where used:\n     1;P-100/A\n-----------\nWhere used:\n     1;Q-1/A\n-----------\n");
    const char* words[] = {"P-100"};
    // Scanning leaves the first block with heading and dashes only, and cleaning then removes it.
    // The order matters: cleaning first would find no empty block and leave that one behind.
    ASSERT_EQ(JOLV_scan_usage(in().c_str(), out().c_str(), 1, words), 0);
    std::string cleaned = dir.file("cleaned.txt");
    ASSERT_EQ(JOLV_clean_list(out().c_str(), cleaned.c_str()), 0);
    EXPECT_EQ(read_file(cleaned), "Where used:\n     1;Q-1/A\n-----------\n");
}

TEST_F(ListFilterTest, RemoveDoublesDropsRepeatedItemsWithTheirLines) {
    // Lines before the first item belong to no item and are copied as they are.
    std::string head = header_line() + "Title line\n";
    std::string top = item_line(1, "TOP/A") + dataset_line("top-ds", "NQMASTER");
    std::string sub = item_line(2, "SUB/A") + dataset_line("sub-ds", "NQPART");
    std::string leaf = item_line(3, "LEAF/A");
    // Follows the repeated SUB and LEAF directly, so it shows that dropping stops at the next new
    // item and does not swallow the rest of the file.
    std::string other = item_line(4, "OTHER/A") + dataset_line("other-ds", "NQPART");
    // The second SUB stands one level deeper: repeats differ only in their level.
    write_file(in(), head + top + sub + leaf + item_line(3, "SUB/A") + dataset_line("sub-ds", "NQPART") +
                         item_line(4, "LEAF/A") + other);
    // Of the input's second half, the repeated SUB goes with its dataset line, the repeated LEAF
    // goes as well, and OTHER stays with its dataset.
    ASSERT_EQ(JOLV_remove_doubles_from_list(in().c_str(), out().c_str()), 0);
    EXPECT_EQ(read_file(out()), head + top + sub + leaf + other);
}

TEST_F(ListFilterTest, RemoveDoublesKeyCoversTheNextColumns) {
    // The three lines share item, dataset and "N1/1". The second differs in its type, NQPART
    // against ALTREP, and is kept; the third differs in level and name and is taken for a repeat
    // of the first.
    std::string first = clonetest::list_line({"1", "A/1", "ds", "NQPART", "N1/1", "", "", "", "", ""});
    std::string other_type = clonetest::list_line({"1", "A/1", "ds", "ALTREP", "N1/1", "", "", "", "", ""});
    std::string other_name = clonetest::list_line({"2", "A/1", "ds", "NQPART", "N1/1", "other name", "", "", "", ""});
    write_file(in(), first + other_type + other_name);
    ASSERT_EQ(JOLV_remove_doubles_from_list(in().c_str(), out().c_str()), 0);
    EXPECT_EQ(read_file(out()), first + other_type) << "a new name lies outside the key";
}

TEST_F(ListFilterTest, RemoveDoublesWithoutItemLinesCopiesTheWholeFile) {
    // The list has a header but no item, so nothing can be a repeat; even the empty where-used
    // block stays, as that is the work of JOLV_clean_list.
    std::string list = header_line() + "Where used:\n-----------\nno newline";
    write_file(in(), list);
    ASSERT_EQ(JOLV_remove_doubles_from_list(in().c_str(), out().c_str()), 0);
    EXPECT_EQ(read_file(out()), list);
}

TEST_F(ListFilterTest, FilesThatCannotBeOpenedGiveOne) {
    std::string missing = dir.file("missing.txt");
    std::string unwritable = dir.path() + "/no-such-dir/out.txt";
    write_file(in(), "Where used:\n-----------\n");
    const char* words[] = {"x"};
    EXPECT_EQ(JOLV_clean_list(missing.c_str(), out().c_str()), 1);
    EXPECT_EQ(JOLV_scan_usage(missing.c_str(), out().c_str(), 1, words), 1);
    EXPECT_EQ(JOLV_remove_doubles_from_list(missing.c_str(), out().c_str()), 1);
    // The input is opened before the output is created, so a wrong input name leaves no empty file
    // behind.
    EXPECT_NE(access(out().c_str(), F_OK), 0) << "no output without input";
    // Here the input exists and the output's folder does not; the status is the same 1, so the
    // caller cannot tell the two apart by it.
    EXPECT_EQ(JOLV_clean_list(in().c_str(), unwritable.c_str()), 1);
    EXPECT_EQ(JOLV_scan_usage(in().c_str(), unwritable.c_str(), 1, words), 1);
    EXPECT_EQ(JOLV_remove_doubles_from_list(in().c_str(), unwritable.c_str()), 1);
}

// Counts without overlap, since the search goes on behind each hit: "aa" occurs once in "aaa". The
// part must not be empty, or the search would not move on.
size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// An output the disk cannot take whole counts as one that cannot be created: 1, the error line with the
// file and the reason, and no cut list under the output's name (the next filter would read it).
TEST(ListFilterUnwrittenTest, OutputThatCannotBeWrittenWholeGivesOneAndIsRemoved) {
    jolvtest::LogCapture capture(4, 5, 5);
    const std::string in = capture.dir().file("in.txt"), out = capture.dir().file("out.txt");
    std::string list = header_line();
    // 120 items make the list longer than the limit of 8192 bytes used below. Each item differs,
    // so none of the filters has a reason to drop a line and the full list is the expected output
    // of all three.
    for (int i = 0; i < 120; ++i) list += item_line(1, "P-" + std::to_string(i) + "/A", "N-" + std::to_string(i) + "/A");
    write_file(in, list);
    const char* words[] = {"x"};
    struct Case {
        const char* filter;
        std::function<int()> run;
    } cases[] = {
        {"JOLV_clean_list", [&] { return JOLV_clean_list(in.c_str(), out.c_str()); }},
        {"JOLV_scan_usage", [&] { return JOLV_scan_usage(in.c_str(), out.c_str(), 1, words); }},
        {"JOLV_remove_doubles_from_list", [&] { return JOLV_remove_doubles_from_list(in.c_str(), out.c_str()); }},
    };
    // Without this the limit would not be reached and the test would check nothing.
    ASSERT_GT(list.size(), 8192u);
    for (const Case& c : cases) {
        int status = 0;
        {
            // The limit ends with this inner block. It must be gone before the second run, which
            // has to write the whole list.
            jolvtest::FileSizeLimit limit(8192);
            status = c.run();
        }
        EXPECT_EQ(status, 1) << c.filter;
        EXPECT_NE(access(out.c_str(), F_OK), 0) << c.filter;
        ASSERT_NE(JOLV_GetLogFilePath(), nullptr);
        const std::string log = read_file(JOLV_GetLogFilePath());  // whole: the log was opened inside a call
        // The log keeps growing over the cases, so the expected number is the case's position plus
        // one: 1, 2, 3. The subtraction needs c to be a reference into the array; a copy would
        // have an unrelated address.
        EXPECT_EQ(count_of(log, "ERROR: The file " + out + " could not be written: File too large\n"),
                  static_cast<size_t>(&c - cases + 1))
            << c.filter << log;
        // The same call succeeds once there is room, so the failure left nothing behind that would
        // hinder a repeat.
        EXPECT_EQ(c.run(), 0) << c.filter << ": with room the list is written";
        EXPECT_EQ(read_file(out), list) << c.filter;
        // Removed so that the next case's check for a missing output cannot meet this file.
        unlink(out.c_str());
    }
}


TEST(ListFilterTraceTest, RemoveDoublesComparesEachKeyWithTheWholeList) {
    jolvtest::LogCapture capture{1, 5, 5};
    std::string in = capture.dir().file("in.txt"), out = capture.dir().file("out.txt");
    // B meets [A]; the second A meets [A, B]: both keys, also after the equal one.
    write_file(in, header_line() + item_line(1, "A/1") + item_line(1, "B/1") + item_line(1, "A/1"));
    ASSERT_EQ(JOLV_remove_doubles_from_list(in.c_str(), out.c_str()), 0);
    std::string log = capture.log();
    // The first A meets an empty list, B meets one key and the second A two: 0 + 1 + 2 = 3 tests.
    // Stopping at the equal key would give only 2.
    EXPECT_EQ(count_of(log, "IN test itemlist"), 3u) << log;
    // Only the second A finds its key in the list, hence a single line for an equal entry.
    EXPECT_EQ(count_of(log, "itemlist[i] = item_id("), 1u);
}

}  // namespace
