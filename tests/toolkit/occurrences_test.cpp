/*
 * Checks how a child of a structure is resolved to its item, revision, view and view revision, and
 * how views are created and deleted and notes and sequence numbers read. The tests compare
 * returned tags with those kept by the fixture, and look at the error stack and the log where a
 * function reports there. Returned strings and lists belong to the caller and are released with
 * HPA_free. The creating tests lock the revision first, then let single platform calls fail to see
 * what is left behind.
 */
#include <jolv/jolv_occurrences.h>

#include "structure_fixture.hpp"

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/occ.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using jolvtest::StructureTest;

// An item P with revisions A (released) and B, the view types "view" (the default) and "alt", and on
// revision B a view revision of each type.
class Occurrences : public StructureTest {
protected:
    tag_t rev_a = 0, rev_b = 0, item = 0, view = 0, alt = 0, view_bv = 0, alt_bv = 0, view_bvr = 0, alt_bvr = 0;
    tag_t working = 0;

    void SetUp() override {
        view = VT_define_view_type("view");
        VT_set_default_view_type(view);
        alt = VT_define_view_type("alt");
        // Both entries name the same item P, so they give one item with two revisions: revs[0] is
        // A and revs[1] is B.
        const VT_StructureNode nodes[] = {{1, "P", "A", nullptr}, {1, "P", "B", nullptr}};
        tag_t revs[2];
        VT_build_structure(nodes, 2, true, revs);
        rev_a = revs[0];
        rev_b = revs[1];
        item = item_of(rev_b);
        view_bv = VT_create_bom_view(item, view);
        alt_bv = VT_create_bom_view(item, alt);
        view_bvr = VT_create_bvr(view_bv, rev_b, false);
        alt_bvr = VT_create_bvr(alt_bv, rev_b, false);
        tag_t status = VT_create_object("ReleaseStatus", "ReleaseStatus");
        // The status in this list is what makes revision A count as released, so "Latest Released"
        // gives A while "Latest Working" gives B.
        VT_set_prop_tags(rev_a, "release_status_list", 1, &status);
        working = VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
        VT_define_revision_rule("Latest Released", VT_RULE_LATEST_RELEASED);
    }
};

// The outputs start at 1 so that the 0 for the item must have been written. A revision needs no
// configuring, so the call succeeds with a revision rule of 0.
TEST_F(Occurrences, RevisionChildGivesItselfAndTheViewRevisionOfTheViewsType) {
    tag_t it = 1, rev = 1, bv = 1, bvr = 1;
    char* type = nullptr;
    EXPECT_EQ(JOLV_GetAllOccObjs(rev_b, alt_bv, 0, &it, &rev, &bv, &bvr, &type), 0);
    EXPECT_EQ(it, 0u);
    EXPECT_EQ(rev, rev_b);
    EXPECT_EQ(bv, alt_bv);
    EXPECT_EQ(bvr, alt_bvr);
    EXPECT_STREQ(type, "ItemRevision");
    HPA_free(type);
}

TEST_F(Occurrences, ItemChildIsConfiguredByTheRuleAndRefusedWithoutOne) {
    tag_t it = 0, rev = 0, bv = 0, bvr = 0;
    char* type = nullptr;
    EXPECT_EQ(JOLV_GetAllOccObjs(item, 0, working, &it, &rev, &bv, &bvr, &type), 0);
    EXPECT_EQ(it, item);
    EXPECT_EQ(rev, rev_b);
    HPA_free(type);

    // rev still holds revision B from the call above; the refused call has to clear it so the
    // caller does not go on with an old result.
    EXPECT_EQ(JOLV_GetAllOccObjs(item, 0, 0, &it, &rev, &bv, &bvr, &type), 2010);
    EXPECT_EQ(rev, 0u);
    ASSERT_EQ(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(0), 2010);
    EXPECT_STREQ(VT_error_text(0), "Revision rule either not specified or not found");
    HPA_free(type);
}

// An unknown rule name is recorded as error 710041 each time, but the call fails only when the
// rule is needed: a revision child still succeeds, an item child ends with 2010.
TEST_F(Occurrences, RuleByName) {
    struct Case { tag_t child; const char* rule; int status; tag_t revision; bool unknown; } cases[] = {
        {item, "Latest Released", 0, rev_a, false},
        {rev_b, "NoRule", 0, rev_b, true},
        {item, "NoRule", 2010, 0, true},
    };
    for (const Case& c : cases) {
        // Empties the error stack, so that entry 0 read below belongs to this case.
        DGN_clear_errors();
        tag_t it = 0, rev = 0;
        char* type = nullptr;
        EXPECT_EQ(JOLV_GetItemAndRevFromOccObj(c.child, c.rule, &it, &rev, &type), c.status) << c.rule;
        EXPECT_EQ(rev, c.revision) << c.rule;
        EXPECT_EQ(VT_error_count() > 0 && VT_error_code(0) == 710041, c.unknown) << c.rule;
        if (c.unknown) {
            EXPECT_STREQ(VT_error_text(0), "NoRule");
        }
        HPA_free(type);
    }
    EXPECT_NE(capture.log().find("unknown revision rule NoRule\n"), std::string::npos);
}

TEST_F(Occurrences, ItemOfAnItemOrARevision) {
    tag_t it = 0;
    char* type = nullptr;
    EXPECT_EQ(JOLV_GetItemFromOccObj(rev_a, &it, &type), 0);
    EXPECT_EQ(it, item);
    HPA_free(type);
    it = 0;
    EXPECT_EQ(JOLV_GetItemFromOccObj(item, &it, &type), 0);
    EXPECT_EQ(it, item);
    EXPECT_STREQ(type, "Item");
    HPA_free(type);
}

// The item is already set when the copy of the type name fails, so the caller gets 2002 together
// with a valid item and a null type.
TEST_F(Occurrences, ItemWhoseTypeNameCannotBeCopiedFails) {
    tag_t it = 0;
    char* type = nullptr;
    VT_fail_call("HPA_alloc", 1, 2002);
    EXPECT_EQ(JOLV_GetItemFromOccObj(rev_a, &it, &type), 2002);
    EXPECT_EQ(type, nullptr);
    EXPECT_EQ(it, item);
}

// When a revision has several view revisions of the wanted type, the last one listed is returned,
// here second and not view_bvr.
TEST_F(Occurrences, ViewRevisionOfAType) {
    tag_t second = VT_create_bvr(view_bv, rev_b, false);  // a second one of the default type
    tag_t bv = 0, bvr = 0;
    EXPECT_EQ(JOLV_GetBVandBVR(rev_b, &bv, &bvr, nullptr), 0);
    EXPECT_EQ(bvr, second);
    EXPECT_EQ(bv, view_bv);
    EXPECT_EQ(JOLV_GetBVandBVR(rev_b, &bv, &bvr, "alt"), 0);
    EXPECT_EQ(bvr, alt_bvr);
    // Both outputs still hold the tags of "alt" from the call before, so finding nothing must set
    // them to 0 while the status stays 0.
    EXPECT_EQ(JOLV_GetBVandBVR(rev_a, &bv, &bvr, "alt"), 0);  // a revision without any
    EXPECT_EQ(bv, 0u);
    EXPECT_EQ(bvr, 0u);

    VT_set_default_view_type(0);  // without a default, "view" serves
    EXPECT_EQ(JOLV_GetBVandBVR(rev_b, &bv, &bvr, nullptr), 0);
    EXPECT_EQ(bvr, second);
}

// The list and its count belong to the caller and work as a cache: the first call finds a null
// list and fills it, the second searches the same list. The platform is therefore asked once, and
// the list is freed once at the end.
TEST_F(Occurrences, OneListServesTwoViewTypes) {
    tag_t* list = nullptr;
    int count = 0;
    tag_t bv = 0, bvr = 0;
    VT_reset_call_counts();
    EXPECT_EQ(JOLV_GetBVandBVR(rev_b, &bv, &bvr, &list, &count, "view"), 0);
    EXPECT_EQ(bvr, view_bvr);
    EXPECT_EQ(JOLV_GetBVandBVR(rev_b, &bv, &bvr, &list, &count, "alt"), 0);
    EXPECT_EQ(bvr, alt_bvr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(VT_call_count("ART_rev_list_bom_view_revs"), 1);
    HPA_free(list);
}

// Accepts a view or a view revision, and the type as a tag or a name; a null name stands for the
// default type, which view_bv has. The casts choose between the two overloads, since a bare null
// or 0 would not say which is meant.
TEST_F(Occurrences, ViewOfType) {
    bool verdict = true;
    EXPECT_EQ(JOLV_IsViewOfType(alt_bvr, alt, &verdict), 0);
    EXPECT_TRUE(verdict);
    EXPECT_EQ(JOLV_IsViewOfType(view_bv, "alt", &verdict), 0);
    EXPECT_FALSE(verdict);
    EXPECT_EQ(JOLV_IsViewOfType(view_bv, static_cast<const char*>(nullptr), &verdict), 0);
    EXPECT_TRUE(verdict);

    // A type of 0 is answered with false and status 0, an object of 0 with false and an error. In
    // neither case is the view or its type asked for.
    VT_reset_call_counts();
    verdict = true;
    EXPECT_EQ(JOLV_IsViewOfType(alt_bvr, static_cast<tag_t>(0), &verdict), 0);
    EXPECT_FALSE(verdict);
    verdict = true;
    EXPECT_EQ(JOLV_IsViewOfType(static_cast<tag_t>(0), alt, &verdict), KDB_invalid_tag);  // the class test's
    EXPECT_FALSE(verdict);
    EXPECT_EQ(VT_call_count("OCC_ask_bom_view_of_bvr"), 0);
    EXPECT_EQ(VT_call_count("OCC_ask_bom_view_type"), 0);
}

// Three levels of work: with a view revision passed in nothing is done, with an existing view only
// the view revision is made, and only without a view are both made.
TEST_F(Occurrences, CreateMakesOnlyWhatIsMissing) {
    ASSERT_EQ(PRV_lock(rev_a), 0);  // the caller's business
    tag_t bvr = alt_bvr, bv = 0;
    VT_reset_call_counts();
    EXPECT_EQ(createBVR(item, rev_a, "alt", &bvr, &bv), 0);  // a view revision given: nothing
    EXPECT_EQ(VT_call_count("ART_list_bom_views"), 0);

    bvr = 0;
    EXPECT_EQ(createBVR(item, rev_a, "alt", &bvr, &bv), 0);  // the item has an "alt" view
    EXPECT_EQ(bv, alt_bv);
    EXPECT_NE(bvr, 0u);
    // The item still has its two views, so the existing one was used.
    EXPECT_EQ(tag_count(item, "bom_view_tags"), 2);
    EXPECT_EQ(tag_of(rev_a, "structure_revisions"), bvr);
}

// The item has no view of type "third", so one is made first and must be removed when the view
// revision fails. Its view of type "alt" existed before and must survive the same failure, and bv
// still reports it.
TEST_F(Occurrences, FailedCreateRemovesOnlyTheViewItMade) {
    VT_define_view_type("third");
    ASSERT_EQ(PRV_lock(rev_a), 0);
    tag_t bvr = 0, bv = 0;
    VT_fail_call("OCC_create_bvr", 1, 43037);
    EXPECT_EQ(createBVR(item, rev_a, "third", &bvr, &bv), 43037);
    EXPECT_EQ(bv, 0u);
    EXPECT_EQ(tag_count(item, "bom_view_tags"), 2);
    EXPECT_EQ(tag_count(rev_a, "structure_revisions"), 0);

    VT_fail_call("OCC_create_bvr", 1, 43037);
    EXPECT_EQ(createBVR(item, rev_a, "alt", &bvr, &bv), 43037);  // the view was there before
    EXPECT_EQ(bv, alt_bv);
    EXPECT_TRUE(VT_object_exists(alt_bv));
    EXPECT_EQ(tag_count(item, "bom_view_tags"), 2);
}

// A failure before the item is saved with the new view takes the view back and unlocks the item; after
// that, the view is taken off the saved item again.
TEST_F(Occurrences, FailedCreateLeavesNeitherAViewNorTheItemsLockBehind) {
    VT_define_view_type("third");
    ASSERT_EQ(PRV_lock(rev_a), 0);
    // nth counts the calls of that function from the moment the failure is set, so each case stops
    // createBVR at a different step.
    struct Case { const char* call; long nth; } cases[] = {
        {"OCC_create_bom_view", 1}, {"PRV_save", 1},  // the view's save
        {"PRV_refresh", 2},                          // the view's unlock
        {"PRV_save", 2},                             // the item's save
        {"PRV_refresh", 3},                          // the item's unlock
    };
    for (const Case& c : cases) {
        // Tags are expected to rise with each new object, so the two folders enclose whatever
        // createBVR made. With before at 50 and after at 53, for example, the objects 51 and 52
        // would have to be gone again.
        tag_t before = VT_create_object("Folder", "Folder");
        tag_t bvr = 0, bv = 0;
        VT_fail_call(c.call, c.nth, 43037);
        EXPECT_EQ(createBVR(item, rev_a, "third", &bvr, &bv), 43037) << c.call << " " << c.nth;
        // Removes a failure that was not used up, so it cannot hit the checks below or the next
        // case.
        VT_clear_failures();
        tag_t after = VT_create_object("Folder", "Folder");
        EXPECT_EQ(bv, 0u) << c.call << " " << c.nth;
        EXPECT_EQ(VT_lock_holder(item), 0) << c.call << " " << c.nth;
        EXPECT_EQ(tag_count(item, "bom_view_tags"), 2) << c.call << " " << c.nth;
        for (tag_t made = before + 1; made < after; ++made)
            EXPECT_FALSE(VT_object_exists(made)) << c.call << " " << c.nth << " left " << made;
    }
}

// The status is 0 whether or not something was deleted, so only the object's existence tells the
// two calls apart. A copy of the tag is passed because alt_bvr is still needed for the checks.
TEST_F(Occurrences, DeleteOnlyWhatTheParentReferences) {
    tag_t other = alt_bvr;
    EXPECT_EQ(deleteBVorBVR(rev_a, &other), 0);  // rev_a does not reference it
    EXPECT_TRUE(VT_object_exists(alt_bvr));
    EXPECT_EQ(deleteBVorBVR(rev_b, &other), 0);
    EXPECT_FALSE(VT_object_exists(alt_bvr));
    EXPECT_EQ(tag_count(rev_b, "structure_revisions"), 1);
}

TEST_F(Occurrences, NotesAndSequenceNumbers) {
    tag_t occ = VT_add_occurrence(view_bvr, rev_a, nullptr, "1");
    tag_t ref = VT_define_note_type("Reference"), pos = VT_define_note_type("Position");
    VT_set_occurrence_note(occ, ref, "R1");
    VT_set_occurrence_note(occ, pos, "P7");

    tag_t* notes = nullptr;
    int count = 0;
    char* text = nullptr;
    // The list of notes is filled by this call and handed in again for the next one, as with the
    // list of view revisions. It holds both notes of the occurrence, not just the one asked for.
    EXPECT_EQ(JOLV_GetOccNoteText(view_bvr, occ, "Position", &notes, &count, &text), 0);
    EXPECT_STREQ(text, "P7");
    EXPECT_EQ(count, 2);
    HPA_free(text);
    EXPECT_EQ(JOLV_GetOccNoteText(view_bvr, occ, "Other", &notes, &count, &text), 0);
    // A note type the occurrence does not have is no error: the text becomes null, replacing the
    // pointer freed above.
    EXPECT_EQ(text, nullptr);
    HPA_free(notes);

    // Asking for a sequence number that is not set must leave the error stack as it was: the
    // earlier entry is neither cleared nor joined by a new one.
    DGN_store_error(DGN_severity_error, 4711);  // an earlier entry stays
    // A pointer value that is never followed; it only shows that the function sets the output to
    // null itself.
    char* seq = reinterpret_cast<char*>(1);
    EXPECT_EQ(GetSeqNo(view_bvr, occ, &seq), 0);
    EXPECT_EQ(seq, nullptr);
    ASSERT_EQ(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(0), 4711);

    VT_set_occurrence_seq_no(occ, "10");
    EXPECT_EQ(GetSeqNo(view_bvr, occ, &seq), 0);
    EXPECT_STREQ(seq, "10");
    HPA_free(seq);
    std::string log = capture.log();
    EXPECT_NE(log.find("\tFound Value=P7\n"), std::string::npos);
    EXPECT_NE(log.find("Seq No. is [10] \n"), std::string::npos);
}

}  // namespace

namespace {

// Without a view type name (null or empty) the view is looked for, and made, under the platform's default
// view type: the item's view of that type is taken; with a default type the item has no view of, a view
// of that type is made.
TEST_F(Occurrences, WithoutAViewTypeNameTheDefaultTypeIsLookedForAndMade) {
    ASSERT_EQ(PRV_lock(rev_a), 0);  // the caller's business
    tag_t bvr = 0, bv = 0;
    EXPECT_EQ(createBVR(item, rev_a, nullptr, &bvr, &bv), 0);
    EXPECT_EQ(bv, view_bv) << "the view of the default type";
    EXPECT_NE(bvr, 0u);
    EXPECT_EQ(tag_count(item, "bom_view_tags"), 2);

    const tag_t other = VT_define_view_type("other");
    VT_set_default_view_type(other);
    // Both are cleared first, because a view revision passed in would make createBVR return
    // without doing anything.
    bvr = bv = 0;
    EXPECT_EQ(createBVR(item, rev_a, "", &bvr, &bv), 0);
    EXPECT_EQ(tag_count(item, "bom_view_tags"), 3) << "a view of the new default type made";
    ASSERT_NE(bv, 0u);
    EXPECT_NE(bv, view_bv);
    EXPECT_NE(bv, alt_bv);
    // Asks the platform for the type of the new view, as the count of 3 alone would not show that
    // it was made under the changed default.
    tag_t type = 0;
    EXPECT_EQ(OCC_ask_bom_view_type(bv, &type), 0);
    EXPECT_EQ(type, other);
    EXPECT_NE(bvr, 0u);
}

}  // namespace
