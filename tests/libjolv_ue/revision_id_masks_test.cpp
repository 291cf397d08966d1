// Revision ids counted by block masks whose window holds literal characters, and both counting modes at
// the edges of their limits (a counter of 99 positions, a new id of 128 characters).
#include <jolv/jolv_profile.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jolv_revision_ids.hpp"
#include "ue_fixture.hpp"

namespace {

class RevisionIdMasks : public jolvtest::DesignExitTest {
protected:
    // The mode's answer for a Design item whose latest revision has the old id, under the rows.
    static std::pair<int, std::string> count(int (*mode)(tag_t, char**, const char*), const std::string& old_id,
                                             const std::vector<std::string>& rows) {
        VT_reset();
        VT_define_standard_model();
        VT_define_item_type("Design", "Item", "DesignRevision", "Design Master", "Design Revision Master");
        std::vector<const char*> texts;
        for (const std::string& r : rows) texts.push_back(r.c_str());
        JOLV_CreateProfileFromPref("JOLV_NumberGenerator", static_cast<int>(texts.size()), texts.data(),
                                   JOLV_PREF_PROFILE_NAME, false);
        tag_t item = VT_build_item("Design", "D-1", "design", old_id.c_str()).item;
        char* id = nullptr;
        int rc = mode(item, &id, "Design");
        std::string text = id ? id : "(null)";
        HPA_free(id);
        return {rc, text};
    }
};

TEST_F(RevisionIdMasks, LiteralCharactersOfTheWindowReplaceTheOldOnes) {
    const struct {
        const char* mask;
        const char* old_id;
        const char* id;
    } cases[] = {
        {"R%-%", "A1.9", "R2-0"},  // the counter 19 carries across the literal
        {"%X", "5Q", "6X"},
        {"?-%", "Q.8", "Q-9"},
        {"X-%%", "AB05", "X-06"},  // the whole mask inside the window
        {"X%", "AB05", "X6"},      // the literal inside the window, the leading AB outside it
        {"%%-", "A9Z", "B0-"},     // a literal last; the digit carries into the letter
    };
    for (const auto& c : cases) {
        auto answer = count(JOLV_GetNextRevId_BlockMode, c.old_id, {std::string("Design.NewRevIdBlock=") + c.mask});
        EXPECT_EQ(answer.first, 0) << c.mask << " " << c.old_id;
        EXPECT_EQ(answer.second, c.id) << c.mask << " " << c.old_id;
    }
    // The one counting position outside the window (X-? over A01): none to count.
    auto literals = count(JOLV_GetNextRevId_BlockMode, "A01", {"Design.NewRevIdBlock=%X-?"});
    EXPECT_EQ(literals.first, kNoCountingPosition);
    EXPECT_EQ(literals.second, "");
}

TEST_F(RevisionIdMasks, ACounterOf99PositionsCountsAndOneOf100IsRefused) {
    for (size_t positions : {size_t{99}, size_t{100}}) {
        const std::string mask(positions, '%'), old_id(positions, '0');
        auto answer = count(JOLV_GetNextRevId_BlockMode, old_id, {"Design.NewRevIdBlock=" + mask});
        if (positions == 99) {
            EXPECT_EQ(answer.first, 0);
            EXPECT_EQ(answer.second, std::string(98, '0') + "1");
        } else {
            EXPECT_EQ(answer.first, 1);
            EXPECT_EQ(answer.second, "");
        }
    }
}

TEST_F(RevisionIdMasks, AnAlphanumericIdOf128CharactersIsHandedOutAndOneOf129Refused) {
    for (size_t second : {size_t{127}, size_t{128}}) {
        auto answer = count(JOLV_GetNextRevId_AlphaNumMode, "1A",
                            {"Design.NewRevIdSecondComp=" + std::string(second, 'S')});
        if (second == 127) {
            EXPECT_EQ(answer.first, 0);
            EXPECT_EQ(answer.second, "2" + std::string(127, 'S'));
        } else {
            EXPECT_EQ(answer.first, 1);
            EXPECT_EQ(answer.second, "");
        }
    }
}

}  // namespace
