// The revisions of a renamed item with their BOM view revisions and datasets: which ids a view revision's
// name follows, a view revision that may not be changed, and a released revision passed over whole while
// the working one beside it is renamed with everything it holds.
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <jolv/jolv_rename.h>

#include "rename_fixture.hpp"

namespace {

using jolvtest::RenameTest;

// ABC-100 with revision A (later released) and working revision B; each holds a dataset and a BOM view
// revision whose names carry the item id and the revision id.
class RenameViewRevisions : public RenameTest {
protected:
    void SetUp() override {
        RenameTest::SetUp();
        abc = item("A,B");
        tag_t view = writable(VT_create_bom_view(abc.item, VT_define_view_type("view")));
        VT_set_prop_string(view, "object_name", "ABC-100-view");
        const char* revIds[] = {"A", "B"};
        for (int i = 0; i < 2; ++i) {
            std::string suffix = std::string("ABC-100/") + revIds[i];
            bvr[i] = writable(VT_create_bvr(view, abc.revs[i], false));
            VT_set_prop_string(bvr[i], "object_name", (suffix + "-view").c_str());
            dataset[i] = object("Text", (suffix + " drawing").c_str());
            VT_relate(abc.revs[i], dataset[i], "ROMB_specification");
        }
        live_ = VT_live_hpa_blocks();
    }
    void release_a() {
        VT_add_release_status(abc.revs[0], "Released", date_s{2020, 1, 2, 3, 4, 5});
        VT_set_modifiable(abc.revs[0], false);  // the stand-in's modifiable test does not look at statuses
    }
    std::string rev_id(int i) const { return VT_get_saved_prop_string(abc.revs[i], "item_revision_id"); }
    VT_item_t abc{};
    tag_t bvr[2] = {}, dataset[2] = {};
};

TEST_F(RenameViewRevisions, AWholeItemReplacesTheItemIdAndANewRevisionIdBothIds) {
    settings({});
    ASSERT_EQ(CJOLV_ReName::RenameItem(abc.item, "XYZ-200", "", ""), 0) << log();
    EXPECT_EQ(name_of(bvr[0]), "XYZ-200/A-view");
    EXPECT_EQ(name_of(bvr[1]), "XYZ-200/B-view");
    EXPECT_EQ(VT_lock_holder(bvr[1]), 0);

    // B chosen with the new revision id C: B's view revision follows both ids, A's keeps its own revision id.
    ASSERT_EQ(CJOLV_ReName::RenameItemExtended(abc.item, abc.revs[1], "QRS-300", "C", "", "", 7), 0) << log();
    EXPECT_EQ(rev_id(1), "C");
    EXPECT_EQ(rev_id(0), "A");
    EXPECT_EQ(name_of(bvr[1]), "QRS-300/C-view");
    EXPECT_EQ(name_of(bvr[0]), "QRS-300/A-view");
}

TEST_F(RenameViewRevisions, AViewRevisionThatMayNotBeChangedStopsTheTestPass) {
    settings({});
    for (bool checked_out : {true, false}) {
        SCOPED_TRACE(checked_out ? "checked out" : "not modifiable");
        if (checked_out) VT_set_checked_out(bvr[1], true);
        else VT_set_modifiable(bvr[1], false);
        EXPECT_EQ(CJOLV_ReName::RenameItem(abc.item, "XYZ-200", "", ""), jolv::rn::kNotModifiable);
        ASSERT_GE(VT_error_count(), 1);
        EXPECT_EQ(VT_error_code(VT_error_count() - 1), jolv::rn::kNotModifiable);
        EXPECT_EQ(VT_get_saved_prop_string(abc.item, "item_id"), std::string("ABC-100"));
        EXPECT_EQ(name_of(abc.revs[0]), "Bracket");
        EXPECT_EQ(name_of(bvr[0]), "ABC-100/A-view") << "nothing before it in the perform pass either";
        EXPECT_EQ(name_of(dataset[1]), "ABC-100/B drawing");
        VT_set_checked_out(bvr[1], false);
        VT_set_modifiable(bvr[1], true);
    }
}

// A released under Released, B working, renamed as a whole.
TEST_F(RenameViewRevisions, AReleasedRevisionIsPassedOverWholeAndTheWorkingOneRenamed) {
    release_a();
    settings({});
    EXPECT_EQ(CJOLV_ReName::RenameItem(abc.item, "XYZ-200", "", ""), jolv::rn::kStatusNotAllowed);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(name_of(abc.revs[i]), "Bracket") << i;
        EXPECT_EQ(name_of(bvr[i]), std::string("ABC-100/") + (i ? "B" : "A") + "-view") << "refused: " << i;
        EXPECT_EQ(name_of(dataset[i]), std::string("ABC-100/") + (i ? "B" : "A") + " drawing") << "refused: " << i;
    }

    settings({"RenameOnRevisionStatus=Released"});
    ASSERT_EQ(CJOLV_ReName::RenameItem(abc.item, "XYZ-200", "", ""), 0) << log();
    EXPECT_GT(count_in_log("Revision readonly, but is released with latest Status Released so continue with next\n"), 0);
    EXPECT_EQ(VT_get_saved_prop_string(abc.item, "item_id"), std::string("XYZ-200"));
    EXPECT_EQ(name_of(abc.revs[0]), "Bracket") << "A passed over";
    EXPECT_EQ(name_of(bvr[0]), "ABC-100/A-view") << "with its view revision";
    EXPECT_EQ(name_of(dataset[0]), "ABC-100/A drawing") << "and its dataset";
    EXPECT_EQ(name_of(abc.revs[1]), "XYZ-200");
    EXPECT_EQ(name_of(bvr[1]), "XYZ-200/B-view");
    EXPECT_EQ(name_of(dataset[1]), "XYZ-200/B drawing");
    EXPECT_EQ(VT_lock_holder(abc.revs[1]), 0);
}

// With a chosen revision the pre-check asks the last revision of the item, not the one after the refused one.
TEST_F(RenameTest, ThePreCheckAsksTheLastOfThreeRevisions) {
    const struct {
        const char* released;  // the revisions under Released, by index
        int chosen;
        int result;
    } cases[] = {{"AB", 2, 0}, {"AC", 1, jolv::rn::kStatusNotAllowed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("released ") + c.released);
        VT_item_t three = item("A,B,C", (std::string("T-") + c.released).c_str());
        for (const char* r = c.released; *r; ++r) {
            VT_add_release_status(three.revs[*r - 'A'], "Released", date_s{2020, 1, 2, 3, 4, 5});
            VT_set_modifiable(three.revs[*r - 'A'], false);
        }
        settings({});
        const std::string newId = std::string("N-") + c.released;
        EXPECT_EQ(CJOLV_ReName::RenameItemExtended(three.item, three.revs[c.chosen], newId.c_str(), "D", "", "", 7),
                  c.result)
            << log();
        for (int i = 0; i < 3; ++i) {
            const bool renamed = c.result == 0 && i == c.chosen;
            EXPECT_EQ(name_of(three.revs[i]), renamed ? newId : "Bracket") << i;
            EXPECT_EQ(VT_get_saved_prop_string(three.revs[i], "item_revision_id"),
                      std::string(renamed ? "D" : std::string(1, static_cast<char>('A' + i))))
                << i;
        }
    }
}

// Which release statuses pass a revision over: a name found anywhere in the setting's list (also the last
// of several, also as part of a longer name), the typed key first, the plain key when the typed one is empty.
TEST_F(RenameTest, TheStatusesThatPassARevisionOver) {
    const struct {
        std::vector<const char*> rows;
        const char* status;
        bool passed_over;
    } cases[] = {
        {{"RenameOnRevisionStatus=Frozen;Released"}, "Released", true},
        {{"RenameOnRevisionStatus=Released"}, "Rel", true},
        {{"RenameOnRevisionStatus=Rel"}, "Released", false},
        {{"RenameOnRevisionStatus.Item=Released", "RenameOnRevisionStatus=Other"}, "Released", true},
        {{"RenameOnRevisionStatus.Item=Other", "RenameOnRevisionStatus=Released"}, "Released", false},
        {{"RenameOnRevisionStatus.Item=", "RenameOnRevisionStatus=Released"}, "Released", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rows.front()) + " over " + c.status);
        const std::string id = "S-" + std::to_string(++n);
        VT_item_t two = item("A,B", id.c_str());
        VT_add_release_status(two.revs[0], c.status, date_s{2020, 1, 2, 3, 4, 5});
        VT_set_modifiable(two.revs[0], false);
        settings(c.rows);
        const std::string newId = "N-" + std::to_string(n);
        EXPECT_EQ(CJOLV_ReName::RenameItem(two.item, newId.c_str(), "", ""),
                  c.passed_over ? 0 : jolv::rn::kStatusNotAllowed);
        EXPECT_EQ(name_of(two.revs[0]), "Bracket");
        EXPECT_EQ(name_of(two.revs[1]), c.passed_over ? newId : "Bracket");
    }
}

}  // namespace
