// The revision text of a revision's description and the name of a release status.
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class RevisionNames : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_define_standard_model();
    }
};

TEST_F(RevisionNames, DescriptionRevisionFieldAndStatusName) {
    // The list "A,B" yields two revisions in that order, so revs[0] is A and revs[1] is B.
    VT_item_t it = VT_build_item(nullptr, "000123", "Shaft", "A,B");
    ELM_description_t d;
    ASSERT_EQ(ELM_describe(it.revs[1], &d), 0);
    EXPECT_STREQ(d.revision, "B");
    EXPECT_STREQ(d.id_string, "000123/B");
    // The same description is filled again, so the empty revision text expected for an item also
    // proves that the "B" of the call before was overwritten.
    ASSERT_EQ(ELM_describe(it.item, &d), 0);
    EXPECT_STREQ(d.revision, "");
    tag_t status = VT_add_release_status(it.revs[0], "Released", date_s{2026, 0, 1, 0, 0, 0});
    char* name = nullptr;
    ASSERT_EQ(PRV_ask_name(status, &name), 0);
    EXPECT_STREQ(name, "Released");
    HPA_free(name);
    ASSERT_EQ(PRV_ask_name(it.item, &name), 0);
    EXPECT_STREQ(name, "Shaft");
    HPA_free(name);
    // The pointer still holds the address freed just before. The failing call has to set it to
    // null, which leaves nothing to free and lets the block count end at zero.
    EXPECT_NE(PRV_ask_name(NULLTAG, &name), 0);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

}  // namespace
