// The keyword sources of the object-path engine: item, revisions, master forms,
// earlier revisions, named references, project members and referencing objects.
#include <jolv_fct_dyn_prop.hpp>

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objpath_fixture.hpp"

namespace {

using namespace jolv::objpath;

// Reads one path step, runs it as a keyword source from a chosen object and compares the objects
// found, their order and the status. The KeywordSources tests start from items, revisions, forms,
// datasets and structure lines; the ProjectObjects tests enter from a project and also check that
// enquiries are deleted after a failure. The TagListHelpers tests call the index, reversal and
// status helpers directly, on lists they make themselves.
const date_s kReleased{2024, 2, 1, 8, 0, 0};

class KeywordSources : public jolvtest::ObjectPathTest {};

// From a revision REV gives that revision under the modifiers listed, so REV:STATUSReleased from
// R3 gives R3 although the status is on R1 and R4. From the item they work on the list R1 to R4:
// LAST2 turns it round and takes R4 and R3. An index outside the list, such as 9, gives no object
// and still status 0.
TEST_F(KeywordSources, RevisionKeywords) {
    VT_add_release_status(revs[0], "Released", kReleased);
    VT_add_release_status(revs[3], "Released", kReleased);
    const tag_t I = item.item, IM = item.item_master;
    const tag_t R1 = revs[0], R2 = revs[1], R3 = revs[2], R4 = revs[3];
    struct Case {
        const char* path;
        tag_t from;
        std::vector<tag_t> expected;
    };
    // PREVIOUS:LATEST from R3 gives R4, the latest of the item and not an earlier revision; with
    // the Released filter it gives R1, although R4 carries that status too.
    const Case cases[] = {
        {"REV", R3, {R3}},
        {"REV:ALL", R3, {R3}},
        {"REV:FIRST", R3, {R3}},
        {"REV:LATEST", R3, {R3}},
        {"REV:INDEX0", R3, {R3}},
        {"REV:STATUSReleased", R3, {R3}},
        {"IRM", R3, {rev_masters[2]}},
        {"ITEM", R3, {I}},
        {"IM", R3, {IM}},
        {"REV", I, {R1, R2, R3, R4}},
        {"REV:FIRST", I, {R1}},
        {"REV:LAST", I, {R4, R3, R2, R1}},
        {"REV:LAST2", I, {R4, R3}},
        {"REV:ALLMAX2", I, {R1, R2}},
        {"REV:INDEX-1", I, {R3}},
        {"REV:INDEX9", I, {}},
        {"REV:DEFAULT", I, {R4}},
        {"REV:LATEST", I, {R4}},
        {"REV:STATUSReleased", I, {R1, R4}},
        {"ITEM:STATUSReleased", I, {I}},
        {"IRM", I, {rev_masters[0], rev_masters[1], rev_masters[2], rev_masters[3]}},
        {"PREVIOUS", R3, {R1, R2}},
        {"PREVIOUS:LAST1", R3, {R2}},
        {"PREVIOUS:FIRST", R3, {R1}},
        {"PREVIOUS:LATEST", R3, {R4}},
        {"PREVIOUS:LATEST:STATUSReleased", R3, {R1}},
        {"PREVIOUS", R1, {}},
        {"REV", rev_masters[1], {R2}},
        {"IM", IM, {IM}},
        {"REV", IM, {R1, R2, R3, R4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " from " + std::to_string(c.from));
        int status = -1;
        EXPECT_EQ(keyword_step(c.path, c.from, &status), c.expected);
        EXPECT_EQ(status, 0);
    }
    EXPECT_GT(count_in_log("we have modifier=3\n"), 0);
}

// R2 holds the dataset, so REV, ITEM and IRM lead to R2, its item and its master form. An object
// that nothing holds gives an empty list for all five keywords, and a structure line leads to its
// revision.
TEST_F(KeywordSources, HoldersOfDatasetsFormsAndLines) {
    tag_t held = VT_create_workspace_object("Text", "held");
    tag_t loose = VT_create_workspace_object("Text", "loose");
    VT_relate(revs[1], held, "ROMB_specification");
    EXPECT_EQ(keyword_step("REV", held), std::vector<tag_t>{revs[1]});
    EXPECT_EQ(keyword_step("ITEM", held), std::vector<tag_t>{item.item});
    EXPECT_EQ(keyword_step("IRM", held), std::vector<tag_t>{rev_masters[1]});
    for (const char* path : {"REV", "ITEM", "IM", "IRM", "PREVIOUS"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(keyword_step(path, loose).empty());
    }
    EXPECT_EQ(keyword_step("REV", rev_masters[1]), std::vector<tag_t>{revs[1]});

    const VT_StructureNode nodes[] = {{1, "TOP", "A", nullptr}, {2, "CHILD", "A", "10"}};
    tag_t made[2] = {};
    VT_build_structure(nodes, 2, false, made);
    tag_t window = NULLTAG;
    tag_t top = VT_open_window(made[0], NULLTAG, &window);
    EXPECT_EQ(keyword_step("REV", top), std::vector<tag_t>{made[0]});
    EXPECT_EQ(keyword_step("REV", VT_child_line(top, 0)), std::vector<tag_t>{made[1]});
}

// A dataset without references is no error: the list is empty and the status 0. The status filter
// looks at the referenced form, and for OBJ at the input itself, so R1 without a status is dropped
// there.
TEST_F(KeywordSources, ObjectAndNamedReference) {
    VT_seed_text_dataset_type();
    tag_t dataset = VT_create_workspace_object("Text", "notes");
    tag_t form = VT_create_workspace_object("Item Master", "ref form");
    VT_add_release_status(form, "Released", kReleased);
    int status = -1;
    EXPECT_TRUE(keyword_step("NAMEDREF:Text", dataset, &status).empty());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(VT_error_count(), 0);
    VT_add_dataset_ref(dataset, "Text", 0, form);
    EXPECT_EQ(keyword_step("NAMEDREF:Text", dataset), std::vector<tag_t>{form});
    EXPECT_EQ(keyword_step("NAMEDREF:STATUSReleased:Text", dataset), std::vector<tag_t>{form});
    EXPECT_TRUE(keyword_step("NAMEDREF:STATUSObsolete:Text", dataset).empty());
    EXPECT_TRUE(keyword_step("NAMEDREF:Text", revs[0]).empty());
    EXPECT_EQ(keyword_step("OBJ", revs[0]), std::vector<tag_t>{revs[0]});
    EXPECT_TRUE(keyword_step("OBJ:STATUSReleased", revs[0]).empty());
}

// The sources listed here are declined without an error: processed turns false and the caller is
// left to do the walk. processed and count start with wrong values, so the function has to set
// them itself.
TEST_F(KeywordSources, NoKeywordSourceIsLeftToTheWalk) {
    for (jolv_dyn_attr_source_e source : {DYN_ATTR_SRC_PRIM2SEC, DYN_ATTR_SRC_SEC2PRIM, DYN_ATTR_SRC_PROP,
                                          DYN_ATTR_SRC_REFBY, DYN_ATTR_SRC_FINAL}) {
        bool processed = true;
        int count = -1;
        tag_t* objects = nullptr;
        EXPECT_EQ(FindSourceObjectsWithKeywords(revs[0], revs[0], "x", nullptr, source, DYN_ATTR_MOD_ALL, 0, 0, 0,
                                                nullptr, &processed, &count, &objects),
                  0);
        EXPECT_FALSE(processed);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(objects, nullptr);
    }
}

class ProjectObjects : public jolvtest::ObjectPathTest {
protected:
    // The base set-up runs first because it makes the revisions marked here. R4 stays out of the
    // project, and R2 is in it as the start object, so the lists below can show both missing for
    // different reasons.
    void SetUp() override {
        ObjectPathTest::SetUp();
        project = VT_create_object("VL_Project", "VL_Project");
        folder = VT_create_workspace_object("Folder", "in project");
        for (tag_t o : {revs[0], revs[1], revs[2], folder}) VT_set_prop_tags(o, "project_list", 1, &project);
        start = revs[1];
    }
    std::vector<tag_t> members(const char* path, int* status = nullptr) {
        return keyword_step(path, project, status, start);
    }
    tag_t project = NULLTAG, folder = NULLTAG, start = NULLTAG;
};

// Without the start object R2 the members are R1, R3 and the folder, in that order. LAST2 gives
// the folder and R3; INDEX-1 gives entry 3 - 1 - 1 = 1, which is R3; with DEFAULT the MAX1 cuts
// nothing off.
TEST_F(ProjectObjects, MembersOfTheProjectButTheStartObject) {
    struct Case {
        const char* path;
        std::vector<tag_t> expected;
    };
    const Case cases[] = {
        {"PROJOBJS.ItemRevision", {revs[0], revs[2]}},
        {"PROJOBJS", {revs[0], revs[2], folder}},
        {"PROJOBJS:MAX1:DEFAULT", {revs[0], revs[2], folder}},
        {"PROJOBJS:MAX2", {revs[0], revs[2]}},
        {"PROJOBJS:LAST2", {folder, revs[2]}},
        {"PROJOBJS:FIRST", {revs[0]}},
        {"PROJOBJS:LATEST", {folder}},
        {"PROJOBJS:INDEX-1", {revs[2]}},
        {"PROJOBJS:INDEX7", {}},
        {"PROJOBJS.NoSuchType", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int status = -1;
        EXPECT_EQ(members(c.path, &status), c.expected);
        EXPECT_EQ(status, 0);
    }
    EXPECT_TRUE(keyword_step("PROJOBJS", revs[0]).empty());
    EXPECT_EQ(VT_live_enquiry_count(), 0);
    EXPECT_GT(count_in_log("query returned 3 results; 1 attributes\n"), 0);
}

// The second call reuses the outputs of the first, which shows that a failure resets count and
// objects. Two deletions for two calls mean that the failing one gave up its enquiry as well.
TEST_F(ProjectObjects, ReferencingObjectsAndTheFailingEnquiry) {
    int count = -1;
    tag_t* objects = nullptr;
    EXPECT_EQ(GetReferencingObjects(item.item, "ItemRevision", "items_tag", &count, &objects), 0);
    EXPECT_EQ(take(count, objects), revs);
    EXPECT_EQ(VT_live_enquiry_count(), 0);

    EXPECT_EQ(GetReferencingObjects(item.item, "Folder", "items_tag", &count, &objects), 7011);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(objects, nullptr);
    EXPECT_EQ(VT_live_enquiry_count(), 0);
    EXPECT_EQ(VT_call_count("KDB_enquiry_delete"), 2);
}

TEST_F(ProjectObjects, FailingLookupStillDeletesTheEnquiry) {
    VT_fail_call("KDB_enquiry_execute", 1, 919001);
    int status = -1;
    EXPECT_TRUE(members("PROJOBJS", &status).empty());
    EXPECT_EQ(status, 919001);
    EXPECT_EQ(VT_live_enquiry_count(), 0);
}

class TagListHelpers : public jolvtest::ObjectPathTest {};

// A negative index counts back from the last entry, 3 - 1 = 2: -1 gives entry 1, which is 12, and
// -2 gives entry 0. With -3 it falls before the list and the result is 0, as for 3 behind the end.
// The log shows the resolved index, so index=1 comes from -1.
TEST_F(TagListHelpers, IndexModifier) {
    const tag_t list[] = {11, 12, 13};
    const struct {
        int index;
        tag_t expected;
    } cases[] = {{0, 11}, {2, 13}, {3, 0}, {-1, 12}, {-2, 11}, {-3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ApplyIndexModifier(c.index, 3, list), c.expected);
    }
    EXPECT_EQ(count_in_log("Using index=1 from 3 objects\n"), 1);
}

// R1 and R3 carry the status. Reversed to R4, R3, R2, R1, the list is filtered down to R3, R1,
// with count lowered to 2.
TEST_F(TagListHelpers, ReverseAndStatusFilterKeepTheOrder) {
    VT_add_release_status(revs[0], "Released", kReleased);
    VT_add_release_status(revs[2], "Released", kReleased);
    int count = 4;
    auto* list = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * 4));
    for (int i = 0; i < 4; ++i) list[i] = revs[static_cast<size_t>(i)];
    ReverseTagArray(count, &list);
    EXPECT_EQ(std::vector<tag_t>(list, list + count), (std::vector<tag_t>{revs[3], revs[2], revs[1], revs[0]}));
    char released[] = "Released";
    char* conditions[] = {released};
    EXPECT_EQ(FilterTagArrayByStatus(&count, &list, 1, conditions, true), 0);
    EXPECT_EQ(take(count, list), (std::vector<tag_t>{revs[2], revs[0]}));
}

}  // namespace
