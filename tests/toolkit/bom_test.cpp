/*
 * Runs the structure helpers over small trees and compares the lines, counts and statuses they
 * hand back. A tree comes from a table of nodes in depth-first order, where the leading number of
 * a node is its level; window_on turns it into a window, and the tests reach the other lines by
 * child index from the top. The access tests share a fixture that logs in a user, grants WRITE on
 * the structures and keeps the output lists, which a test has to reset itself between two checks.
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

// Takes over the array: the tags are copied and the HPA block is freed, so the caller must not
// touch the pointer afterwards.
std::vector<tag_t> as_vector(int count, tag_t* tags) {
    std::vector<tag_t> out(tags, tags + count);
    HPA_free(tags);
    return out;
}

// TOP -> A -> A1 -> A11, TOP -> B
const VT_StructureNode kFourLevels[] = {{1, "TOP", nullptr, nullptr}, {2, "A", nullptr, "10"},
                                         {3, "A1", nullptr, "10"},     {4, "A11", nullptr, "10"},
                                         {2, "B", nullptr, "20"}};

// A return of 0 does not prove that the revision was written. The failed read is swallowed and
// 4711 survives, so a caller has to preset the variable to tell the two outcomes apart.
TEST_F(StructureTest, LineRevisionThatCannotBeReadStaysAsTheCallerSetIt) {
    tag_t top = window_on(kFourLevels, 5);
    tag_t revision = 4711;
    VT_fail_call("ASB_line_ask_attribute_tag", 1, 46002);
    EXPECT_EQ(JOLV_get_bomline_revtag(top, &revision), 0);
    EXPECT_EQ(revision, 4711u);
    char* item_id = nullptr;
    char* rev_id = nullptr;
    EXPECT_EQ(JOLV_get_bomline_item_and_rev(VT_child_line(top, 0), &item_id, &rev_id), 0);
    EXPECT_STREQ(item_id, "A");
    EXPECT_STREQ(rev_id, "A");
    // Both texts are HPA blocks that belong to the caller.
    HPA_free(item_id);
    HPA_free(rev_id);
}

TEST_F(StructureTest, SearchFindsARevisionThreeLevelsDownButNotTheTopItself) {
    tag_t top = window_on(kFourLevels, 5);
    tag_t a11 = VT_child_line(VT_child_line(VT_child_line(top, 0), 0), 0);
    // The flag starts as the opposite of the expected answer in both halves, so the helper has to
    // write it even when nothing is found.
    bool exists = false;
    EXPECT_EQ(JOLV_existObjectInBom(a11, top, &exists), 0);
    EXPECT_TRUE(exists);
    exists = true;
    EXPECT_EQ(JOLV_existObjectInBom(top, top, &exists), 0);
    EXPECT_FALSE(exists);
}

// The start line counts as a level: TOP, A, A1 and A11 give 4, and the leaf B alone gives 1.
TEST_F(StructureTest, DepthCountsLevels) {
    tag_t top = window_on(kFourLevels, 5);
    int depth = 0;
    EXPECT_EQ(JOLV_get_max_depth_of_ps(top, 0, &depth), 0);
    EXPECT_EQ(depth, 4);
    depth = 0;
    EXPECT_EQ(JOLV_get_max_depth_of_ps(VT_child_line(top, 1), 0, &depth), 0);
    EXPECT_EQ(depth, 1);
}

// The counter rises for each line met below the start, and a line met beyond the limit is neither
// counted nor entered. With limit 2, A is 1, A1 is 2 and B is 3, so the size is TOP, A and A1.
// With limit 1, A1 and B are both over, which leaves TOP and A while the counter still reaches 3.
// Limit 0 means no limit and leaves the counter at 0.
TEST_F(StructureTest, SizeLimitIsABudgetOfLinesMetNotADepth) {
    // TOP -> A -> A1, TOP -> B: three levels, four lines
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "A", nullptr, "10"},
                                      {3, "A1", nullptr, "10"}, {2, "B", nullptr, "20"}};
    tag_t top = window_on(nodes, 4);
    struct Case { int limit; int size; int counter; } cases[] = {{0, 4, 0}, {2, 3, 3}, {1, 2, 3}};
    for (const Case& c : cases) {
        int counter = 0, size = 0;
        EXPECT_EQ(JOLV_getSizeOfPS(top, c.limit, &counter, &size), 0) << c.limit;
        EXPECT_EQ(size, c.size) << c.limit;
        EXPECT_EQ(counter, c.counter) << c.limit;
    }
}

TEST_F(StructureTest, ExclusionKeepsWalkingBelowExcludedLines) {
    tag_t top = window_on(kFourLevels, 5);
    tag_t a = VT_child_line(top, 0), a1 = VT_child_line(a, 0), a11 = VT_child_line(a1, 0), b = VT_child_line(top, 1);
    // Excluding A1 removes that line alone; A11 below it is still listed. The top is missing from
    // the second result too, where nothing is excluded, so the start line is not part of the list.
    tag_t excluded[] = {a1, top};
    int counter = 0, count = 0;
    tag_t* lines = nullptr;
    EXPECT_EQ(JOLV_excludeListFromBom(top, &counter, 0, 2, excluded, &count, &lines), 0);
    EXPECT_EQ(as_vector(count, lines), (std::vector<tag_t>{a, a11, b}));

    counter = 0, count = 0, lines = nullptr;
    // Here the limit decides which lines are entered, not which are listed: A1 and B are met as
    // numbers 2 and 3 and still appear, but A11 is not reached.
    EXPECT_EQ(JOLV_excludeListFromBom(top, &counter, 1, 0, nullptr, &count, &lines), 0);
    EXPECT_EQ(as_vector(count, lines), (std::vector<tag_t>{a, a1, b}));  // A is walked, A1 no more
    EXPECT_EQ(counter, 3);
}

TEST_F(StructureTest, ExportListsEachObjectOnceTheStartLineIncluded) {
    // P occurs under A and under B
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "A", nullptr, "10"}, {3, "P", nullptr, "10"},
                                      {2, "B", nullptr, "20"},      {3, "P", nullptr, "10"}};
    // Receives the revisions in table order, so revs[2] belongs to the first P and revs[4] to the
    // second.
    tag_t revs[5];
    tag_t top = window_on(nodes, 5, revs);
    int count = 0;
    tag_t* items = nullptr;
    // Five lines give four objects: the second P is dropped, and the others keep the order in
    // which the walk first meets them.
    EXPECT_EQ(JOLV_exportObjectsFromBom(top, "Item", nullptr, 0, &count, &items), 0);
    EXPECT_EQ(as_vector(count, items),
              (std::vector<tag_t>{item_of(revs[0]), item_of(revs[1]), item_of(revs[2]), item_of(revs[3])}));

    count = 0, items = nullptr;
    EXPECT_EQ(JOLV_exportObjectsFromBom(top, "ItemRevision", nullptr, 0, &count, &items), 0);
    EXPECT_EQ(as_vector(count, items), (std::vector<tag_t>{revs[0], revs[1], revs[2], revs[3]}));

    count = 0, items = nullptr;
    EXPECT_EQ(JOLV_exportObjectsFromBom(top, "Folder", nullptr, 0, &count, &items), 0);
    EXPECT_EQ(count, 0);
    // A null start line is an error with status 1, whereas a type that matches nothing is a
    // success with count 0.
    EXPECT_EQ(JOLV_exportObjectsFromBom(0, "Item", nullptr, 0, &count, &items), 1);
}

// ---- access check ----

class AccessCheck : public StructureTest {
protected:
    tag_t top = 0, a = 0, a1 = 0, b = 0;
    tag_t revs[5] = {};
    // Each list has room for the 8 entries that check() passes as its default capacity.
    tag_t checked_out[8] = {}, denied[8] = {};
    // check() does not reset these, so a test that calls it twice must clear the counts it
    // compares.
    int checked_out_count = 0, denied_count = 0, counter = 0;

    void SetUp() override {
        top = window_on(kFourLevels, 5, revs);
        a = VT_child_line(top, 0);
        a1 = VT_child_line(a, 0);
        b = VT_child_line(top, 1);
        tag_t group = VT_add_group("designers");
        VT_add_user("ann", "Ann", "secret", false, "designers");
        VT_login("ann", "designers");
        // Rights are granted on the structure of a revision, not on the revision itself. A
        // revision without a structure gives a null tag and is skipped.
        for (tag_t rev : revs)
            if (tag_t bvr = bvr_of(rev)) VT_grant_privilege(bvr, group, "WRITE");
        designers = group;
    }
    // Kept so that a test can revoke the group's WRITE on a single structure.
    tag_t designers = 0;
    static tag_t bvr_of(tag_t revision) { return tag_of(revision, "structure_revisions"); }
    // The top serves as both line arguments. A capacity below 8 lets a test fill a list early.
    int check(bool deep, int limit, int capacity = 8) {
        return JOLV_check_access_on_views(top, top, deep, limit, &counter, checked_out, &checked_out_count, denied,
                                          &denied_count, capacity);
    }
};

// The top is reported through the status alone and does not appear in the lists.
TEST_F(AccessCheck, CheckedOutTopFailsWithEmptyLists) {
    VT_set_checked_out(bvr_of(revs[0]), true);
    EXPECT_EQ(check(true, 0), 1);
    EXPECT_EQ(checked_out_count, 0);
    EXPECT_EQ(denied_count, 0);
}

TEST_F(AccessCheck, DeepWalkWithLimitOneListsOnlyTheTopsChildren) {
    VT_set_checked_out(bvr_of(revs[1]), true);  // A, a child of the top
    VT_set_checked_out(bvr_of(revs[2]), true);  // A1, below the limit
    EXPECT_EQ(check(true, 1), 0);
    ASSERT_EQ(checked_out_count, 1);
    EXPECT_EQ(checked_out[0], a);
    EXPECT_EQ(denied_count, 0);
}

// A is checked out, yet the result is 0 with an empty list because the walk does not go below the
// top.
TEST_F(AccessCheck, WithoutDeepOnlyTheTopIsChecked) {
    VT_set_checked_out(bvr_of(revs[1]), true);
    EXPECT_EQ(check(false, 0), 0);
    EXPECT_EQ(checked_out_count, 0);
}

// A denied line below the top is only listed and the status stays 0; a denied top turns the status
// into 1.
TEST_F(AccessCheck, LinesWithoutWriteAccessAreListedAndTheTopFails) {
    VT_revoke_privilege(bvr_of(revs[2]), designers, "WRITE");  // A1
    EXPECT_EQ(check(true, 0), 0);
    ASSERT_EQ(denied_count, 1);
    EXPECT_EQ(denied[0], a1);
    EXPECT_EQ(checked_out_count, 0);

    VT_revoke_privilege(bvr_of(revs[0]), designers, "WRITE");
    // The first check left 1 here. A1 is still without access, so the 0 after the second check
    // shows that the failing top ends it before the children are looked at.
    denied_count = 0;
    EXPECT_EQ(check(true, 0), 1);
    EXPECT_EQ(denied_count, 0);
}

// With room for one entry, A fills the list and A1 no longer fits. The check then returns 1 but
// keeps the entry it has, so a failed check can leave a partly filled list.
TEST_F(AccessCheck, AFullListEndsTheCheck) {
    VT_set_checked_out(bvr_of(revs[1]), true);
    VT_set_checked_out(bvr_of(revs[2]), true);
    EXPECT_EQ(check(true, 0, 1), 1);
    EXPECT_EQ(checked_out_count, 1);
    EXPECT_NE(capture.log().find("no room for bomline:"), std::string::npos);
}

}  // namespace
