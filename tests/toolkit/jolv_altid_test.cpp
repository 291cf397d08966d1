/*
 * Checks the creation of an alternate identifier for an item, with or without a second one for the
 * item revision. Setup defines the identifier type and context and builds item 4711 with revision
 * A, which each test passes in. The properties, the saved state and the platform call counts then
 * show how far the creation went.
 */
#include <jolv/jolv_altid.h>

#include "creation_fixture.hpp"

namespace {

class AltId : public jolvtest::CreationTest {
protected:
    void SetUp() override {
        CreationTest::SetUp();
        VT_define_identifier_type("IdentifierX");
        context = VT_create_identifier_context("ERP");
        it = VT_build_item(nullptr, "4711", "shaft", "A");
    }
    tag_t context = 0;
    VT_item_t it{};
};

TEST_F(AltId, IdentifierAndRevisionIdentifierSaved) {
    tag_t id = 0, rev = 0;
    ASSERT_EQ(JOLV_AID_create("E-1", "E-1/A", "erp", "erp id", "IdentifierX", it.item, it.revs[0], context, &id, &rev,
                              true),
              0);
    EXPECT_EQ(type_of(id), "IdentifierX");
    EXPECT_EQ(type_of(rev), "IdentifierXRev");
    // The link runs one way: the revision's identifier refers to the item's identifier, whose own
    // reference stays empty.
    EXPECT_EQ(first_tag(rev, "suppl_context"), id);
    EXPECT_EQ(first_tag(id, "suppl_context"), 0u);
    EXPECT_EQ(first_tag(id, "altid_of"), it.item);
    EXPECT_EQ(first_tag(rev, "altid_of"), it.revs[0]);
    for (tag_t t : {id, rev}) {
        EXPECT_EQ(first_tag(t, "idcontext"), context);
        EXPECT_EQ(text_of(t, "object_name"), "erp");
        EXPECT_EQ(text_of(t, "object_desc"), "erp id");
        EXPECT_TRUE(VT_is_saved(t));
    }
    EXPECT_EQ(text_of(id, "idfr_id"), "E-1");
    EXPECT_EQ(text_of(rev, "idfr_id"), "E-1/A");
}

TEST_F(AltId, WithoutRevisionOnlyTheIdentifierUnsavedWithEmptyTextsUnset) {
    // The 9 is there to show that the revision output is set to 0 even when no revision identifier
    // is wanted.
    tag_t id = 0, rev = 9;
    ASSERT_EQ(JOLV_AID_create("E-2", nullptr, "", nullptr, "IdentifierX", it.item, 0, context, &id, &rev, false), 0);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(rev, 0u);
    EXPECT_FALSE(VT_is_saved(id));
    EXPECT_EQ(text_of(id, "idfr_id"), "E-2");
    EXPECT_EQ(text_of(id, "object_name"), "");
    EXPECT_EQ(VT_call_count("KND_find_type"), 1);
}

TEST_F(AltId, FailingRevisionPartLeavesTheIdentifierUnsetAndUnsaved) {
    tag_t id = 0, rev = 0;
    // The first object created is the item's identifier and the second the revision's, so the
    // failure falls between the two.
    VT_fail_call("KND_create_object", 2, 515999);
    EXPECT_EQ(JOLV_AID_create("E-3", "E-3/A", "n", "d", "IdentifierX", it.item, it.revs[0], context, &id, &rev, true),
              515999);
    // The first identifier exists and its tag is handed out, but it has no texts: these are set
    // only once both objects have been created.
    ASSERT_NE(id, 0u);
    EXPECT_EQ(rev, 0u);
    EXPECT_FALSE(VT_is_saved(id));
    EXPECT_EQ(text_of(id, "idfr_id"), "");
    EXPECT_EQ(VT_call_count("PRV_set_value_string"), 0);
}

}  // namespace
