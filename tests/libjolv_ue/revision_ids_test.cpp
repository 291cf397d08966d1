// Revision ids: the character and id counters, alphanumeric and block mode, and the
// exit UX_new_revision_id through the host.
#include <jolv/jolv_profile.h>
#include <jolv/jolv_ue.h>

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/vlhost.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jolv_revision_ids.hpp"
#include "ue_fixture.hpp"

namespace {

// Checks how the next revision id is found, from counting a single character up to the answer the
// host gets from the exit. The first tests call the counters and the two modes directly, with
// rules written into the profile; the later ones set the preference and ask the exit, whose
// decision tells whether an id was handed out (2) or naming is left to the platform (0). An item
// must have its latest revision, and the status if one matters, before a mode is asked, since
// counting starts from that revision.
class RevisionIds : public jolvtest::DesignExitTest {
protected:
    // The rows as the section of the naming rules (the profile made anew).
    static void rules(std::vector<const char*> rows) {
        JOLV_CreateProfileFromPref("JOLV_NumberGenerator", static_cast<int>(rows.size()), rows.data(),
                                   JOLV_PREF_PROFILE_NAME, false);
    }
    // A Design item whose latest revision has the id (and the status, when given).
    static tag_t design_with_latest(const char* rev_id, const char* status = nullptr) {
        VT_item_t item = VT_build_item("Design", "D-1", "design", rev_id);
        // An empty list of ids leaves no revs[0] to read, so the revision with the empty id is
        // added on its own; block mode is tried on such a revision.
        tag_t latest = *rev_id ? item.revs[0] : VT_add_revision(item.item, "");
        if (status) VT_add_release_status(latest, status, date_s{2026, 0, 1, 0, 0, 0});
        return item.item;
    }
    // The mode's answer: its status and the id it handed out ("(null)" when none).
    static std::pair<int, std::string> count(int (*mode)(tag_t, char**, const char*), tag_t item) {
        char* id = nullptr;
        int rc = mode(item, &id, "Design");
        // A missing id and an empty one are kept apart, because a refused count hands out an empty
        // string and not null.
        std::string text = id ? id : "(null)";
        HPA_free(id);
        return {rc, text};
    }
};

// Counting starts at the last character and carries to the left: in Az9 the 9 becomes 0, z becomes
// a and A becomes B, giving Ba0. A carry out of the first character lengthens the text, with 1
// before digits and A or a before letters, as in 99 to 100 and ZZ to AAA. The hyphen moves to the
// next character code, the full stop. An empty text stays empty and is logged.
TEST_F(RevisionIds, IdsAndCharactersCountUpWithCarry) {
    const std::pair<const char*, const char*> cases[] = {
        {"99", "100"}, {"ZZ", "AAA"}, {"Az9", "Ba0"}, {"a9", "b0"}, {"z", "aa"}, {"A-", "A."}, {"", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.first;
        _JOLV_IncID(text);
        EXPECT_EQ(text, c.second) << c.first;
    }
    EXPECT_TRUE(logged("_JOLV_IncID strlen=0\n"));
    for (char c : {'9', 'Z', 'z'}) {
        char counted = c;
        // True means that the character wrapped and the carry goes on to the left.
        EXPECT_TRUE(_JOLV_IncChar(&counted)) << c;
    }
    char a = 'a';
    EXPECT_FALSE(_JOLV_IncChar(&a));
    EXPECT_EQ(a, 'b');
}

// Without rules the digits are counted and may widen, A9 to A10, while B, having none, comes back
// unchanged with status 0. With char the letter is counted instead, A01 to B01. A rule for the
// latest revision's status beats the general one, and the key ending in an empty status covers a
// revision without any. A second component replaces the old one: 01A with X gives 02X.
TEST_F(RevisionIds, AlphanumericMode) {
    const std::string long_second(200, 'S');
    // The cases keep only a pointer to this text, so the string has to outlive them. 02 followed
    // by 200 letters would be an id of 202 characters, which is refused with status 1 and an empty
    // id.
    const std::string long_rule = "Design.NewRevIdSecondComp=" + long_second;
    struct Case {
        std::vector<const char*> rows;
        const char* old_id;
        const char* status;
        int result;
        const char* id;
    } cases[] = {
        {{}, "01A", nullptr, 0, "02A"},
        {{}, "A01", nullptr, 0, "A02"},
        {{}, "A9", nullptr, 0, "A10"},
        {{}, "B", nullptr, 0, "B"},
        {{"Design.NewRevIdCount=char"}, "A01", nullptr, 0, "B01"},
        {{"Design.NewRevIdCount=num", "Design.NewRevIdCount_OnStatus_Released=char"}, "A01", "Released", 0, "B01"},
        {{"Design.NewRevIdCount_OnStatus_=char"}, "A01", nullptr, 0, "B01"},
        {{"Design.NewRevIdSecondComp=X"}, "01A", nullptr, 0, "02X"},
        {{long_rule.c_str()}, "01A", nullptr, 1, ""},
    };
    for (const Case& c : cases) {
        VT_reset();
        VT_define_standard_model();
        rules(c.rows);
        auto answer = count(JOLV_GetNextRevId_AlphaNumMode, design_with_latest(c.old_id, c.status));
        std::string what = std::string(c.old_id) + (c.rows.empty() ? "" : std::string(" ") + c.rows.back()).substr(0, 60);
        EXPECT_EQ(answer.first, c.result) << what;
        EXPECT_EQ(answer.second, c.id) << what;
    }
}

// The mask is aligned with the end of the old id: %% over AB07 drops AB and gives 08, and X-%%
// over 05 gives 06 without its surplus front. Positions under % are counted and those under ?
// kept, so ?%% takes A09 to A10, but A99 overflows instead of becoming B00. The width does not
// grow either: 9Z would need a third place.
TEST_F(RevisionIds, BlockMode) {
    struct Case {
        const char* mask;  // null: none configured
        const char* old_id;
        int result;
        const char* id;
    } cases[] = {
        {"?%%", "A01", 0, "A02"},   {"?%%", "A09", 0, "A10"}, {"?%%", "A99", kCounterOverflow, ""},
        {"%%", "AB07", 0, "08"},    {"X-%%", "05", 0, "06"},  {"%%", "az", 0, "ba"},
        {"%%", "9Z", kCounterOverflow, ""}, {nullptr, "A01", kNoConfigBlock, ""}, {"AB", "A01", kNoCountingPosition, ""},
        {"?%%", "", kNoCountingPosition, ""},
    };
    for (const Case& c : cases) {
        VT_reset();
        VT_define_standard_model();
        std::string row = std::string("Design.NewRevIdBlock=") + (c.mask ? c.mask : "");
        rules({"Design=1", row.c_str()});
        auto answer = count(JOLV_GetNextRevId_BlockMode, design_with_latest(c.old_id));
        EXPECT_EQ(answer.first, c.result) << row << " " << c.old_id;
        EXPECT_EQ(answer.second, c.id) << row << " " << c.old_id;
    }
    // The log outlives VT_reset, so messages from earlier cases can still be found after the loop.
    EXPECT_TRUE(logged("JOLV_GetNextRevId_BlockMode ueberlauf Zaehler\n"));
    EXPECT_TRUE(logged("JOLV_GetNextRevId_BlockMode:No ConfigBlock found Design.NewRevIdBlock\n"));
    EXPECT_TRUE(logged("JOLV_GetNextRevId_BlockMode:No ZaehlPos Found\n"));
}

using Answer = jolvtest::NamingAnswer;

Answer new_revision_id(tag_t object, tag_t type) { return jolvtest::call_naming_exit("UX_new_revision_id", object, type); }

TEST_F(RevisionIds, TheFirstRevisionOfANewItemGetsTheFirstId) {
    preference("JOLV_NumberGenerator", {"DesignRevision=1"});
    Answer first = new_revision_id(0, type_tag("Design"));
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(first.decision, 2);
    EXPECT_EQ(first.id, "A");
    tag_t item = VT_build_item("Design", "D-1", "d", "A").item;
    Answer later = new_revision_id(item, 0);
    EXPECT_EQ(later.result, 0);
    EXPECT_EQ(later.decision, 0);
    preference("JOLV_NumberGenerator", {"ItemRevision=1"});
    EXPECT_EQ(new_revision_id(0, type_tag("Item")).id, "A");
    EXPECT_TRUE(logged("Got revtype (tag: "));
}

TEST_F(RevisionIds, FirstAndSecondIdsThenThePlatform) {
    preference("JOLV_NumberGenerator", {"DesignRevision=1", "FirstRevID=-", "SecondRevID=A"});
    EXPECT_EQ(new_revision_id(0, type_tag("Design")).id, "-");
    VT_item_t item = VT_build_item("Design", "D-1", "d", "-");
    EXPECT_EQ(new_revision_id(item.item, 0).id, "A");
    VT_add_revision(item.item, "A");
    Answer third = new_revision_id(item.item, 0);
    EXPECT_EQ(third.decision, 0);
    EXPECT_EQ(third.id, "(none)");
    // The row with the item type in front wins over the general one, hence 01 and not the hyphen.
    preference("JOLV_NumberGenerator", {"DesignRevision=1", "FirstRevID=-", "Design.FirstRevID=01"});
    EXPECT_EQ(new_revision_id(0, type_tag("Design")).id, "01");
}

// Block mode 0: the second id goes only to an item whose one revision carries the first id; an item whose
// one revision carries another id is left to the platform (42, no id).
TEST_F(RevisionIds, TheSecondIdFollowsOnlyTheFirst) {
    preference("JOLV_NumberGenerator", {"DesignRevision=1", "FirstRevID=-", "SecondRevID=A"});
    const struct {
        const char* item_id;
        const char* only_revision;
        int result;
        const char* id;
    } cases[] = {{"D-1", "-", 0, "A"}, {"D-2", "B", 42, "(none)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.only_revision);
        tag_t item = VT_build_item("Design", c.item_id, "d", c.only_revision).item;
        bool modifiable = false;
        char* id = nullptr;
        // The direct call shows the 42 itself, which through the host appears only as decision 0.
        EXPECT_EQ(JOLV_new_revision_id(item, 0, &modifiable, &id), c.result);
        EXPECT_EQ(std::string(id ? id : "(none)"), c.id);
        HPA_free(id);
    }
}

TEST_F(RevisionIds, TypesOfTheItemAndTheRevision) {
    preference("JOLV_NumberGenerator", {"Part Revision=1", "DesignRevision=1"});
    EXPECT_EQ(new_revision_id(0, type_tag("Part")).id, "A") << "found by the second name";
    // This must be checked before the exit is asked about Design, whose row is found by the first
    // name and leaves that trace in the log.
    EXPECT_FALSE(logged("Got revtype (tag: ")) << "no trace for the second name";

    VT_define_type("Loose", "Item", "Item");  // an item type without revision type
    Answer loose = new_revision_id(0, type_tag("Loose"));
    EXPECT_EQ(loose.decision, 0);
    EXPECT_TRUE(logged("Invalid RevisionType: Loose Revision\n"));

    EXPECT_EQ(new_revision_id(0, type_tag("DesignRevision")).decision, 0) << "a revision type without item";
    preference("JOLV_NumberGenerator", {"Design=1"});
    EXPECT_EQ(new_revision_id(0, type_tag("Design")).decision, 0) << "a mode row under the item type";
    preference("JOLV_NumberGenerator", {"RevIdModifiable=0"});
    Answer fixed = new_revision_id(0, type_tag("Design"));
    EXPECT_EQ(fixed.decision, 0);
    EXPECT_FALSE(fixed.modifiable);

    preference("JOLV_NumberGenerator", {"DesignRevision=1"});
    tag_t item = VT_build_item("Design", "D-1", "d", "A").item;
    // An error from listing the revisions comes back unchanged as the exit's result.
    VT_fail_call("ART_list_all_revs", 1, 515999);
    EXPECT_EQ(new_revision_id(item, 0).result, 515999);
}

// The new-revision-id exit sets the modifiable flag on every call, handled or not (42): true unless
// RevIdModifiable is 0; whatever the flag held before the call.
TEST_F(RevisionIds, TheIdIsModifiableUnlessTheRowSaysZero) {
    struct Case {
        std::vector<const char*> rows;
        int decision;
        bool modifiable;
    } cases[] = {
        {{"DesignRevision=1"}, 2, true},
        {{"DesignRevision=1", "RevIdModifiable=0"}, 2, false},
        {{"DesignRevision=1", "RevIdModifiable=2"}, 2, true},
        {{}, 0, true},
        {{"RevIdModifiable=0"}, 0, false},
    };
    for (const Case& c : cases) {
        preference("JOLV_NumberGenerator", c.rows);
        const std::string what = c.rows.empty() ? "no rows" : c.rows.back();
        for (bool before : {false, true}) {
            // -1 is neither of the expected decisions, so an exit that left the variable alone
            // would be noticed.
            int decision = -1;
            char* id = nullptr;
            bool flag = before;
            VLH_call_exit("UX_new_revision_id", &decision, static_cast<tag_t>(NULLTAG), type_tag("Design"), &flag, &id);
            HPA_free(id);
            EXPECT_EQ(decision, c.decision) << what;
            EXPECT_EQ(flag, c.modifiable) << what << ", flag " << before << " before";
        }
    }
}

// Block mode 1 needs a mask and 2 does without one; both take A01 to A02 here. Mode 1 without a
// mask fails, yet still hands out an empty id that has to be freed, hence the comparison of live
// blocks before and after.
TEST_F(RevisionIds, CountingThroughTheExit) {
    tag_t item = VT_build_item("Design", "D-1", "d", "A01").item;
    preference("JOLV_NumberGenerator", {"DesignRevision=1", "Design.RevIdBlockMode=1", "Design.NewRevIdBlock=?%%"});
    EXPECT_EQ(new_revision_id(item, 0).id, "A02");
    preference("JOLV_NumberGenerator", {"DesignRevision=1", "RevIdBlockMode=2"});
    EXPECT_EQ(new_revision_id(item, 0).id, "A02");
    preference("JOLV_NumberGenerator", {"DesignRevision=1", "RevIdBlockMode=1"});
    long live = VT_live_hpa_blocks();
    Answer failed = new_revision_id(item, 0);
    EXPECT_EQ(failed.result, kNoConfigBlock);
    EXPECT_EQ(failed.id, "") << "the empty id, freed by the caller";
    EXPECT_EQ(VT_live_hpa_blocks(), live);
}

}  // namespace
