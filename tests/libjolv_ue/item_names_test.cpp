// Item names from a property: the two actions bound to a platform method and run through the host
// in the save message's layout, the rule rows, the lock step.
#include <jolv/jolv_ue_actions.h>

#include <velmora/hks.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/vl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "item_names.hpp"
#include "ue_fixture.hpp"

namespace {

// Binds the two rename actions behind the save method of items, master forms and revisions, then
// saves objects and looks at the names, locks and log that result. A rule row in a preference
// gives the type, the property to copy and the longest name in bytes. The saved object leads to
// its item, which is renamed first, followed by the revisions without a status. The rule table may
// be kept for the whole process, so tests that change rows between saves switch the cache off
// first. Lock holder 0 means nobody, 1 this session and 2 another one.
constexpr date_s kReleased = {2026, 0, 1, 12, 0, 0};

// The item starts as "old" with revisions A (index 0) and B (index 1). A has a status and must
// keep its name, so B is the one that shows whether revisions were renamed.
class ItemNames : public jolvtest::UserExitTest {
protected:
    void SetUp() override {
        UserExitTest::SetUp();
        pump = VT_build_item("Item", "P-1", "old", "A,B");
        VT_add_release_status(pump.revs[0], "Released", kReleased);
        VT_set_prop_string(pump.item, "object_desc", "Pump housing, cast");
        bind("Item", JOLV_UE_ItemProp2ItemName);
        bind("Item Master", JOLV_UE_ItemProp2ItemName);
        bind("ItemRevision", JOLV_UE_IRevProp2ItemName);
    }
    static void bind(const char* type, HKS_function_t action) {
        HKS_method_t save = VT_define_method(type, nullptr, "save");
        // A post action runs after the save itself. A failure here leaves only bind, not the
        // set-up that called it.
        ASSERT_EQ(HKS_add_action(save, HKS_post_action, action, nullptr), 0);
    }
    // The save message on the object: its tag, then the one-byte logical "is new".
    static int save(const char* type, tag_t object) { return VLH_call_method(type, nullptr, "save", object, object, false); }
    static std::string name_of(tag_t object) {
        const char* name = VT_get_prop_string(object, "object_name");
        // A std::string must not be built from a null pointer, so a missing name becomes a visible
        // text.
        return name ? name : "(none)";
    }
    // Called after successful and failed saves alike: a lock the action took has to be given back
    // on both paths.
    void expect_nothing_locked() const {
        EXPECT_EQ(VT_lock_holder(pump.item), 0);
        for (int i = 0; i < pump.rev_count; ++i) EXPECT_EQ(VT_lock_holder(pump.revs[i]), 0) << "revision " << i;
    }
    VT_item_t pump;
};

TEST_F(ItemNames, TheItemAndItsRevisionsWithoutStatusTakeTheCutProperty) {
    preference("JOLV_ItemProp2ItemName", {"Item;object_desc;10"});
    // Read before the save, so the check below holds whatever name the item builder gave revision
    // A.
    const std::string revision_a = name_of(pump.revs[0]);
    EXPECT_EQ(save("Item", pump.item), 0);
    EXPECT_EQ(name_of(pump.item), "Pump housi");
    // The saved value is checked beside the one in memory: a rename that was set but not saved
    // would pass the first check only.
    EXPECT_EQ(VT_get_saved_prop_string(pump.item, "object_name"), std::string("Pump housi"));
    EXPECT_EQ(name_of(pump.revs[1]), "Pump housi");
    EXPECT_EQ(VT_get_saved_prop_string(pump.revs[1], "object_name"), std::string("Pump housi"));
    EXPECT_EQ(name_of(pump.revs[0]), revision_a) << "released";
    EXPECT_TRUE(logged("Item Revision has status => no Action\n")) << log();
    EXPECT_TRUE(logged("PBO case ...\n"));
    expect_nothing_locked();
}

// Tab, line feed and carriage return each become "_". A missing length means 128, and 200 is
// lowered to 128. A row with a fourth field loses its length as well, so "5;extra" leaves "Pump
// housing" whole. Length 0 or an empty property renames nothing.
TEST_F(ItemNames, ValuesAreCutAndCleaned) {
    struct Case {
        const char* rule;
        std::string description;
        std::string name;  // "(unchanged)": the item keeps its name
    } cases[] = {
        {"Item;object_desc;20", "a\tb\nc\rd", "a_b_c_d"},
        {"Item;object_desc", std::string(200, 'x'), std::string(128, 'x')},
        {"Item;object_desc;0", "Pump", "(unchanged)"},
        {"Item;object_desc;200", std::string(150, 'y'), std::string(128, 'y')},
        {"Item;object_desc;5;extra", "Pump housing", "Pump housing"},
        {"Item;object_desc;10", "", "(unchanged)"},
    };
    // With the cache on, the first case's rule would serve all the later ones.
    JOLV_SetDisableLocPrefCache(true);
    for (const Case& c : cases) {
        // Back to "old" each time, so that "(unchanged)" can be told from a name left by the case
        // before.
        VT_set_prop_string(pump.item, "object_name", "old");
        VT_set_prop_string(pump.item, "object_desc", c.description.c_str());
        preference("JOLV_ItemProp2ItemName", {c.rule});
        EXPECT_EQ(save("Item", pump.item), 0) << c.rule;
        EXPECT_EQ(name_of(pump.item), c.name == "(unchanged)" ? "old" : c.name) << c.rule;
    }
    EXPECT_TRUE(logged("NameAttribute  object_desc is empty....\n")) << log();
    EXPECT_TRUE(logged("Name length 200 of rule <Item;object_desc;200> is outside 0..128; 128 is used\n")) << log();
    expect_nothing_locked();
}

// A cut ends before the character that would not fit: the item and its revision without status never get
// a name that ends in part of a character.
TEST_F(ItemNames, MultiByteValuesAreCutBeforeTheCharacterThatDoesNotFit) {
    // The lengths are chosen around the limit of 128 bytes: after 127 letters a two-byte character
    // would end at 129, so none is taken. After 61 bytes, 16 four-byte characters end at 125.
    const std::string a127(127, 'a'), x61 = "x" + std::string(60, 'y');
    auto faces = [](size_t n) {
        std::string out;
        while (n--) out += "😀";
        return out;
    };
    // The length counts bytes, not characters. With 3, "ä" takes two and "ö" would end at 4, so
    // one character remains. With 10, "Größe " takes eight bytes and the next character three, so
    // the cut falls after the blank, which is kept.
    struct Case {
        const char* rule;
        std::string description;
        std::string name;
    } cases[] = {
        {"Item;object_desc;3", "äöüß", "ä"},
        {"Item;object_desc;4", "äöüß", "äö"},
        {"Item;object_desc;10", "Größe 図面", "Größe "},
        {"Item;object_desc", a127 + "äö", a127},
        {"Item;object_desc", x61 + faces(18), x61 + faces(16)},  // the 17th would end at byte 129
    };
    JOLV_SetDisableLocPrefCache(true);
    for (const Case& c : cases) {
        VT_set_prop_string(pump.item, "object_name", "old");
        VT_set_prop_string(pump.item, "object_desc", c.description.c_str());
        preference("JOLV_ItemProp2ItemName", {c.rule});
        EXPECT_EQ(save("Item", pump.item), 0) << c.rule;
        EXPECT_EQ(name_of(pump.item), c.name) << c.rule << " " << c.description;
        EXPECT_EQ(name_of(pump.revs[1]), c.name) << c.rule << " " << c.description;
    }
    expect_nothing_locked();
}

// A length that is no number, such as "12abc", gives status -1 and ends the reading: its own row
// stays with length 128, and the Part row after it is missing. A row without a property is passed
// over with status 0. Negative lengths become 0, and blanks around a number do no harm.
TEST_F(ItemNames, RuleRowsAreReadUpToALengthThatIsNoNumber) {
    struct Case {
        std::vector<const char*> rows;
        int status;
        std::vector<int> lengths;
        std::vector<std::string> types;
    } cases[] = {
        {{"Item;object_desc;12abc", "Part;object_name;3"}, -1, {128}, {"Item"}},
        {{"Item;object_desc;-3", "Part; object_name; 7 "}, 0, {0, 7}, {"Item", "Part"}},
        {{"Item", "Part;object_name;5;x"}, 0, {128}, {"Part"}},
        {{}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        preference("JOLV_ItemProp2ItemName", c.rows);
        char** types = nullptr;
        char** attributes = nullptr;
        int* lengths = nullptr;
        int rows = 0;
        EXPECT_EQ(GetItemNamePrefs("JOLV_ItemProp2ItemName", &types, &attributes, &lengths, &rows), c.status);
        // Must stop the test on a mismatch, since the row count also bounds the indexing into the
        // expected values below.
        ASSERT_EQ(rows, static_cast<int>(c.lengths.size()));
        for (int i = 0; i < rows; ++i) {
            EXPECT_EQ(lengths[i], c.lengths[i]);
            EXPECT_EQ(types[i], c.types[i]);
        }
        // Only the second case yields two rows, and its property is written with a blank before
        // it.
        if (rows == 2) {
            EXPECT_STREQ(attributes[1], "object_name") << "leading blanks dropped";
        }
        // The caller owns all three arrays: the two string lists go back through VL_free_strings,
        // the plain lengths through HPA_free. The live block count at the end shows that nothing
        // else was left.
        VL_free_strings(types);
        VL_free_strings(attributes);
        HPA_free(lengths);
    }
    EXPECT_TRUE(logged("Name length -3 of rule <Item;object_desc;-3> is outside 0..128; 0 is used\n")) << log();
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

// The rule is looked up under the form's type and the text is read from the form: "Form text" cut
// to 4 gives "Form", although the item has a description of its own.
TEST_F(ItemNames, AMasterFormRenamesTheItemThatHoldsIt) {
    preference("JOLV_ItemProp2ItemName", {"Item Master;object_desc;4"});
    VT_set_prop_string(pump.item_master, "object_desc", "Form text");
    EXPECT_EQ(save("Item Master", pump.item_master), 0);
    EXPECT_TRUE(logged("Master Form case ...\n"));
    EXPECT_EQ(name_of(pump.item), "Form");
    EXPECT_EQ(name_of(pump.revs[1]), "Form");
    expect_nothing_locked();
}

// This action reads its own preference, JOLV_RevProp2ItemName. The text comes from revision B,
// "Bracket B" cut to 6, and goes to the item and to B; the released A stays as it was.
TEST_F(ItemNames, TheRevisionActionRenamesTheRevisionsItem) {
    preference("JOLV_RevProp2ItemName", {"ItemRevision;object_desc;6"});
    VT_set_prop_string(pump.revs[1], "object_desc", "Bracket B");
    EXPECT_EQ(save("ItemRevision", pump.revs[1]), 0);
    EXPECT_EQ(name_of(pump.item), "Bracke");
    EXPECT_EQ(name_of(pump.revs[1]), "Bracke");
    EXPECT_NE(name_of(pump.revs[0]), "Bracke");
    expect_nothing_locked();
}

TEST_F(ItemNames, AnItemLockedInThisSessionIsNeitherRefreshedNorReleased) {
    preference("JOLV_ItemProp2ItemName", {"Item;object_desc;10"});
    // With B released too, no revision needs a lock, so the refresh count below speaks for the
    // item alone.
    VT_add_release_status(pump.revs[1], "Released", kReleased);
    ASSERT_EQ(PRV_refresh(pump.item, true), 0);
    // Set again after the locking refresh, so the rule's text does not depend on what that refresh
    // kept.
    VT_set_prop_string(pump.item, "object_desc", "Pump housing, cast");
    // Drops the test's own refresh from the count.
    VT_reset_call_counts();
    EXPECT_EQ(save("Item", pump.item), 0);
    EXPECT_EQ(VT_call_count("PRV_refresh"), 0);
    // The lock was there before the save, so it still belongs to this session afterwards.
    EXPECT_EQ(VT_lock_holder(pump.item), 1);
    EXPECT_EQ(VT_get_saved_prop_string(pump.item, "object_name"), std::string("Pump housi"));
}

// The item already carries the cut text, and the action stops there: revision B keeps "other"
// although it has no status and differs.
TEST_F(ItemNames, AnUnchangedItemNameLeavesTheRevisionsAlone) {
    preference("JOLV_ItemProp2ItemName", {"Item;object_desc;10"});
    VT_set_prop_string(pump.item, "object_name", "Pump housi");
    VT_set_prop_string(pump.revs[1], "object_name", "other");
    EXPECT_EQ(save("Item", pump.item), 0);
    EXPECT_TRUE(logged("nothing to change....\n"));
    EXPECT_EQ(name_of(pump.revs[1]), "other");
    EXPECT_FALSE(logged("Setting Itemname"));
}

TEST_F(ItemNames, AFailedRenameReturnsItsStatusAndLeavesNothingLocked) {
    preference("JOLV_ItemProp2ItemName", {"Item;object_desc;10"});
    struct Case {
        const char* call;
        long nth;
        // The item is saved first, which makes the second PRV_save the one for revision B.
        const char* why;
    } cases[] = {
        {"ART_set_name", 1, "the item's rename"},
        {"PRV_save", 2, "the save of revision B"},
        {"ART_set_rev_name", 1, "the rename of revision B"},
    };
    for (const Case& c : cases) {
        // A case that fails at the revision may have renamed the item already; without the reset
        // the next save would find nothing to change and never reach its failing call.
        VT_set_prop_string(pump.item, "object_name", "old");
        VT_fail_call(c.call, c.nth, 919777);
        EXPECT_EQ(save("Item", pump.item), 919777) << c.why;
        expect_nothing_locked();
        VT_clear_failures();
    }
}

// An unreadable lock ends the step with 0 and no refresh. An unreadable state does not stop it:
// the item is refreshed and locked all the same.
TEST_F(ItemNames, TheLockStepPassesOverUnreadableStatesAndLocks) {
    struct Case {
        const char* call;
        int status;
        int result;
        long refreshes;
        bool locked;
    } cases[] = {
        {"KDB_ask_instance_lock", 515115, 0, 0, false},
        {"KDB_ask_instance_state", 515111, 0, 1, true},
        {"KDB_ask_instance_state", 919001, 0, 1, true},
    };
    for (const Case& c : cases) {
        // Gives back the lock a case before may have taken, so each case starts unlocked.
        PRV_refresh(pump.item, false);
        VT_reset_call_counts();
        VT_fail_call(c.call, 1, c.status);
        // Starts as the opposite of the expected value, so the check fails if the step leaves the
        // flag unset.
        bool locked = !c.locked;
        EXPECT_EQ(RefreshIfNeeded(pump.item, KDB_modify_lock, &locked), c.result) << c.status;
        EXPECT_EQ(VT_call_count("PRV_refresh"), c.refreshes) << c.status;
        EXPECT_EQ(locked, c.locked) << c.status;
        EXPECT_EQ(VT_lock_holder(pump.item), c.locked ? 1 : 0);
        int left = 0;
        // Counts how often the case's status still stands on the error stack: 515115 and 515111
        // are taken off, 919001 stays once.
        for (int i = 0; i < VT_error_count(); ++i) left += VT_error_code(i) == c.status;
        EXPECT_EQ(left, c.status == 919001 ? 1 : 0) << "only the codes the step knows are removed";
        VT_clear_failures();
    }
    bool locked = false;
    // The last case left the item locked by this session. The flag tells whether this call took
    // the lock, so it stays false and a caller will not release a lock it did not take.
    EXPECT_EQ(RefreshIfNeeded(pump.item, KDB_modify_lock, &locked), 0);
    EXPECT_FALSE(locked) << "already in the wanted state";
}

// The status of the failed refresh becomes the answer of the save; the name is not touched and the
// other session keeps its lock.
TEST_F(ItemNames, AnItemLockedByAnotherSessionGivesTheRefreshsStatus) {
    preference("JOLV_ItemProp2ItemName", {"Item;object_desc;10"});
    VT_lock_by_other_session(pump.item, "bob", "node2");
    EXPECT_EQ(save("Item", pump.item), KDB_locked_by_other);
    EXPECT_EQ(name_of(pump.item), "old");
    EXPECT_EQ(VT_lock_holder(pump.item), 2);
}

// Each case runs in a process of its own: the rule table is the process's.
TEST_F(ItemNames, RulesAreReadOnceWithTheCacheOn) {
    preference("JOLV_ItemProp2ItemName", {"Item;object_desc;4"});
    EXPECT_EQ(save("Item", pump.item), 0);
    preference("JOLV_ItemProp2ItemName", {"Item;object_desc;6"});
    // Needed to show that the second save renames at all: it brings back "Pump" by the first rule,
    // where the new rows would give "Pump h".
    VT_set_prop_string(pump.item, "object_name", "old");
    EXPECT_EQ(save("Item", pump.item), 0);
    EXPECT_EQ(name_of(pump.item), "Pump") << "the first rows are kept";
}

TEST_F(ItemNames, RulesAreReadAtEveryCallWithTheCacheOff) {
    // Must come before the first save, which would otherwise fill the kept table.
    JOLV_SetDisableLocPrefCache(true);
    preference("JOLV_ItemProp2ItemName", {"Item;object_desc;4"});
    EXPECT_EQ(save("Item", pump.item), 0);
    preference("JOLV_ItemProp2ItemName", {"Item;object_desc;6"});
    EXPECT_EQ(save("Item", pump.item), 0);
    EXPECT_EQ(name_of(pump.item), "Pump h");
    EXPECT_EQ(VT_live_hpa_blocks(), 0) << "the table is freed after each call";
}

TEST_F(ItemNames, AFailingRuleReadIsNotRepeatedWhileTheTableIsKept) {
    preference("JOLV_ItemProp2ItemName", {"Item;object_desc;4"});
    // Only the first read fails. A second read would succeed and rename the item, so "old" at the
    // end shows that the empty table was kept.
    VT_fail_call("CFG_ask_char_values", 1, 919002);
    EXPECT_EQ(save("Item", pump.item), 0) << "the read is only logged";
    VT_reset_call_counts();
    EXPECT_EQ(save("Item", pump.item), 0);
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 0);
    EXPECT_EQ(name_of(pump.item), "old");
}

}  // namespace
