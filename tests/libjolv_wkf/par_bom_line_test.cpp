// The BOM line snapshot: ids, find number, access facts, compare key, sequencing status, log line.
#include "HXBOMLineAttribute.h"
#include "HXBOMLineChildrenTags.h"
#include "HXBOMLineObject.h"

#include <velmora/asb.h>
#include <velmora/testing_structure.h>

#include "handler_fixture.hpp"

namespace {

// Checks what a line object takes from its BOM line and what it derives from that: the compare
// key, the sequencing status and the log row. SetUp() makes TOP/A with a view of type "view";
// child() adds a part below it, and the test then opens a window to get the line. Notes, view
// revisions and check-outs have to be in place before the line object is built. last_occ refers to
// the latest child only, so a note must be set before the next child is added.
class BomLineTest : public jolvtest::HandlerTest {
protected:
    void SetUp() override {
        jolvtest::HandlerTest::SetUp();
        view = VT_define_view_type("view");
        top = item("TOP", "A");
        top_view = VT_create_bom_view(top.item, view);
        top_bvr = grant(VT_create_bvr(top_view, top.revs[0], true));
    }
    // A child occurrence of a new item P/A under the top, and its line in a fresh window.
    tag_t child(const char* id, const char* seq, VT_item_t* made = nullptr) {
        // The caller gets the part's revision back, not a line; the line comes from
        // first_child_line() or from a window the test opens. The whole item is handed out through
        // made for tests that need to give the part a view of its own.
        VT_item_t it = item(id, "A");
        if (made) *made = it;
        last_occ = VT_add_occurrence(top_bvr, it.revs[0], seq, "");
        return it.revs[0];
    }
    // Opens a new window on each call and looks only at the first child.
    tag_t first_child_line() { return VT_child_line(VT_open_window(top.revs[0], 0, nullptr), 0); }
    void compare_notes(std::initializer_list<const char*> names) {
        std::vector<const char*> v(names);
        VT_set_preference("PackAndResequenceBOM.NoteTypesToCompare", static_cast<int>(v.size()), v.data());
    }
    tag_t view = 0, top_view = 0, top_bvr = 0, last_occ = 0;
    VT_item_t top{};
};

// Each part of the key is closed by "###", also an empty one: "P-100###", then "x###", then "###".
// An empty note thus keeps its place, and a value in A cannot be mistaken for the same value in B.
TEST_F(BomLineTest, CompareKeyJoinsItemIdAndComparedNotes) {
    child("P-100", "10");
    VT_set_occurrence_note(last_occ, VT_define_note_type("A"), "x");
    VT_set_occurrence_note(last_occ, VT_define_note_type("B"), "");
    compare_notes({"A", "B"});
    HXBOMLineObject line(first_child_line());
    EXPECT_EQ(line.getCompareKey(), "P-100###x######");
    EXPECT_EQ(line.m_sItemId, "P-100");
    EXPECT_EQ(line.m_sItemRevisionId, "A");
    EXPECT_EQ(line.m_sSeqno, "10");
}

TEST_F(BomLineTest, WithoutThePreferenceTheKeyIsTheItemIdAndEachKeyLogsTheMissingPreference) {
    child("P-100", "10");
    child("P-200", "20");
    tag_t top_line = VT_open_window(top.revs[0], 0, nullptr);
    HXBOMLineObject a(VT_child_line(top_line, 0)), b(VT_child_line(top_line, 1));
    EXPECT_EQ(a.getCompareKey(), "P-100###");
    EXPECT_EQ(b.getCompareKey(), "P-200###");
    EXPECT_EQ(a.getCompareKey(), "P-100###");  // built once
    // Three calls on two objects log only two messages: the third call returns the key already
    // built and does not look up the preference again.
    EXPECT_EQ(count_in_log("Pref:PackAndResequenceBOM.NoteTypesToCompare not set\n"), 2) << log();
}

TEST_F(BomLineTest, LongNoteValuesAndKeysAreKeptWhole) {
    child("P-100", "10");
    std::string value(300, 'n');
    std::vector<std::string> names;
    for (const char* n : {"N1", "N2", "N3", "N4", "N5"}) {
        VT_set_occurrence_note(last_occ, VT_define_note_type(n), value.c_str());
        names.push_back(n);
    }
    compare_notes({"N1", "N2", "N3", "N4", "N5"});
    HXBOMLineObject line(first_child_line());
    std::string expected = "P-100###";
    for (int i = 0; i < 5; ++i) expected += value + "###";
    // The key has 8 characters for the id and its separator and 5 times 303 for the notes, 1523 in
    // all. This makes sure the test really goes past 1500.
    EXPECT_GT(expected.size(), 1500u);
    EXPECT_EQ(line.getCompareKey(), expected);
}

// Without a view revision there is nothing to check out or to protect, so the line counts as
// writable and its tag stays 0.
TEST_F(BomLineTest, PartWithoutStructureIsWritableAndUsesItsNumber) {
    child("P-100", "10");
    HXBOMLineObject line(first_child_line());
    EXPECT_EQ(line.m_tagBOMViewRevision, 0u);
    EXPECT_TRUE(line.m_bWriteAccess);
    EXPECT_FALSE(line.m_bCheckedOut);
    EXPECT_EQ(line.getSequencingStatus(), "use existing");
}

// "checked out" appears only while the line has no new number. Once 20 is set the status becomes
// "modified", getSequenceNumber() returns the new number, and the log row shows 10 and 20 side by
// side.
TEST_F(BomLineTest, CheckedOutAssemblyWithoutWriteIsCheckedOutUntilANewNumber) {
    VT_item_t p{};
    tag_t rev = child("P-100", "10", &p);
    // Called without "WRITE", grant() leaves the view revision readable but not writable.
    tag_t bvr = grant(VT_create_bvr(VT_create_bom_view(p.item, view), rev, true));
    VT_set_checked_out(bvr, true);
    HXBOMLineObject line(first_child_line());
    EXPECT_EQ(line.m_tagBOMViewRevision, bvr);
    EXPECT_TRUE(line.m_bCheckedOut);
    EXPECT_FALSE(line.m_bWriteAccess);
    EXPECT_EQ(line.getSequencingStatus(), "checked out");
    line.setNewSequenceNumber("20");
    EXPECT_EQ(line.getSequencingStatus(), "modified");
    EXPECT_EQ(line.getSequenceNumber(), "20");
    EXPECT_EQ(line.toString(), "\t\tP-100/A\t\t10\t\t20\t\tmodified\n");
}

// Being checked out is not enough for that status; with write access the line reports "use
// existing", and the column for the new number stays empty.
TEST_F(BomLineTest, CheckedOutButWritableAssemblyUsesItsNumber) {
    VT_item_t p{};
    tag_t rev = child("P-100", "10", &p);
    tag_t bvr = grant(VT_create_bvr(VT_create_bom_view(p.item, view), rev, true), "WRITE");
    VT_set_checked_out(bvr, true);
    HXBOMLineObject line(first_child_line());
    EXPECT_EQ(line.getSequencingStatus(), "use existing");
    EXPECT_EQ(line.toString(), "\t\tP-100/A\t\t10\t\t\t\tuse existing\n");
}

// The window shows views of type "view", but the part has only a "design" one, so the line itself
// has no view revision. The part's revision is then searched instead. An object of a subclass
// stands first in its list and must be passed over in favour of the plain view revision behind it,
// whose write access is the one reported.
TEST_F(BomLineTest, WithoutOwnViewRevisionTheRevisionsFirstViewOfExactlyThoseClassesServes) {
    VT_item_t p{};
    tag_t rev = child("P-100", "10", &p);
    tag_t design = VT_define_view_type("design");
    tag_t bvr = grant(VT_create_bvr(VT_create_bom_view(p.item, design), rev, true), "WRITE");
    VT_define_class("SubBVR", "PSBOMViewRevision");
    VT_define_type("SubBVR", "PSBOMViewRevision", "SubBVR");
    tag_t sub = VT_create_object("SubBVR", "SubBVR");
    tag_t list[] = {sub, bvr};
    VT_set_prop_tags(rev, "structure_revisions", 2, list);
    tag_t window = 0, top_line = 0;
    ASSERT_EQ(ASB_create_window(&window), 0);
    ASSERT_EQ(ASB_set_window_top_line(window, 0, top.revs[0], top_view, &top_line), 0);  // the "view" structure
    tag_t line_tag = VT_child_line(top_line, 0);
    HXBOMLineAttribute attribute(line_tag);
    // Starts at 1 so that the 0 expected below must have been written by the call.
    tag_t own = 1;
    ASSERT_EQ(attribute.getBOMLineAttributeTag("bl_bomview_rev", &own), 0);
    EXPECT_EQ(own, 0u);  // the line shows the "view" structure, which the part has not
    EXPECT_EQ(attribute.m_tagBOMViewRevision, bvr);
    EXPECT_TRUE(attribute.m_bWriteAccess);
}

TEST_F(BomLineTest, ChildrenTagsHoldTheLinesInOrder) {
    child("P-1", "10");
    child("P-2", "20");
    tag_t top_line = VT_open_window(top.revs[0], 0, nullptr);
    HXBOMLineChildrenTags children(top_line);
    ASSERT_EQ(children.m_iCountChildren, 2);
    EXPECT_EQ(children.m_ptagChildren[0], VT_child_line(top_line, 0));
    EXPECT_EQ(children.m_ptagChildren[1], VT_child_line(top_line, 1));
    // A line without children gives a count of 0.
    HXBOMLineChildrenTags none(VT_child_line(top_line, 0));
    EXPECT_EQ(none.m_iCountChildren, 0);
}

}  // namespace
