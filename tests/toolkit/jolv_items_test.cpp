/*
 * Creates items and revisions through the JOLV_ART_create functions and reads types, texts and
 * saved state back from the platform. The revision type is not passed in: it is derived from the
 * type name of the revision master form, which decides whether the creation can go on. The _ext
 * functions also take name and value pairs, whose prefix picks the object, and hand out the master
 * forms. Revision and forms are handed out by the item functions only when saving was asked for
 * and has got that far.
 */
#include <jolv/jolv_forms.h>
#include <jolv/jolv_items.h>

#include <velmora/art.h>
#include <velmora/testing_site.hpp>

#include "creation_fixture.hpp"
#include "test_env.hpp"

namespace {

class ItemCreation : public jolvtest::CreationTest {
protected:
    void SetUp() override {
        CreationTest::SetUp();
        // Gear writes its type names without spaces, unlike Part, so the derivation has to cope
        // with "GearRevisionMaster" as well as "Part Revision Master".
        VT_define_item_type("Gear", "Item", "GearRevision", "GearMaster", "GearRevisionMaster");
        // The revision master form type holds no "Master": its whole name, a form type, is no revision type.
        VT_define_item_type("Odd", "Item", "Odd Revision", "Odd Master", "Odd Rev Form");
    }
    tag_t latest_rev(tag_t item) {
        tag_t rev = 0;
        EXPECT_EQ(ART_ask_latest_rev(item, &rev), 0);
        return rev;
    }
    // Finds the form by its relation, independently of the outputs of the create functions, so it
    // can confirm them. More than one form would fail here.
    tag_t master_form(tag_t object) {
        tag_t form = 0;
        EXPECT_EQ(JOLV_GetMasterForm(object, &form), 0);
        return form;
    }
};

TEST_F(ItemCreation, SavedItemHandsOutRevisionAndBothMasterForms) {
    tag_t item = 0, rev = 0, itemForm = 0, revForm = 0;
    ASSERT_EQ(JOLV_ART_create_item_ext("4711", "shaft", "", "A", 0, nullptr, nullptr, &item, &rev, &itemForm,
                                       &revForm, true),
              0);
    EXPECT_EQ(type_of(item), "Item");
    EXPECT_EQ(type_of(rev), "ItemRevision");
    EXPECT_EQ(type_of(itemForm), "Item Master");
    EXPECT_EQ(type_of(revForm), "ItemRevision Master");
    EXPECT_EQ(text_of(item, "item_id"), "4711");
    EXPECT_EQ(text_of(item, "object_name"), "shaft");
    EXPECT_EQ(text_of(rev, "object_name"), "shaft");
    EXPECT_EQ(text_of(rev, "item_revision_id"), "A");
    // The handed out tags are compared with what the platform itself finds from the item, so a
    // second, stray revision or form would not pass.
    EXPECT_EQ(rev, latest_rev(item));
    EXPECT_EQ(itemForm, master_form(item));
    EXPECT_EQ(revForm, master_form(rev));
    for (tag_t t : {item, rev, itemForm, revForm}) EXPECT_TRUE(VT_is_saved(t));
    EXPECT_TRUE(logged("szItemRevType=ItemRevision\n"));
}

TEST_F(ItemCreation, RevisionTypeIsDerivedFromTheRevisionMasterFormType) {
    const struct {
        const char* item_type;
        const char* rev_type;
    } cases[] = {{"Part", "Part Revision"}, {"Gear", "GearRevision"}, {nullptr, "ItemRevision"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rev_type);
        tag_t item = 0, rev = 0;
        ASSERT_EQ(JOLV_ART_create_item("1", "n", c.item_type, "A", &item, &rev, true), 0);
        EXPECT_EQ(type_of(rev), c.rev_type);
        EXPECT_TRUE(logged(std::string("szItemRevType=") + c.rev_type + "\n"));
    }
}

// The item types of a site file, a type and a subtype of it: each item comes with its own revision type
// and both master forms, the revision type being derived from the revision master form's type.
TEST_F(ItemCreation, ItemTypesOfASiteFileCreateTheirRevisionsAndBothMasterForms) {
    jolvtest::TempDir dir;
    // Gadget is declared as a subtype of Widget, yet its revision must be a GadgetRevision and not
    // the WidgetRevision of its parent.
    jolvtest::write_file(dir.file("site.cfg"), "itemtype Widget\nitemtype Gadget Widget\n");
    VT_site site;
    ASSERT_TRUE(VT_seed_site(dir.file("site.cfg").c_str(), &site));
    for (const std::string type : {"Widget", "Gadget"}) {
        SCOPED_TRACE(type);
        tag_t item = 0, rev = 0, itemForm = 0, revForm = 0;
        ASSERT_EQ(JOLV_ART_create_item_ext(("id-" + type).c_str(), "n", type.c_str(), "A", 0, nullptr, nullptr,
                                           &item, &rev, &itemForm, &revForm, true),
                  0);
        EXPECT_EQ(type_of(item), type);
        EXPECT_EQ(type_of(rev), type + "Revision");
        EXPECT_EQ(type_of(itemForm), type + " Master");
        EXPECT_EQ(type_of(revForm), type + "Revision Master");
        EXPECT_EQ(itemForm, master_form(item));
        EXPECT_EQ(revForm, master_form(rev));
        for (tag_t t : {item, rev, itemForm, revForm}) EXPECT_TRUE(VT_is_saved(t));
    }
}

TEST_F(ItemCreation, DerivedTypeThatIsNoRevisionTypeEndsBeforeAnyCreateInput) {
    tag_t item = 9, rev = 9, itemForm = 9, revForm = 9;
    // "Odd Rev Form" has no "Master" to cut, so the whole name is tried as revision type and
    // refused with 38017. The revision's create input comes first, which is why no value has been
    // set and no object made by then.
    EXPECT_EQ(JOLV_ART_create_item_ext("1", "n", "Odd", "A", 0, nullptr, nullptr, &item, &rev, &itemForm, &revForm,
                                       true),
              38017);
    EXPECT_TRUE(logged("szItemRevType=Odd Rev Form\n"));
    // The four tags start at 9, so the zero sum shows that they were cleared although the call
    // failed.
    EXPECT_EQ(item + rev + itemForm + revForm, 0u);
    EXPECT_EQ(VT_call_count("KND_construct_create_input"), 1);  // the revision's, refused
    EXPECT_EQ(VT_call_count("PRV_set_value_string"), 0);
    EXPECT_EQ(VT_call_count("KND_create_object"), 0);
}

TEST_F(ItemCreation, PairsReachOnlyTheObjectTheyAreRoutedTo) {
    // The prefixes ITEM, REV, IM and IRM choose item, revision, item master form and revision
    // master form. The last pair has no prefix and must reach none of them, which is why its value
    // is "nobody".
    const char* names[] = {"ITEM.object_desc", "REV.object_desc", "IM.object_desc", "IRM.object_desc", "object_desc"};
    const char* values[] = {"item", "rev", "item form", "rev form", "nobody"};
    tag_t item = 0, rev = 0, itemForm = 0, revForm = 0;
    ASSERT_EQ(JOLV_ART_create_item_ext("2", "n", "Part", "A", 5, names, values, &item, &rev, &itemForm, &revForm,
                                       true),
              0);
    EXPECT_EQ(text_of(item, "object_desc"), "item");
    EXPECT_EQ(text_of(rev, "object_desc"), "rev");
    EXPECT_EQ(text_of(itemForm, "object_desc"), "item form");
    EXPECT_EQ(text_of(revForm, "object_desc"), "rev form");

    tag_t rev2 = 0, revForm2 = 0;
    // The same five pairs go to a new revision. Only REV and IRM apply now; the ITEM and IM pairs
    // are passed over without an error, and the item keeps its texts.
    ASSERT_EQ(JOLV_ART_create_rev_ext(item, "B", "second", 5, names, values, &rev2, &revForm2, true), 0);
    EXPECT_EQ(text_of(rev2, "object_desc"), "rev");
    EXPECT_EQ(text_of(revForm2, "object_desc"), "rev form");
    EXPECT_EQ(text_of(item, "object_desc"), "item");
    EXPECT_EQ(text_of(itemForm, "object_desc"), "item form");
}

TEST_F(ItemCreation, WithoutSaveOnlyTheUnsavedItemIsHandedOut) {
    tag_t item = 0, rev = 9, itemForm = 9, revForm = 9;
    // Empty id, name and revision id are allowed here, because nothing is saved yet.
    ASSERT_EQ(JOLV_ART_create_item_ext("", "", "Part", "", 0, nullptr, nullptr, &item, &rev, &itemForm, &revForm,
                                       false),
              0);
    ASSERT_NE(item, 0u);
    // The revision exists at this point, as the next lookup shows, but its output is set to 0; a
    // caller who needs it has to ask the item for it.
    EXPECT_EQ(rev + itemForm + revForm, 0u);
    EXPECT_FALSE(VT_is_saved(item));
    tag_t made = latest_rev(item);  // created with the item, not handed out
    ASSERT_NE(made, 0u);
    EXPECT_FALSE(VT_is_saved(made));
    EXPECT_EQ(text_of(item, "item_id"), "");  // empty texts stay unset
    EXPECT_EQ(text_of(made, "item_revision_id"), "");
}

TEST_F(ItemCreation, FailingSaveStepsLeaveTheLaterOutputsAtZero) {
    tag_t item = 0, rev = 0, itemForm = 9, revForm = 9;
    // PRV_save runs after the revision has been handed out and before the forms are, so item and
    // revision are set and both forms are 0.
    VT_fail_call("PRV_save", 1, 515999);
    EXPECT_EQ(JOLV_ART_create_item_ext("3", "n", nullptr, "A", 0, nullptr, nullptr, &item, &rev, &itemForm, &revForm,
                                       true),
              515999);
    EXPECT_NE(item, 0u);
    EXPECT_EQ(rev, latest_rev(item));
    EXPECT_EQ(itemForm + revForm, 0u);

    // This step comes earlier and saves the item itself. The item is still handed out, unsaved,
    // while rev loses the tag it had from the call above.
    VT_fail_call("PRV_save_with_extensions", 1, 515998);
    EXPECT_EQ(JOLV_ART_create_item("4", "n", "Part", "A", &item, &rev, true), 515998);
    EXPECT_NE(item, 0u);
    EXPECT_FALSE(VT_is_saved(item));
    EXPECT_EQ(rev, 0u);
}

TEST_F(ItemCreation, NewRevisionTakesTheItemsCurrentName) {
    VT_item_t it = VT_build_item("Part", "100", "bolt", "A");
    // The name is changed after the item was built with "bolt", so a revision named "big bolt"
    // proves that the name is read at creation time.
    VT_set_prop_string(it.item, "object_name", "big bolt");
    tag_t rev = 0;
    ASSERT_EQ(JOLV_ART_create_rev(it.item, "B", &rev, true), 0);
    EXPECT_EQ(text_of(rev, "object_name"), "big bolt");
    EXPECT_EQ(text_of(rev, "item_revision_id"), "B");
    EXPECT_EQ(type_of(rev), "Part Revision");
    EXPECT_TRUE(VT_is_saved(rev));
    EXPECT_EQ(rev, latest_rev(it.item));
    EXPECT_EQ(type_of(master_form(rev)), "Part Revision Master");

    tag_t unsaved = 0;
    ASSERT_EQ(JOLV_ART_create_rev(it.item, "C", &unsaved, false), 0);
    // Unlike the item function, the revision function hands out its new object without saving too.
    EXPECT_FALSE(VT_is_saved(unsaved));

    tag_t untouched = 99;
    // The read of the item's name fails before anything is created. The output keeps its 99, so
    // callers must not rely on a zero here as they can with the item functions.
    VT_fail_call("PRV_ask_value_string", 1, 515997);
    EXPECT_EQ(JOLV_ART_create_rev(it.item, "D", &untouched, true), 515997);
    EXPECT_EQ(untouched, 99u);
}

}  // namespace
