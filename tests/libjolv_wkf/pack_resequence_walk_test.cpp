// The pack-and-resequence walk over a structure and its log.
#include "HXPackAndResequenceBOMOperation.h"

#include "bom_structure_fixture.hpp"

namespace {

// Runs the pack-and-resequence operation directly on the top line of an open window, without the
// workflow handler around it. walk() opens the window, runs the operation with a log file of its
// own, and leaves the log text and the top line in members for the test to examine. The numbers
// are read from that same window, because these tests are about the walk and its log, not about
// saving. A level of 0 means no limit; 1 and 2 count the levels of children that get new numbers.
const char kHeader[] = "\t\tComponent\t\tSeqNo. alt\tSeqNo. neu\tStatus\n";

// log_text and top_line always describe the latest walk(), and both are empty or 0 before the
// first one.
class WalkTest : public jolvtest::BomStructureTest {
protected:
    // Runs the operation from the top line; the status, the log in log_text.
    int walk(int level, bool sort = false) {
        tag_t line = open();
        // Each run needs a new file name, since the operation leaves a file that already exists
        // untouched and the test would read the previous run's log.
        std::string path = files_.file("walk" + std::to_string(++runs_) + ".log");
        int status = 0;
        // What the operation prints is captured and dropped, so it does not mix with the test's
        // own output.
        testing::internal::CaptureStdout();
        {
            // The inner block ends the operation's life before the log is read, so that the file
            // is finished and closed by then.
            HXPackAndResequenceBOMOperation operation(line, &line, 1, level, sort, 10);
            operation.setLogFilePathName(path.c_str());
            status = operation.execute();
        }
        testing::internal::GetCapturedStdout();
        log_text = jolvtest::read_file(path);
        top_line = line;
        return status;
    }
    int blocks() const {
        // Only a block's title has a line break right after the revision; in a child's row a tab
        // follows. Counting "/A" with a line break therefore counts blocks, as long as each parent
        // has revision A.
        int n = 0;
        for (size_t at = log_text.find("/A\n"); at != std::string::npos; at = log_text.find("/A\n", at + 1)) ++n;
        return n;
    }
    jolvtest::TempDir files_;
    std::string log_text;
    tag_t top_line = 0;
    int runs_ = 0;
};

// The first child keeps its 10 and the duplicate becomes 20. A line that keeps its number has an
// empty column for the new one, which is why four tabs stand before "use existing".
TEST_F(WalkTest, LevelOneResequencesOnlyTheTopsChildren) {
    Assembly sub = assembly("SUB");
    add(top, sub.rev, "10");
    add(top, part("P1"), "10");
    add(sub, part("P2"), "5");
    add(sub, part("P3"), "5");
    EXPECT_EQ(walk(1), 0);
    EXPECT_EQ(blocks(), 1);
    EXPECT_EQ(log_text, std::string(kHeader) +
                            "TOP/A\n"
                            "\t\tSUB/A\t\t10\t\t\t\tuse existing\n"
                            "\t\tP1/A\t\t10\t\t20\t\tmodified\n"
                            "\n");
    EXPECT_EQ(shown(VT_child_line(top_line, 0)), (std::vector<std::string>{"P2:5", "P3:5"}));
}

TEST_F(WalkTest, LevelZeroWalksEveryLevelParentFirst) {
    Assembly a = assembly("A1"), b = assembly("B1");
    add(top, a.rev, "10");
    add(a, b.rev, "10");
    add(a, part("P1"), "10");
    add(b, part("P2"), "7");
    add(b, part("P3"), "7");
    EXPECT_EQ(walk(0), 0);
    EXPECT_EQ(blocks(), 3);
    // A title that is missing gives npos, the largest value. The two comparisons already fail if
    // the first or second is missing, so only the last needs a check of its own.
    size_t t = log_text.find("TOP/A\n"), x = log_text.find("A1/A\n"), y = log_text.find("B1/A\n");
    EXPECT_LT(t, x);
    EXPECT_LT(x, y);
    EXPECT_NE(y, std::string::npos) << log_text;
    // At the lowest level the first child keeps 7 and the duplicate becomes 7 + 10 = 17, so
    // numbering goes on from the number found, not from a multiple of ten.
    EXPECT_NE(log_text.find("\t\tP3/A\t\t7\t\t17\t\tmodified\n"), std::string::npos) << log_text;
}

// Level 2 on a three-level structure: the top's and A1's children get new find numbers, each with its
// block; B1 is the last level walked into, so its own children keep theirs and it has no block.
TEST_F(WalkTest, LevelTwoStopsAboveTheThirdLevel) {
    Assembly a = assembly("A1"), b = assembly("B1");
    add(top, a.rev, "10");
    add(top, part("P1"), "10");
    add(a, b.rev, "10");
    add(a, part("P2"), "10");
    add(b, part("P3"), "7");
    add(b, part("P4"), "7");
    EXPECT_EQ(walk(2), 0);
    EXPECT_EQ(log_text, std::string(kHeader) +
                            "TOP/A\n"
                            "\t\tA1/A\t\t10\t\t\t\tuse existing\n"
                            "\t\tP1/A\t\t10\t\t20\t\tmodified\n"
                            "\n"
                            "A1/A\n"
                            "\t\tB1/A\t\t10\t\t\t\tuse existing\n"
                            "\t\tP2/A\t\t10\t\t20\t\tmodified\n"
                            "\n");
    tag_t a_line = VT_child_line(top_line, 0);
    EXPECT_EQ(shown(top_line), (std::vector<std::string>{"A1:10", "P1:20"}));
    EXPECT_EQ(shown(a_line), (std::vector<std::string>{"B1:10", "P2:20"}));
    EXPECT_EQ(shown(VT_child_line(a_line, 0)), (std::vector<std::string>{"P3:7", "P4:7"}));
}

// P1 stands at 20 in front of SUB. With 10, SUB keeps its number, and its row says "checked out"
// only when write access is missing as well. With 20 it repeats P1's number and gets a new one,
// and "modified" then outranks "checked out". In none of the cases are SUB's own children
// renumbered, even when it is writable.
TEST_F(WalkTest, CheckedOutAssemblyIsLeftAloneAndShownByTheRule) {
    struct Case {
        bool writable;
        const char* seq;
        const char* shown;
    } cases[] = {{false, "10", "checked out"}, {true, "10", "use existing"}, {false, "20", "modified"}};
    for (const Case& c : cases) {
        VT_reset();
        SetUp();
        Assembly sub = assembly("SUB", c.writable);
        VT_set_checked_out(sub.bvr, true);
        add(top, part("P1"), "20");
        add(top, sub.rev, c.seq);
        add(sub, part("P2"), "5");
        add(sub, part("P3"), "5");
        EXPECT_EQ(walk(0), 0);
        // The one block is TOP's; a checked-out assembly gets none.
        EXPECT_EQ(blocks(), 1) << log_text;
        EXPECT_NE(log_text.find(std::string("\t\tSUB/A\t\t") + c.seq), std::string::npos);
        EXPECT_NE(log_text.find(std::string("\t\t") + c.shown + "\n"), std::string::npos) << c.shown << log_text;
        tag_t sub_line = VT_child_line(top_line, 1);
        EXPECT_EQ(shown(sub_line), (std::vector<std::string>{"P2:5", "P3:5"}));
    }
}

// Access to the top is tested before any child is changed but after the header is written, so the
// log holds the header alone. The status is returned and also stands last on the error stack.
TEST_F(WalkTest, TopLineWithoutWriteAccessIsRefused) {
    VT_revoke_privilege(top.bvr, user, "WRITE");
    add(top, part("P1"), "10");
    add(top, part("P2"), "10");
    EXPECT_EQ(walk(0), 515001);
    EXPECT_EQ(log_text, kHeader);
    ASSERT_GE(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), 515001);
    EXPECT_EQ(count_in_log("No write access to topbomline!\n"), 1);
    EXPECT_EQ(shown(top_line), (std::vector<std::string>{"P1:10", "P2:10"}));
}

// A part without a view revision has nothing that could refuse the write, so the check must not
// turn a missing structure into a refusal.
TEST_F(WalkTest, TopLineWithoutStructureCountsAsWritable) {
    tag_t line = VT_open_window(part("P9"), 0, nullptr);
    HXPackAndResequenceBOMOperation operation(line, &line, 1, 0, false, 10);
    EXPECT_TRUE(operation.checkAccessTopBOMLine());
}

// An unpack that fails at the top does not fail the run: the status stays 0, but no number changes
// and no block is written.
TEST_F(WalkTest, FailingUnpackOfTheTopsChildrenLeavesTheTopAlone) {
    add(top, part("P1"), "10");
    add(top, part("P2"), "10");
    VT_fail_call("ASB_line_unpack", 1, 46002);
    EXPECT_EQ(walk(0), 0);
    EXPECT_EQ(log_text, kHeader);
    EXPECT_EQ(shown(top_line), (std::vector<std::string>{"P1:10", "P2:10"}));
}

// Three occurrences show as two lines once the P1 pair is packed. Afterwards both P1 occurrences
// share 10, P2 moves on to 20, and the window again shows two lines.
TEST_F(WalkTest, PackedLinesAreUnpackedBeforeResequencing) {
    add(top, part("P1"), "10");
    add(top, part("P1"), "10");
    add(top, part("P2"), "10");
    tag_t line = open();
    ASSERT_EQ(ASB_line_pack(VT_child_line(line, 0)), 0);
    ASSERT_EQ(VT_child_line_count(line), 2);
    HXPackAndResequenceBOMOperation operation(line, &line, 1, 1, false, 10);
    EXPECT_EQ(operation.execute(), 0);
    EXPECT_EQ(shown(line), (std::vector<std::string>{"P1:10", "P2:20"}));
}

// The default is written only where the quantity is empty: P1 gets "1", while P2 keeps its "4".
TEST_F(WalkTest, DefaultQuantityFromThePreferenceFillsOnlyEmptyQuantities) {
    preference("PackAndResequenceBOM.SetDefaultQuantity", "1");
    add(top, part("P1"), "10", "");
    add(top, part("P2"), "20", "4");
    EXPECT_EQ(walk(1), 0);
    EXPECT_STREQ(VT_get_prop_string(VT_child_line(top_line, 0), "bl_quantity"), "1");
    EXPECT_STREQ(VT_get_prop_string(VT_child_line(top_line, 1), "bl_quantity"), "4");
}

// The preference's 5 wins although the constructor is given 10.
TEST_F(WalkTest, IncrementComesFromThePreference) {
    preference("PackAndResequenceBOM.SEQNO_INCR", "5");
    tag_t line = open();
    HXPackAndResequenceBOMOperation operation(line, &line, 1, 1, false, 10);
    EXPECT_EQ(operation.seqnoIncrement(), 5);
}

// A log file that cannot be created does not stop the work: the run returns 0 and the existing
// file keeps its content.
TEST_F(WalkTest, LogIsCreatedExclusively) {
    add(top, part("P1"), "10");
    std::string path = files_.file("planted.log");
    jolvtest::write_file(path, "planted");
    tag_t line = open();
    {
        HXPackAndResequenceBOMOperation operation(line, &line, 1, 1, false, 10);
        operation.setLogFilePathName(path.c_str());
        EXPECT_EQ(operation.execute(), 0);
    }
    EXPECT_EQ(jolvtest::read_file(path), "planted");
}

}  // namespace
