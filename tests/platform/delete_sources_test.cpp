// What the delete check reads of the stand-in: folder sizes, primaries by relation type, all named
// references of a dataset, where a revision is used, and the item id a revision answers.
#include <velmora/art.h>
#include <velmora/dsk.h>
#include <velmora/fld.h>
#include <velmora/hpa.h>
#include <velmora/lnk.h>
#include <velmora/occ.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Starts each test from the standard model, which supplies the types and relations named in the
// tests.
class DeleteSourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_define_standard_model();
    }
    // Copies the answer and frees the array, so the caller's pointer must not be used again
    // afterwards. Call it once for each result.
    static std::vector<tag_t> take(int count, tag_t* tags) {
        std::vector<tag_t> v(tags, tags + count);
        HPA_free(tags);
        return v;
    }
};

TEST_F(DeleteSourcesTest, FolderSizeCountsLiveEntries) {
    tag_t folder = VT_create_workspace_object("Folder", "F");
    std::vector<tag_t> in = {VT_create_workspace_object("Folder", "a"), VT_create_workspace_object("Folder", "b")};
    VT_set_prop_tags(folder, "contents", 2, in.data());
    // The folder was given two entries and is not told of the deletion, yet the size has to be 1.
    VT_delete_object(in[1]);
    int count = -1;
    ASSERT_EQ(FLD_ask_size(folder, &count), 0);
    EXPECT_EQ(count, 1);
    tag_t text = VT_create_workspace_object("Text", "t");
    EXPECT_NE(FLD_ask_size(text, &count), 0) << "no folder";
}

TEST_F(DeleteSourcesTest, PrimariesOfARelationTypeOrOfAll) {
    VT_item_t a = VT_build_item("Item", "A", "", "A");
    VT_item_t b = VT_build_item("Item", "B", "", "A");
    tag_t ds = VT_create_workspace_object("Text", "d");
    // The dataset is the secondary of both relations, so the question goes from it up to the
    // revisions.
    VT_relate(a.revs[0], ds, "ROMB_specification");
    VT_relate(b.revs[0], ds, "ROMB_reference");
    tag_t spec = NULLTAG;
    ASSERT_EQ(LNK_find_relation_type("ROMB_specification", &spec), 0);
    int count = 0;
    tag_t* primaries = nullptr;
    ASSERT_EQ(LNK_list_primary_objects_only(ds, spec, &count, &primaries), 0);
    EXPECT_EQ(take(count, primaries), std::vector<tag_t>{a.revs[0]});
    // A null type asks for each relation type, and the answer keeps the order in which the
    // relations were made: a, then b.
    ASSERT_EQ(LNK_list_primary_objects_only(ds, NULLTAG, &count, &primaries), 0);
    EXPECT_EQ(take(count, primaries), (std::vector<tag_t>{a.revs[0], b.revs[0]}));
}

TEST_F(DeleteSourcesTest, AllNamedReferencesInOrder) {
    const char* refs[] = {"one", "two"};
    VT_define_dataset_type("Two", nullptr, 0, 2, refs);
    tag_t ds = VT_create_workspace_object("Two", "d");
    tag_t f1 = VT_create_file_object("a", "a", 0), f2 = VT_create_file_object("b", "b", 0);
    // Added in the opposite order to the names of the type, so the result f1, f2 shows that the
    // order of adding counts and not that of the type.
    VT_add_dataset_ref(ds, "two", DSK_PART_OF, f1);
    VT_add_dataset_ref(ds, "one", DSK_PART_OF, f2);
    int count = 0;
    tag_t* objects = nullptr;
    ASSERT_EQ(DSK_ask_dataset_named_refs(ds, &count, &objects), 0);
    EXPECT_EQ(take(count, objects), (std::vector<tag_t>{f1, f2}));
    EXPECT_NE(DSK_ask_dataset_named_refs(VT_create_workspace_object("Folder", "f"), &count, &objects), 0);
}

TEST_F(DeleteSourcesTest, WhereUsedOneLevelUpPreciseOrByItem) {
    // The levels 1, 2 and 3 make a chain: TOP holds MID and MID holds LEAF. Built as precise, each
    // occurrence points at a revision.
    const VT_StructureNode nodes[] = {{1, "TOP", "A", nullptr}, {2, "MID", "A", nullptr}, {3, "LEAF", "A", nullptr}};
    tag_t precise[3] = {};
    VT_build_structure(nodes, 3, true, precise);
    // A second parent holds the item of the leaf instead of its revision. Both kinds have to be
    // found: the leaf revision is used by the MID revision through the precise line and by the
    // TOP2 revision through its item.
    VT_item_t top2 = VT_build_item("Item", "TOP2", "", "A");
    tag_t leaf_item = NULLTAG;
    ASSERT_EQ(PRV_ask_value_tag(precise[2], "items_tag", &leaf_item), 0);
    tag_t bvr = VT_create_bvr(VT_create_bom_view(top2.item, VT_define_view_type("view")), top2.revs[0], false);
    VT_add_occurrence(bvr, leaf_item, nullptr, nullptr);
    tag_t imprecise[1] = {top2.revs[0]};
    struct Case {
        tag_t revision;
        std::vector<tag_t> parents;
    };
    // TOP is missing from the parents of the leaf because it is two levels up; TOP itself has no
    // parent and gives an empty list.
    for (const Case& c : {Case{precise[2], {precise[1], imprecise[0]}}, Case{precise[1], {precise[0]}},
                          Case{precise[0], {}}}) {
        int count = 0;
        tag_t* parents = nullptr;
        ASSERT_EQ(OCC_where_used_all(c.revision, 1, &count, &parents), 0);
        std::vector<tag_t> got = take(count, parents);
        // Both sides are sorted because the order of the parents is not part of what is checked.
        std::sort(got.begin(), got.end());
        std::vector<tag_t> wanted = c.parents;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(got, wanted);
    }
    int count = 0;
    tag_t* parents = nullptr;
    // Refused with a status, so a caller wanting more levels has to ask again for each parent.
    EXPECT_EQ(OCC_where_used_all(precise[2], 2, &count, &parents), 33080) << "depth 1 only";
}

TEST_F(DeleteSourcesTest, ItemNamesIntoTheirBuffer) {
    // The name is longer than the buffer takes: it is cut to ART_name_size characters, and the one
    // extra byte holds the closing null.
    VT_item_t item = VT_build_item("Item", "1", std::string(200, 'n').c_str(), "A");
    char name[ART_name_size + 1] = "";
    ASSERT_EQ(ART_ask_name(item.item, name), 0);
    EXPECT_EQ(std::string(name), std::string(ART_name_size, 'n'));
    EXPECT_NE(ART_ask_name(item.revs[0], name), 0) << "no item";
}

TEST_F(DeleteSourcesTest, ARevisionAnswersItsItemsId) {
    VT_item_t item = VT_build_item("Item", "4711", "", "A");
    char* id = nullptr;
    // The id is set on the item only, but the revision answers it too; the text is the caller's to
    // free.
    ASSERT_EQ(PRV_ask_value_string(item.revs[0], "item_id", &id), 0);
    EXPECT_STREQ(id, "4711");
    HPA_free(id);
}

}  // namespace
