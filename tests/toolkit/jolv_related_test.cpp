/*
 * Checks lookups that lead from one object to others: attached objects by relation in either
 * direction, a folder by its unique name, and the earlier revisions of an item. The tests build a
 * small object model, call the lookup and compare the tags, the status and the log. What happens
 * to the output values on failure differs between the functions and is pinned here, since callers
 * depend on it. Ownership differs too: attached objects are released with HPA_free, revision
 * arrays with std::free.
 */
#include <jolv/jolv_related.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "toolkit_fixture.hpp"

namespace {

// Turns a returned array into a vector and frees it. A null array gives an empty vector whatever
// the count says, so the count is not used in that case. Only for arrays that belong to HPA_free.
std::vector<tag_t> take(int count, tag_t* tags) {
    std::vector<tag_t> out(tags, tags + (tags ? count : 0));
    HPA_free(tags);
    return out;
}

class RelatedObjects : public jolvtest::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        VT_define_standard_model();
        object = VT_create_workspace_object("Folder", "object");
        form = VT_create_workspace_object("Item Master", "form");
        text = VT_create_workspace_object("Text", "text");
        // The form is related before the text, and the expected lists below depend on that order.
        VT_relate(object, form, "ROMB_master_form");
        VT_relate(object, text, "ROMB_reference");
    }
    tag_t object = 0, form = 0, text = 0;
};

TEST_F(RelatedObjects, ByRelationNameOrAll) {
    struct Case {
        const char* relation;
        std::vector<tag_t> expected;
    };
    const Case cases[] = {
        {nullptr, {form, text}},
        {"", {form, text}},
        {"ROMB_reference", {text}},
        {"ROMB_based_on", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relation ? c.relation : "(null)");
        int count = -1;
        tag_t* objects = nullptr;
        EXPECT_EQ(JOLV_GetAttachedObjs(object, c.relation, &count, &objects), 0);
        EXPECT_EQ(take(count, objects), c.expected);
    }
    EXPECT_EQ(count_in_log("Obj has 1 attachments with relation <ROMB_reference>\n"), 1);
    EXPECT_EQ(count_in_log("LNK_find_relation_type returned 0 for ROMB_reference\n"), 1);
}

TEST_F(RelatedObjects, UnknownRelationNameLeavesTheCallersValues) {
    int count = -1;
    tag_t sentinel = 5;
    tag_t* objects = &sentinel;
    // An unknown name returns status 0 without writing either output. A caller that has not set
    // them beforehand cannot tell this from a real result.
    EXPECT_EQ(JOLV_GetAttachedObjs(object, "NoSuchRelation", &count, &objects), 0);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(objects, &sentinel);
    EXPECT_EQ(VT_call_count("LNK_list_secondary_objects_only"), 0);
    // The function returns early here, before its exit line is traced.
    EXPECT_EQ(count_in_log(" <-JOLV_GetAttachedObjs"), 0);
}

TEST_F(RelatedObjects, ReversedListsThePrimariesInOrder) {
    tag_t p1 = VT_create_workspace_object("Folder", "p1");
    tag_t p2 = VT_create_workspace_object("Folder", "p2");
    tag_t p3 = VT_create_workspace_object("Folder", "p3");
    // Related in an order other than that of creation: the expected list shows that the order of
    // relating counts, with `object` first from SetUp.
    for (tag_t p : {p2, p1, p3}) VT_relate(p, text, "ROMB_reference");
    int count = 0;
    tag_t* parents = nullptr;
    EXPECT_EQ(JOLV_GetAttachedObjs(text, "ROMB_reference", &count, &parents, true), 0);
    EXPECT_EQ(take(count, parents), (std::vector<tag_t>{object, p2, p1, p3}));
    EXPECT_EQ(count_in_log("Obj has 4 parents with relation <ROMB_reference>\n"), 1);

    tag_t first = 0;
    EXPECT_EQ(JOLV_GetFirstAttachedObj(text, "ROMB_reference", &first, true), 0);
    EXPECT_EQ(first, object);
    // Without the reverse flag the text has nothing attached. `first` still holds `object` from
    // the call before, so the 0 is written by this one.
    EXPECT_EQ(JOLV_GetFirstAttachedObj(text, nullptr, &first), 0);
    EXPECT_EQ(first, 0u) << "nothing related";
}

TEST_F(RelatedObjects, UniqueFolder) {
    tag_t only = VT_create_workspace_object("Folder", "Only");
    VT_create_workspace_object("Folder", "Twice");
    VT_create_workspace_object("Folder", "Twice");
    // Shares its name with the folder but has another type, so it must not make "Only" ambiguous.
    VT_create_workspace_object("Text", "Only");
    struct Case {
        const char* name;
        int result;
        tag_t folder;
        int count;
        const char* out;
    };
    const Case cases[] = {
        {"Only", 0, only, 1, "Folder found\n"},
        {"Twice", 1, 0, 0, ""},
        {"None", 1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither 0 nor a count that any case expects, so outputs left unwritten would show up.
        tag_t folder = 99;
        int count = 99;
        testing::internal::CaptureStdout();
        // None and several give the same answer: result 1, no folder and a count of 0. For "Twice"
        // the real number, 2, appears only in the log.
        EXPECT_EQ(JOLV_findFolderUnique(c.name, &folder, &count), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(count, c.count);
    }
    EXPECT_EQ(count_in_log("Found don't match: Found <2> of Folder <Twice>\n"), 1);
    EXPECT_EQ(count_in_log("Found don't match: Found <0> of Folder <None>\n"), 1);
    EXPECT_EQ(count_in_log(" ->ELM_clear_search_criteria(&criteria) jolv_allg_utilities.cpp:"), 3) << log();
    EXPECT_EQ(count_in_log(" ->ELM_search("), 0) << "the search itself is called directly";

    VT_fail_call("ELM_search", 1, 4711);
    tag_t folder = 99;
    int count = 99;
    // The search's own code 4711 is not returned; it goes to the log, and the caller sees the same
    // 1 as for a folder that does not exist.
    EXPECT_EQ(JOLV_findFolderUnique("Only", &folder, &count), 1) << "a failed search finds nothing";
    EXPECT_EQ(folder, 0u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(count_in_log("ELM_search returned 4711 for Folder <Only>\n"), 1);
}

class PreviousRevisions : public jolvtest::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        VT_define_standard_model();
        VT_set_clock(1467536700000LL);
        item = VT_build_item(nullptr, "000200", "Bolt", "A");
        // Moving the clock gives each revision a creation time of its own; with equal times none
        // would count as earlier than another.
        VT_advance_clock(60000);
        b = VT_add_revision(item.item, "B");
        VT_advance_clock(60000);
        c = VT_add_revision(item.item, "C");
    }
    VT_item_t item{};
    tag_t b = 0, c = 0;
};

TEST_F(PreviousRevisions, OfTheThirdAndTheFirst) {
    int count = -1;
    tag_t* revisions = nullptr;
    EXPECT_EQ(JOLV_getPreviousItemRevisions(c, &count, &revisions), 0);
    // The earlier revisions come oldest first, and the revision asked about is not among them.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(revisions[0], item.revs[0]);
    EXPECT_EQ(revisions[1], b);
    std::free(revisions);

    revisions = nullptr;
    // The first revision has no predecessor: the count goes from 2 to 0 and there is no array to
    // free.
    EXPECT_EQ(JOLV_getPreviousItemRevisions(item.revs[0], &count, &revisions), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(revisions, nullptr);
}

TEST_F(PreviousRevisions, SameSecondIsNotEarlier) {
    tag_t d = VT_add_revision(item.item, "D");  // created in the same second as C
    int count = -1;
    tag_t* revisions = nullptr;
    EXPECT_EQ(JOLV_getPreviousItemRevisions(d, &count, &revisions), 0);
    // Only A and B are earlier than D. C has the same time and is left out, so the comparison is
    // strict.
    EXPECT_EQ(count, 2);
    std::free(revisions);
}

TEST_F(PreviousRevisions, FailureKeepsTheCountWithTheArray) {
    // Descriptions: C first, then A (found), B, C in the walk; the walk's third one fails.
    VT_fail_call("ELM_describe", 4, 4711);
    int count = -1;
    tag_t* revisions = nullptr;
    EXPECT_EQ(JOLV_getPreviousItemRevisions(c, &count, &revisions), 4711);
    // A and B were found before the failure and are handed out together with the error code, so
    // the caller has to free the array even though the status is not 0.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(revisions[1], b);
    std::free(revisions);
    EXPECT_EQ(count_in_log(" <-JOLV_getPreviousItemRevisions"), 0);

    VT_fail_call("ART_list_all_revs", 1, 4712);
    revisions = nullptr;
    EXPECT_EQ(JOLV_getPreviousItemRevisions(c, &count, &revisions), 4712);
    // When the list of revisions itself cannot be read, the count is set back from 2 to 0 and no
    // array is handed out.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(revisions, nullptr);
}

}  // namespace
