// The default-value sections: the kind passes of one section, the status test and the locks, the
// choice of master form or object, and the conversion of a revision's and its item's sections. What
// was written is read from the stand-in's record of property writes.
#include <jolv/jolv_item.h>

#include <velmora/prv.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "default_sections.hpp"
#include "ue_fixture.hpp"
#include "write_record.hpp"

namespace {

using jolvtest::objects_written_since;
using jolvtest::writes_since;

// Installed as the time source, so the Str_Date row has a fixed result. The month counts from 0:
// {2026, 2, 7} is written as 07.03.2026.
void held_time(date_s* now) { *now = date_s{2026, 2, 7, 8, 9, 10}; }
constexpr date_s kReleased = {2026, 0, 1, 12, 0, 0};

// The item has revision A, which carries the status Released, and revision B, which has none. The
// status cases rest on that difference, and form() is the master form of B.
class DefaultSections : public jolvtest::DesignExitTest {
protected:
    void SetUp() override {
        DesignExitTest::SetUp();
        for (const char* type : {"Design", "DesignRevision", "Design Master", "Design Revision Master"})
            for (const char* p : {"a", "b", "d"}) VT_define_property(type, p, PRV_string, false);
        design = VT_build_item("Design", "D-1", "d", "A,B");
        VT_add_release_status(design.revs[0], "Released", kReleased);
        jolv::item::set_time_source(held_time);
    }
    // The time source is a global setting, so held_time would stay installed for later tests of
    // this process if it were not taken out here.
    void TearDown() override { jolv::item::set_time_source(nullptr); }
    // A section of the profile with its rows (a fresh profile: the cache is off).
    static void section(const char* name, std::vector<const char*> rows) {
        JOLV_CreateProfileFromPref(name, static_cast<int>(rows.size()), rows.data(), JOLV_PREF_PROFILE_NAME, true);
    }
    static std::string shown(tag_t object, const char* prop) {
        // A property without a value gives null. It is turned into an empty string so that it can
        // be compared and printed.
        const char* v = VT_get_prop_string(object, prop);
        return v ? v : "";
    }
    tag_t form() const { return design.rev_masters[1]; }
    VT_item_t design;
};

// Rows are applied by kind and not in the order listed: in the third case Prop is listed last and
// written first. A gap ends the numbering, so Value_3 is not reached without Value_2. Group is
// written both before and after the date. Value_OnEmpty skips a, which Value has already filled
// with early, and fills only b.
TEST_F(DefaultSections, ThePassesApplyTheRowsOfEachKindInOrder) {
    struct Case {
        std::vector<const char*> rows;
        const char* writes;
    } cases[] = {
        {{"Value=a=1", "Value_1=b=2", "Value_3=d=3"}, "a=1 b=2"},
        {{"Group=a", "Str_Date=d="}, "a=eng d=07.03.2026 a=eng"},
        {{"Value=a=early", "Value_OnEmpty=a=late;b=late", "Prop=d=object_name"}, "d=d a=early b=late"},
        {{"Value_OnEmpty_1=b=x", "value=a=lower-case key"}, "a=lower-case key b=x"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // Removes the rows of the case before, which would otherwise still be in section S.
        JOLV_DeletePrefProfile();
        section("S", c.rows);
        // Value_OnEmpty depends on what the form holds, so a and b are emptied for each case. This
        // comes before the counters are reset and the write position is taken, which keeps these
        // calls out of the expectations.
        VT_set_prop_string(form(), "a", "");
        VT_set_prop_string(form(), "b", "");
        VT_reset_call_counts();
        const int from = VT_write_count();
        EXPECT_EQ(JOLV_SetDefaultValues_ByIniSection("S", form(), design.revs[0], NULLTAG), 0);
        EXPECT_EQ(writes_since(from), c.writes) << (c.rows.empty() ? "no rows" : c.rows[0]);
        EXPECT_EQ(VT_call_count("PRV_save"), 1) << "saved also without rows";
        EXPECT_EQ(VT_call_count("PRV_refresh"), 2) << "locked and released";
        EXPECT_EQ(VT_lock_holder(form()), 0);
    }
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

// Revision B has no status and is still tested against the pattern: Released turns it down, while
// the pattern that only excludes Obsolete accepts it.
TEST_F(DefaultSections, TheSourceRevisionsStatusAndTheLocks) {
    struct Case {
        const char* pattern;
        int source;  // revision index
        bool applied;
    } cases[] = {
        {"SrcRevStatusRegex=Released", 1, false},
        {"SrcRevStatusRegex=Released", 0, true},
        {"SrcRevStatusRegex=^(?!Obsolete).*$", 0, true},
        {"SrcRevStatusRegex=^(?!Obsolete).*$", 1, true},
    };
    for (const Case& c : cases) {
        JOLV_DeletePrefProfile();
        section("S", {c.pattern, "Value=a=1"});
        VT_reset_call_counts();
        const int from = VT_write_count();
        EXPECT_EQ(JOLV_SetDefaultValues_ByIniSection("S", form(), design.item, design.revs[c.source]), 0) << c.pattern;
        EXPECT_EQ(writes_since(from), c.applied ? "a=1" : "") << c.pattern << " on " << c.source;
        // A section turned down by the status test takes no lock at all, so there is neither a
        // refresh nor a save.
        EXPECT_EQ(VT_call_count("PRV_refresh"), c.applied ? 2 : 0) << c.pattern;
        EXPECT_EQ(VT_call_count("PRV_save"), c.applied ? 1 : 0) << c.pattern;
        EXPECT_EQ(VT_lock_holder(form()), 0);
    }
}

TEST_F(DefaultSections, ALockTheCallerHoldsStaysAndAFailedPassSavesNothing) {
    section("S", {"Value=a=1;b=2"});
    // The caller locks the form first. The call must save its values but leave this lock in place,
    // and the test releases it itself.
    ASSERT_EQ(PRV_refresh(form(), true), 0);
    EXPECT_EQ(JOLV_SetDefaultValues_ByIniSection("S", form(), design.item, NULLTAG), 0);
    EXPECT_EQ(VT_lock_holder(form()), 1);
    EXPECT_EQ(VT_get_saved_prop_string(form(), "a"), std::string("1"));
    ASSERT_EQ(PRV_refresh(form(), false), 0);
    VT_reset_call_counts();
    // Makes the second value fail: a=1 is set, then b=2 returns 919700, which the call hands back
    // unchanged.
    VT_fail_call("PRV_UIF_set_value", 2, 919700);
    EXPECT_EQ(JOLV_SetDefaultValues_ByIniSection("S", design.rev_masters[0], design.item, NULLTAG), 919700);
    EXPECT_EQ(VT_call_count("PRV_save"), 0);
    EXPECT_EQ(VT_lock_holder(design.rev_masters[0]), 0);
    // Releasing the lock without a save brings back the saved state, so the a=1 already set is
    // gone too.
    EXPECT_EQ(shown(design.rev_masters[0], "a"), "") << "the unsaved change is dropped";
}

// The row for the type decides where the values go: s in either case, or no row, means the item's
// master form, and x means the item itself.
TEST_F(DefaultSections, TheBusinessObjectTypeChoosesMasterFormOrObject) {
    struct Case {
        const char* row;  // null: none
        bool master_form;
    } cases[] = {{"Design=s", true}, {"Design=S", true}, {nullptr, true}, {"Design=x", false}};
    for (const Case& c : cases) {
        JOLV_DeletePrefProfile();
        section("JOLV_SetDefault_Design_NewItem", {"Value=a=v"});
        if (c.row) section("JOLV_BusinessObjectType", {c.row});
        const int from = VT_write_count();
        EXPECT_EQ(_JOLV_SetDefaultValue2("NewItem", design.item, NULLTAG, nullptr, nullptr), 0);
        EXPECT_EQ(objects_written_since(from), std::vector<tag_t>{c.master_form ? design.item_master : design.item})
            << (c.row ? c.row : "no row");
    }
}

TEST_F(DefaultSections, SaveAsTakesTheLastCopiedMasterFormOfTheType) {
    section("JOLV_SetDefault_DesignRevision_SaveAs", {"Value=a=copy"});
    tag_t first = VT_create_workspace_object("Design Revision Master", "m1");
    tag_t folder = VT_create_workspace_object("Folder", "f");
    tag_t second = VT_create_workspace_object("Design Revision Master", "m2");
    // Two forms have the wanted type, with a folder between them. The last match is taken, and the
    // revision's own master form is not written.
    tag_t copiedObjects[] = {first, folder, second};
    tag_t* copied = copiedObjects;
    int count = 3;
    int from = VT_write_count();
    EXPECT_EQ(_JOLV_SetDefaultValue2("SaveAs", design.revs[1], NULLTAG, &copied, &count), 0);
    EXPECT_EQ(objects_written_since(from), std::vector<tag_t>{second});
    EXPECT_TRUE(logged("   Found master form - tag: " + std::to_string(second) + " - type (Design Revision Master) \n"))
        << log();
    // Narrows the list to its middle entry, the folder, so that no form of the type is found.
    count = 1;
    copied = copiedObjects + 1;
    from = VT_write_count();
    EXPECT_EQ(_JOLV_SetDefaultValue2("SaveAs", design.revs[1], NULLTAG, &copied, &count), KDB_invalid_tag)
        << "no copied master form: the locking refresh of no object fails";
    EXPECT_EQ(writes_since(from), "");
}

// The source passed is revision B, without a status, which the item's pattern Released would turn
// down. That a=item is written all the same shows that the item's step is not given the source.
TEST_F(DefaultSections, TheItemsStepComesFirstAndNeverSeesTheSourceRevision) {
    section("JOLV_SetDefault_Design_Revise", {"SrcRevStatusRegex=Released", "Value=a=item"});
    section("JOLV_SetDefault_DesignRevision_Revise", {"Value=a=revision"});
    int from = VT_write_count();
    EXPECT_EQ(_JOLV_SetDefaultValues("Revise", design.revs[1], design.revs[1], nullptr, nullptr), 0);
    EXPECT_EQ(writes_since(from), "a=item a=revision");
    EXPECT_EQ(objects_written_since(from), (std::vector<tag_t>{design.item_master, design.rev_masters[1]}));
    // An item with a second master form: its step fails and the revision's is not applied.
    VT_relate(design.item, VT_create_workspace_object("Design Master", "second"), "ROMB_master_form");
    from = VT_write_count();
    // The revision's section would apply by itself, but the error of the item's step ends the call
    // before it.
    EXPECT_EQ(_JOLV_SetDefaultValues("Revise", design.revs[1], NULLTAG, nullptr, nullptr), 919499);
    EXPECT_EQ(writes_since(from), "");
}

TEST_F(DefaultSections, TheSectionsOfTheRevisionAndItsItemAreConverted) {
    // The cache is switched on so that the sections converted by the first call are still there
    // for the second, which then converts nothing.
    JOLV_SetDisableLocPrefCache(false);
    preference("JOLV_SetDefault_DesignRevision_Revise", {"Value=a=1"});
    preference("JOLV_SetDefault_Design_Revise", {"Value=a=2"});
    EXPECT_EQ(_JOLV_findSetDefaultPreferences(design.revs[1], "Revise"), 0);
    EXPECT_TRUE(logged("Built preference name: <JOLV_SetDefault_DesignRevision_Revise>\n")) << log();
    EXPECT_TRUE(logged("Built preference name: <JOLV_SetDefault_Design_Revise>\n"));
    char value[1025] = "";
    JOLV_GetIniString("JOLV_SetDefault_Design_Revise", "Value", value, "");
    EXPECT_STREQ(value, "a=2");
    EXPECT_EQ(_JOLV_findSetDefaultPreferences(design.revs[1], "Revise"), 0);
    // One line for the revision's section and one for the item's, both from the second call.
    EXPECT_EQ(count_in_log(" still exists. No values converted\n"), 2);
    // The first type query fails, yet the call returns 0 and still builds the item's name. NewItem
    // is used because its name cannot be in the log from the calls above.
    VT_fail_call("KND_ask_object_type", 1, 919701);
    EXPECT_EQ(_JOLV_findSetDefaultPreferences(design.revs[1], "NewItem"), 0) << "a failing call is only logged";
    EXPECT_TRUE(logged("Built preference name: <JOLV_SetDefault_Design_NewItem>\n"));
}

}  // namespace
