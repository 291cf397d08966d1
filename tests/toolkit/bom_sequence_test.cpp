/*
 * Checks the sequence numbers and the packing of BOM lines on small trees. Each tree is a table in
 * depth-first order, a node's level first and its sequence number last; window_on gets the node
 * count separately, so a row added or removed changes that count too. The library is then called
 * on the top line, and the numbers are read back through children, seqs and seq. The search for an
 * unused number needs no tree, just an array.
 */
#include <jolv/jolv_bom.h>

#include "structure_fixture.hpp"

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using jolvtest::StructureTest;
using Seqs = std::vector<std::string>;

// The library takes start and increment by address; here they are the helper's own copies, so
// whatever it writes there never reaches the next call. The counter starts at 0 each time for the
// same reason.
int resequence(tag_t line, int start, int increment, bool deep = false, int limit = 0,
               std::vector<tag_t> keep = {}) {
    int counter = 0;
    return JOLV_resequence_bom(line, &start, &increment, deep, limit, &counter, keep.data(),
                               static_cast<int>(keep.size()));
}

// Both P lines share a number although they came in with 7 and 9, and the second P uses up none:
// 10, 20, 10. The second pass shows that numbers already set are replaced.
TEST_F(StructureTest, ResequenceGivesOneRevisionOneNumber) {
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "P", nullptr, "7"}, {2, "Q", nullptr, "8"},
                                      {2, "P", nullptr, "9"}};
    tag_t top = window_on(nodes, 4);
    EXPECT_EQ(resequence(top, 10, 10), 0);
    EXPECT_EQ(seqs(children(top)), (Seqs{"10", "20", "10"}));
    EXPECT_EQ(resequence(top, 5, 1), 0);
    EXPECT_EQ(seqs(children(top)), (Seqs{"5", "6", "5"}));
}

TEST_F(StructureTest, ResequenceLeavesDoNotTouchLinesAndWritesEachOtherOnce) {
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "P", nullptr, "1"}, {2, "Q", nullptr, "2"},
                                      {2, "R", nullptr, "3"},       {2, "S", nullptr, "4"}};
    tag_t top = window_on(nodes, 5);
    std::vector<tag_t> lines = children(top);
    // Reset after the window is built, so that the count below holds the writes of the
    // resequencing alone: P and S. The kept Q and R use up no number, which is why S gets 20 and
    // not 40.
    VT_reset_call_counts();
    EXPECT_EQ(resequence(top, 10, 10, false, 0, {lines[1], lines[2]}), 0);
    EXPECT_EQ(seqs(lines), (Seqs{"10", "2", "3", "20"}));
    EXPECT_EQ(VT_call_count("PRV_set_value_string"), 2);
}

// With limit 1 the top's run spends the budget: A1 and B1 still get 30, A11 and B11 stay blank.
// With limit 2 A's run is paid for as well, so A11 gets 40 and B11 stays blank. Limit 0 means no
// limit.
TEST_F(StructureTest, DeepResequenceStartsEachLevelWhereItsParentEnded) {
    // TOP -> A -> A1 -> A11, TOP -> B -> B1 -> B11, none numbered
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "A", nullptr, nullptr},
                                      {3, "A1", nullptr, nullptr},  {4, "A11", nullptr, nullptr},
                                      {2, "B", nullptr, nullptr},   {3, "B1", nullptr, nullptr},
                                      {4, "B11", nullptr, nullptr}};
    // The top's run numbers A and B 10 and 20; every child run goes on from 30. The limit is a budget of
    // runs whose children are visited, spent in walk order.
    struct Case { int limit; Seqs below_a; Seqs below_b; } cases[] = {
        {0, {"30", "40"}, {"30", "40"}},
        {1, {"30", ""}, {"30", ""}},
        {2, {"30", "40"}, {"30", ""}},
    };
    // A new window for each case, since numbers left by the case before would fill the lines
    // expected blank.
    for (const Case& c : cases) {
        tag_t top = window_on(nodes, 7);
        EXPECT_EQ(resequence(top, 10, 10, true, c.limit), 0);
        std::vector<tag_t> level2 = children(top);
        EXPECT_EQ(seqs(level2), (Seqs{"10", "20"})) << c.limit;
        tag_t a1 = VT_child_line(level2[0], 0), b1 = VT_child_line(level2[1], 0);
        EXPECT_EQ((Seqs{seq(a1), seq(VT_child_line(a1, 0))}), c.below_a) << c.limit;
        EXPECT_EQ((Seqs{seq(b1), seq(VT_child_line(b1, 0))}), c.below_b) << c.limit;
    }
}

TEST_F(StructureTest, UnusedNumberSkipsTheNumbersInUse) {
    int used[] = {10, 20, 40};
    // From 10 the search passes 10 and 20 and stops at 30. An increment of 0 is no error while the
    // start is free (5), but fails with 1 on the used 20.
    struct Case { int start; int increment; int result; int number; } cases[] = {
        {10, 10, 0, 30}, {15, 10, 0, 15}, {20, 0, 1, 20}, {5, 0, 0, 5}, {2147483640, 10, 0, 2147483640}};
    for (const Case& c : cases) {
        int number = c.start;
        EXPECT_EQ(JOLV_getUnusedSeqNo(&number, c.increment, 3, used), c.result) << c.start << "/" << c.increment;
        EXPECT_EQ(number, c.number) << c.start << "/" << c.increment;
    }
    // The start is taken and 10 more would pass the largest int, 2147483647, so the answer is 1
    // instead of an overflow.
    int near_end[] = {2147483640};
    int number = 2147483640;
    EXPECT_EQ(JOLV_getUnusedSeqNo(&number, 10, 1, near_end), 1);
}

// The walk is depth-first, P1 before Q; "30abc" counts as 30 and R's second 10 is dropped.
TEST_F(StructureTest, NumberListHoldsEachNumberOnceAndStopsAtAnUnnumberedChild) {
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "P", nullptr, "10"},
                                      {3, "P1", nullptr, "30abc"},  {2, "Q", nullptr, "20"},
                                      {2, "R", nullptr, "10"}};
    tag_t top = window_on(nodes, 5);
    int counter = 0, count = 0;
    int* numbers = nullptr;
    EXPECT_EQ(JOLV_getSeqNoListOfBom(top, 0, &counter, &count, &numbers), 0);
    EXPECT_EQ(std::vector<int>(numbers, numbers + count), (std::vector<int>{10, 30, 20}));
    HPA_free(numbers);

    // Q has no number, so the walk ends with 1 before R's 30; the 10 found so far is still handed
    // over, and the caller frees it.
    const VT_StructureNode unnumbered[] = {{1, "TOP", nullptr, nullptr}, {2, "P", nullptr, "10"},
                                           {2, "Q", nullptr, nullptr}, {2, "R", nullptr, "30"}};
    top = window_on(unnumbered, 4);
    counter = 0, count = 0, numbers = nullptr;
    EXPECT_EQ(JOLV_getSeqNoListOfBom(top, 0, &counter, &count, &numbers), 1);
    EXPECT_EQ(std::vector<int>(numbers, numbers + count), (std::vector<int>{10}));
    HPA_free(numbers);
}

// The flat pack merges the two P lines and leaves Q's two R lines alone; the deep one then merges
// those too.
TEST_F(StructureTest, PackMergesEqualSiblingsOnEveryLevelWhenDeep) {
    // TOP -> P, P, Q (-> R, R)
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "P", nullptr, "10"}, {2, "P", nullptr, "10"},
                                      {2, "Q", nullptr, "20"},      {3, "R", nullptr, "5"},  {3, "R", nullptr, "5"}};
    tag_t top = window_on(nodes, 6);
    EXPECT_EQ(JOLV_pack_bom(top, false), 0);
    std::vector<tag_t> level2 = children(top);
    ASSERT_EQ(level2.size(), 2u);
    EXPECT_EQ(children(level2[1]).size(), 2u);
    EXPECT_EQ(JOLV_pack_bom(top, true), 0);
    EXPECT_EQ(children(level2[1]).size(), 1u);
}

TEST_F(StructureTest, PackThatLosesItsChildListEndsWithItsStatus) {
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "P", nullptr, "10"}};
    tag_t top = window_on(nodes, 2);
    // Armed once the window stands, so that building it does not meet the failure. The status must
    // come back unchanged, and the log must show the function left with an error.
    VT_fail_call("ASB_line_ask_child_lines", 2, 46002);
    EXPECT_EQ(JOLV_pack_bom(top, true), 46002);
    EXPECT_NE(capture.log().find(" <-ERROR: JOLV_pack_bom "), std::string::npos);
}

}  // namespace
