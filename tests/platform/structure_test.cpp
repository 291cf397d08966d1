/*
 * Builds small product structures from node tables and checks what windows, lines, occurrences and
 * revision rules make of them. A node gives level, item id, revision and sequence number;
 * VT_build_structure turns the table into revisions, and VT_open_window returns the top line from
 * which the child lines are reached. Other tests go below the lines and work on views and
 * occurrences directly. The fixture resets the store before a test and counts live HPA blocks
 * after it, so lists and texts handed out by the calls must be freed within the test.
 */
#include <velmora/art.h>
#include <velmora/asb.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/occ.h>
#include <velmora/rvr.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StandInStructure : public ::testing::Test {
protected:
    void SetUp() override { VT_reset(); }
    // An ASSERT that leaves a test before its HPA_free also shows up here, as a second failure
    // that follows from the first.
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), 0); }

    // Copies the list into a vector and frees it at once, so callers own nothing. A line without
    // children leaves n at 0 and gives an empty vector.
    static std::vector<tag_t> children(tag_t line) {
        int n = 0;
        tag_t* list = nullptr;
        EXPECT_EQ(ASB_line_ask_child_lines(line, &n, &list), 0);
        std::vector<tag_t> out(list, list + n);
        HPA_free(list);
        return out;
    }
    // A line without a number reads as "", the same as one with an empty number.
    static std::string seq_of(tag_t line) {
        const char* s = VT_get_prop_string(line, "bl_sequence_no");
        return s ? s : "";
    }
};

// A node hangs under the nearest earlier node one level up, so C at level 3 belongs to B. Children
// keep the order of the table and are not sorted by number: B with "20" stays before D with "10".
TEST_F(StandInStructure, LinesFollowOccurrenceOrderOnEveryLevel) {
    const VT_StructureNode nodes[] = {
        {1, "TOP", nullptr, nullptr}, {2, "B", nullptr, "20"}, {3, "C", nullptr, "5"}, {2, "D", nullptr, "10"}};
    tag_t revs[4];
    tag_t top_rev = VT_build_structure(nodes, 4, true, revs);
    tag_t top = VT_open_window(top_rev, 0, nullptr);

    std::vector<tag_t> level2 = children(top);
    ASSERT_EQ(level2.size(), 2u);
    int revision_attr = 0;
    // Line attributes are read through a number looked up by name, so the lookup has to succeed
    // before the number is used.
    ASSERT_EQ(ASB_line_look_up_attribute("bl_revision", &revision_attr), 0);
    tag_t rev = 0;
    EXPECT_EQ(ASB_line_ask_attribute_tag(level2[1], revision_attr, &rev), 0);
    // The second child is D, the fourth node of the table, hence revs[3].
    EXPECT_EQ(rev, revs[3]);
    EXPECT_EQ(seq_of(level2[0]), "20");
    EXPECT_STREQ(VT_get_prop_string(level2[0], "bl_item_item_id"), "B");
    EXPECT_EQ(children(level2[0]).size(), 1u);
    EXPECT_TRUE(children(level2[1]).empty());
    EXPECT_EQ(ASB_line_look_up_attribute("bl_nothing", &revision_attr), ASB_unknown_attribute);
}

// The repeated P nodes at level 1 add revisions B and C to the item that already has A. Only B
// gets a status, so the released rule must choose B although C is newer, and the working rule must
// choose C.
TEST_F(StandInStructure, RulesConfigureTheLatestWorkingOrReleasedRevision) {
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "P", "A", "10"}, {1, "P", "B", nullptr},
                                      {1, "P", "C", nullptr}};
    tag_t revs[4];
    VT_build_structure(nodes, 4, false, revs);
    tag_t status = VT_create_object("ReleaseStatus", "ReleaseStatus");
    VT_set_prop_tags(revs[2], "release_status_list", 1, &status);
    tag_t working = VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
    tag_t released = VT_define_revision_rule("Latest Released", VT_RULE_LATEST_RELEASED);

    tag_t found = 0;
    EXPECT_EQ(RVR_find("Latest Released", &found), 0);
    EXPECT_EQ(found, released);
    // An unknown rule name gives status 0 and a null tag. Since found still held the released
    // rule, the 0 shows that the call overwrites it.
    EXPECT_EQ(RVR_find("No such rule", &found), 0);
    EXPECT_EQ(found, 0u);

    int item_attr = 0, rev_attr = 0;
    ASB_line_look_up_attribute("bl_item", &item_attr);
    ASB_line_look_up_attribute("bl_revision", &rev_attr);
    // The structure was built with revision A of P, yet the line shows B, because the window's
    // rule decides the revision.
    tag_t line = VT_child_line(VT_open_window(revs[0], released, nullptr), 0);
    tag_t item = 0, rev = 0;
    ASB_line_ask_attribute_tag(line, item_attr, &item);
    ASB_line_ask_attribute_tag(line, rev_attr, &rev);
    EXPECT_EQ(rev, revs[2]);

    char* reason = nullptr;
    // The rule is asked directly here, without a window, and also tells why it chose the revision.
    // The reason text belongs to the caller and is freed below.
    EXPECT_EQ(RVR_item_ask_configured(working, item, &rev, &reason), 0);
    EXPECT_EQ(rev, revs[3]);
    EXPECT_STREQ(reason, "Working");
    HPA_free(reason);
    // The call wants an item; a revision's tag is refused even though it leads to the same item.
    // The reason may be left out with a null pointer.
    EXPECT_EQ(RVR_item_ask_configured(working, revs[3], &rev, nullptr), RVR_not_an_item);
}

// Lines merge only if both revision and number agree. Of P 10, Q 10, P 10 and P 20, the third goes
// into the first, while Q differs in revision and the last P in number.
TEST_F(StandInStructure, PackMergesSiblingsOfTheSameRevisionAndNumber) {
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "P", nullptr, "10"},
                                      {2, "Q", nullptr, "10"},       {2, "P", nullptr, "10"},
                                      {2, "P", nullptr, "20"}};
    tag_t top = VT_open_window(VT_build_structure(nodes, 5, true, nullptr), 0, nullptr);
    std::vector<tag_t> before = children(top);
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(ASB_line_pack(before[0]), 0);
    std::vector<tag_t> after = children(top);
    // The packed line keeps its place and the merged one leaves the child list.
    EXPECT_EQ(after, (std::vector<tag_t>{before[0], before[1], before[3]}));
    // Packing a line that is already merged into another succeeds and changes nothing, and so does
    // packing the top line, which has no siblings.
    EXPECT_EQ(ASB_line_pack(before[2]), 0);
    EXPECT_EQ(children(top).size(), 3u);
    EXPECT_EQ(ASB_line_pack(top), 0);
}

// A pack sees the find numbers as they are now, written through PRV or ASB since the last pack; an
// unpack puts the merged lines back after their line, in the order they were made.
TEST_F(StandInStructure, PackSeesFindNumbersWrittenSinceTheLastPackAndUnpackPutsLinesBack) {
    // The indexes used below follow this table without its top: b[0] is P 10, b[1] is Q 10, b[2]
    // is P 10 and b[3] is P 20.
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "P", nullptr, "10"},
                                      {2, "Q", nullptr, "10"},       {2, "P", nullptr, "10"},
                                      {2, "P", nullptr, "20"}};
    tag_t top = VT_open_window(VT_build_structure(nodes, 5, true, nullptr), 0, nullptr);
    const std::vector<tag_t> b = children(top);
    ASSERT_EQ(b.size(), 4u);
    auto packed = [](tag_t line) {
        int n = 0;
        tag_t* list = nullptr;
        EXPECT_EQ(ASB_line_ask_packed_lines(line, &n, &list), 0);
        std::vector<tag_t> out(list, list + n);
        HPA_free(list);
        return out;
    };
    // The count includes the line itself, so an unpacked line has 1 and a line with two merged
    // into it has 3.
    auto pack_count = [](tag_t line) {
        int n = 0;
        EXPECT_EQ(PRV_ask_value_int(line, "bl_pack_count", &n), 0);
        return n;
    };

    EXPECT_EQ(ASB_line_pack(b[1]), 0);  // Q alone: nothing merged
    EXPECT_EQ(children(top), b);
    // With its number changed from 20 to 10, b[3] now matches b[0] as well, so the next pack takes
    // in both b[2] and b[3].
    ASSERT_EQ(PRV_set_value_string(b[3], "bl_sequence_no", "10"), 0);
    EXPECT_EQ(ASB_line_pack(b[0]), 0);
    EXPECT_EQ(children(top), (std::vector<tag_t>{b[0], b[1]}));
    EXPECT_EQ(packed(b[0]), (std::vector<tag_t>{b[2], b[3]}));
    EXPECT_EQ(pack_count(b[0]), 3);

    EXPECT_EQ(ASB_line_unpack(b[0]), 0);
    // Both lines return directly behind b[0] and therefore ahead of Q, so unpacking does not
    // restore the first order b[0], b[1], b[2], b[3].
    EXPECT_EQ(children(top), (std::vector<tag_t>{b[0], b[2], b[3], b[1]}));
    EXPECT_TRUE(packed(b[0]).empty());
    EXPECT_EQ(pack_count(b[0]), 1);

    int seq_attr = 0;
    ASSERT_EQ(ASB_line_look_up_attribute("bl_sequence_no", &seq_attr), 0);
    // The same change through the ASB call, on an unpacked line: b[2] moves to 30, which leaves
    // b[3] as the only partner of b[0] at 10.
    ASSERT_EQ(ASB_line_set_attribute_string(b[2], seq_attr, "30"), 0);
    EXPECT_EQ(ASB_line_pack(b[2]), 0);  // nothing else at 30
    EXPECT_EQ(ASB_line_pack(b[0]), 0);
    EXPECT_EQ(children(top), (std::vector<tag_t>{b[0], b[2], b[1]}));
    EXPECT_EQ(packed(b[0]), (std::vector<tag_t>{b[3]}));
    EXPECT_EQ(ASB_line_unpack(b[2]), 0) << "a line without merged lines stays as it is";
    EXPECT_EQ(children(top), (std::vector<tag_t>{b[0], b[2], b[1]}));
}

// Takes the single occurrence of a structure built without sequence numbers and checks number and
// notes before and after they are set.
TEST_F(StandInStructure, OccurrenceNotesAndSequenceNumbers) {
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "P", nullptr, nullptr}};
    tag_t top = VT_build_structure(nodes, 2, true, nullptr);
    const tag_t* bvrs = nullptr;
    // The property getter returns the number of values and lends out its array, which is not
    // freed, unlike the occurrence list below.
    ASSERT_EQ(VT_get_prop_tags(top, "structure_revisions", &bvrs), 1);
    tag_t bvr = bvrs[0];
    int n = 0;
    tag_t* occs = nullptr;
    ASSERT_EQ(OCC_list_occurrences(bvr, &n, &occs), 0);
    ASSERT_EQ(n, 1);
    tag_t occ = occs[0];
    HPA_free(occs);

    char* seq = nullptr;
    // A missing number is reported as a status of its own and also recorded in the error list, and
    // the text stays null.
    EXPECT_EQ(OCC_ask_seq_no(bvr, occ, &seq), OCC_no_seq_no);
    EXPECT_EQ(seq, nullptr);
    ASSERT_EQ(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(0), OCC_no_seq_no);
    VT_set_occurrence_seq_no(occ, "30");
    EXPECT_EQ(OCC_ask_seq_no(bvr, occ, &seq), 0);
    EXPECT_STREQ(seq, "30");
    HPA_free(seq);
    // The occurrence is valid but the first argument is the item revision, not its structure
    // revision, and the pair is refused.
    EXPECT_EQ(OCC_ask_seq_no(top, occ, &seq), OCC_not_an_occurrence);

    tag_t ref = VT_define_note_type("Reference");
    VT_set_occurrence_note(occ, ref, "R12");
    tag_t* notes = nullptr;
    EXPECT_EQ(OCC_list_occurrence_notes(bvr, occ, &n, &notes), 0);
    ASSERT_EQ(n, 1);
    char* text = nullptr;
    EXPECT_EQ(OCC_ask_occurrence_note_text(bvr, occ, notes[0], &text), 0);
    EXPECT_STREQ(text, "R12");
    HPA_free(text);
    HPA_free(notes);
}

// Creating a view changes the item and creating a view revision changes the item revision, so each
// parent must be locked first.
TEST_F(StandInStructure, CreatedViewsAreUnsavedChangesOfTheirParents) {
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}};
    tag_t rev = VT_build_structure(nodes, 1, true, nullptr);
    tag_t item = 0;
    {
        const tag_t* list = nullptr;
        ASSERT_EQ(VT_get_prop_tags(rev, "items_tag", &list), 1);
        item = list[0];
    }
    tag_t type = VT_define_view_type("view");
    VT_set_default_view_type(type);
    tag_t def = 0;
    EXPECT_EQ(OCC_ask_default_view_type(&def), 0);
    EXPECT_EQ(def, type);
    tag_t view = 0, bvr = 0;
    // Without the lock nothing is created and the output tag is null.
    EXPECT_EQ(OCC_create_bom_view(type, nullptr, nullptr, item, &view), KDB_not_locked_for_change);
    EXPECT_EQ(view, 0u);
    ASSERT_EQ(PRV_lock(item), 0);
    ASSERT_EQ(PRV_lock(rev), 0);
    ASSERT_EQ(OCC_create_bom_view(type, nullptr, nullptr, item, &view), 0);
    ASSERT_EQ(OCC_create_bvr(view, nullptr, nullptr, false, rev, &bvr), 0);
    tag_t of_bvr = 0, view_type = 0;
    EXPECT_EQ(OCC_ask_bom_view_of_bvr(bvr, &of_bvr), 0);
    EXPECT_EQ(of_bvr, view);
    EXPECT_EQ(OCC_ask_bom_view_type(view, &view_type), 0);
    EXPECT_EQ(view_type, type);
    const tag_t* views = nullptr;
    // No save is made in this test, yet the item already lists the new view.
    EXPECT_EQ(VT_get_prop_tags(item, "bom_view_tags", &views), 1);
    // An item is no parent for a view revision. The tag from the successful call above is
    // overwritten with null.
    EXPECT_EQ(OCC_create_bvr(view, nullptr, nullptr, false, item, &bvr), OCC_invalid_parent);
    EXPECT_EQ(bvr, 0u);
}

}  // namespace

namespace {

// Runs outside the fixture, so it resets the store itself and its HPA blocks are not counted.
TEST(StandInOccurrenceChild, ChildViewIsTheOneSetElseTheChildItemsOfTheParentsType) {
    VT_reset();
    VT_define_standard_model();
    tag_t view = VT_define_view_type("view"), other = VT_define_view_type("other");
    VT_item_t top = VT_build_item(nullptr, "TOP", "TOP", "A"), sub = VT_build_item(nullptr, "SUB", "SUB", "A");
    tag_t topView = VT_create_bom_view(top.item, view);
    tag_t bvr = VT_create_bvr(topView, top.revs[0], true);
    // The view of the other type is created first, so finding subView below shows that the type
    // decides and not the order of creation.
    tag_t subOther = VT_create_bom_view(sub.item, other), subView = VT_create_bom_view(sub.item, view);
    tag_t occ = VT_add_occurrence(bvr, sub.revs[0], nullptr, "1");
    tag_t child = 0, childView = 0, item = 0;
    EXPECT_EQ(OCC_ask_occurrence_child(bvr, occ, &child, &childView), 0);
    EXPECT_EQ(child, sub.revs[0]);
    EXPECT_EQ(childView, subView) << "the child item's view of the parent view's type";
    // A view set on the occurrence wins over the search by type, even when its type differs from
    // that of the parent view.
    VT_set_occurrence_child_view(occ, subOther);
    EXPECT_EQ(OCC_ask_occurrence_child(bvr, occ, &child, &childView), 0);
    EXPECT_EQ(childView, subOther) << "the view set on the occurrence";
    // A caller that needs only the child may pass null for the view.
    EXPECT_EQ(OCC_ask_occurrence_child(bvr, occ, &child, nullptr), 0);
    EXPECT_EQ(OCC_ask_item_of_bom_view(topView, &item), 0);
    EXPECT_EQ(item, top.item);
    EXPECT_EQ(OCC_ask_item_of_bom_view(bvr, &item), OCC_not_a_bom_view);
    EXPECT_EQ(item, 0);
    tag_t plain = VT_add_occurrence(bvr, VT_build_item(nullptr, "P", "P", "A").revs[0], nullptr, "1");
    EXPECT_EQ(OCC_ask_occurrence_child(bvr, plain, &child, &childView), 0);
    EXPECT_EQ(childView, 0) << "a child without a view";
}

// A line whose item the rule configures no revision of shows only in a window that shows unconfigured lines.
TEST_F(StandInStructure, UnconfiguredLinesShowOnlyWhenAskedFor) {
    // Only P gets a status, so the released rule finds no revision for Q.
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "P", "A", "10"}, {2, "Q", "A", "20"}};
    tag_t revs[3];
    VT_build_structure(nodes, 3, false, revs);
    tag_t status = VT_create_object("ReleaseStatus", "ReleaseStatus");
    VT_set_prop_tags(revs[1], "release_status_list", 1, &status);
    tag_t released = VT_define_revision_rule("Latest Released", VT_RULE_LATEST_RELEASED);
    for (bool shown : {false, true}) {
        tag_t window = 0, top = 0;
        ASSERT_EQ(ASB_create_window(&window), 0);
        ASB_set_window_config_rule(window, released);
        int bvrCount = 0;
        tag_t* bvrs = nullptr;
        ASSERT_EQ(ART_rev_list_all_bom_view_revs(revs[0], &bvrCount, &bvrs), 0);
        ASSERT_EQ(bvrCount, 1);
        // The top line is set from a view revision here, after the window has received its rule.
        ASSERT_EQ(ASB_set_window_top_line_bvr(window, bvrs[0], &top), 0);
        HPA_free(bvrs);
        if (shown) {
            EXPECT_EQ(ASB_window_show_unconfigured(window), 0);
        }
        std::vector<tag_t> lines = children(top);
        // Without unconfigured lines only P is left, with revs[1]. With them Q comes last, and its
        // line has an item but a null revision.
        ASSERT_EQ(lines.size(), shown ? 2u : 1u);
        // Starting at 1 makes the expected null revision a value the call has to write.
        tag_t revision = 1, item = 0;
        PRV_ask_value_tag(lines.back(), "bl_revision", &revision);
        PRV_ask_value_tag(lines.back(), "bl_item", &item);
        EXPECT_EQ(revision, shown ? 0u : revs[1]);
        EXPECT_NE(item, 0u);
        ASB_close_window(window);
    }
    EXPECT_EQ(ASB_window_show_unconfigured(0), ASB_not_a_window);
}

}  // namespace
