/*
 * Checks how name and value pairs reach a create input and how the creators turn such an input
 * into an object. A test either hands pairs straight to SetCreateInputProperties and reads the
 * input back, or calls a creator and reads the finished object. The trace log and the platform's
 * call counters show what was attempted, which the property values alone can't tell.
 */
#include <jolv/jolv_create_input.h>

#include <velmora/knd.h>

#include "create_input.hpp"
#include "creation_fixture.hpp"

namespace {

class CreateInput : public jolvtest::CreationTest {
protected:
    // Two of the added properties have a point in their name, so that a whole name and the rest
    // after a first point both have somewhere to land. The integer qty is there to refuse a text
    // such as "three".
    void SetUp() override {
        CreationTest::SetUp();
        VT_define_property("Item Master", "REV.object_desc", PRV_string, false);
        VT_define_property("Item Master", "qty", PRV_int, false);
        VT_define_property("Item Master", "x.object_desc", PRV_string, false);
    }
    // EXPECT is used because the ASSERT macros need a void function; after a failure the test goes
    // on with whatever tag the input holds.
    tag_t new_input(const char* type_name = "Item Master") {
        tag_t type = 0, input = 0;
        KND_find_type(type_name, nullptr, &type);
        EXPECT_EQ(KND_construct_create_input(type, &input), 0);
        return input;
    }
};

struct RoutingCase {
    const char* prefix;
    const char* name;
    const char* value;
    const char* property;  // where the value lands, null when the pair is not taken
};

TEST_F(CreateInput, RoutingPrefixSelectsPairsAndNamesTheProperty) {
    const RoutingCase cases[] = {
        {"IM", "IM.object_desc", "a", "object_desc"},
        {"IM", "IMx.object_desc", "b", "object_desc"},  // the prefix is compared over its own length
        {"IM", "IRM.object_desc", "c", nullptr},
        {"IM", "IM", "d", nullptr},                     // no point
        {"IM", "IM.object_desc", nullptr, nullptr},     // no value
        {"IM", nullptr, "e", nullptr},                  // no name
        {"IRM", "IRM.x.object_desc", "f", "x.object_desc"},  // after the first point
        {nullptr, "REV.object_desc", "g", "REV.object_desc"},  // no prefix: the whole name
        {"", "object_desc", "h", "object_desc"},
    };
    for (const RoutingCase& c : cases) {
        SCOPED_TRACE(std::string(c.prefix ? c.prefix : "<none>") + " " + (c.name ? c.name : "<none>"));
        // Earlier cases leave the same kind of lines in the log, so the searches below start where
        // this case begins.
        size_t seen = log().size();
        tag_t input = new_input();
        const char* names[] = {c.name};
        const char* values[] = {c.value};
        EXPECT_EQ(SetCreateInputProperties(input, c.prefix, 1, names, values), 0);
        if (c.property) {
            EXPECT_EQ(text_of(input, c.property), c.value);
            EXPECT_NE(log().find(std::string("Set ") + c.property + "=" + c.value + "\n", seen), std::string::npos);
        } else {
            EXPECT_EQ(text_of(input, "object_desc"), "");
            EXPECT_EQ(log().find("Set ", seen), std::string::npos);
        }
        // The traced count is the one passed in, so a pair that the prefix drops is still counted
        // here.
        EXPECT_NE(log().find("Have 1 attributes to set at creation-time\n", seen), std::string::npos);
    }
}

TEST_F(CreateInput, CountBelowOneSetsNothingButIsTraced) {
    tag_t input = new_input();
    const char* names[] = {"object_desc"};
    const char* values[] = {"x"};
    EXPECT_EQ(SetCreateInputProperties(input, nullptr, 0, names, values), 0);
    EXPECT_EQ(SetCreateInputProperties(input, nullptr, -2, nullptr, nullptr), 0);
    EXPECT_TRUE(logged("Have 0 attributes to set at creation-time\n"));
    EXPECT_TRUE(logged("Have -2 attributes to set at creation-time\n"));
    EXPECT_EQ(text_of(input, "object_desc"), "");
    EXPECT_EQ(VT_call_count("PRV_UIF_set_value"), 0);
}

// The second pair fails because "three" is no integer for qty. The first value stays on the input
// and the third pair is still traced, but the setter is called twice, not three times: a "Set"
// line is no proof that a value was set.
TEST_F(CreateInput, FirstFailureEndsTheSettingButNotTheTrace) {
    tag_t input = new_input();
    const char* names[] = {"object_desc", "qty", "object_name"};
    const char* values[] = {"first", "three", "never"};
    EXPECT_EQ(SetCreateInputProperties(input, nullptr, 3, names, values), PRV_wrong_value_type);
    EXPECT_EQ(text_of(input, "object_desc"), "first");
    EXPECT_EQ(text_of(input, "object_name"), "");
    EXPECT_TRUE(logged("Set object_name=never\n"));
    EXPECT_EQ(VT_call_count("PRV_UIF_set_value"), 2);
}

// Run with and without a prefix, since a null name must be caught on both paths before it is
// compared or set.
TEST_F(CreateInput, MissingArraysCountAsMissingEntries) {
    tag_t input = new_input();
    EXPECT_EQ(SetCreateInputProperties(input, "IM", 2, nullptr, nullptr), 0);
    EXPECT_EQ(SetCreateInputProperties(input, nullptr, 2, nullptr, nullptr), 0);
    EXPECT_EQ(VT_call_count("PRV_UIF_set_value"), 0);
}

struct CreateCase {
    const char* what;
    bool save;
    int save_failure;  // injected into PRV_save_with_extensions, 0 for none
    int status;
    // Expected state of the object handed out; a failed save still hands one out, unsaved.
    bool saved;
};

TEST_F(CreateInput, CreatesWithAndWithoutSaveAndHandsOutTheObjectAfterAFailedSave) {
    const CreateCase cases[] = {
        {"without save", false, 0, 0, false},
        {"with save", true, 0, 0, true},
        {"failing save", true, 515999, 515999, false},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The 1 counts from this call, not from the start of the test: the case before has already
        // saved once.
        if (c.save_failure) VT_fail_call("PRV_save_with_extensions", 1, c.save_failure);
        const char* names[] = {"REV.object_desc"};
        const char* values[] = {"whole"};
        tag_t form = 99;
        EXPECT_EQ(JOLV_ELO_create_ext("f1", "d1", "Form", "Item Master", 1, names, values, &form, c.save), c.status);
        ASSERT_NE(form, 0u);
        EXPECT_EQ(VT_is_saved(form), c.saved);
        EXPECT_EQ(type_of(form), "Item Master");
        EXPECT_EQ(text_of(form, "object_name"), "f1");
        EXPECT_EQ(text_of(form, "object_desc"), "d1");
        EXPECT_EQ(text_of(form, "REV.object_desc"), "whole");
        VT_clear_failures();
    }
}

// Pairs are set before the object is created, so a refused value leaves nothing behind. The output
// starts at 99 to show that the creator itself resets it to 0.
TEST_F(CreateInput, FailingPairOrTypeCreatesNoObject) {
    const char* names[] = {"qty"};
    const char* values[] = {"three"};
    tag_t form = 99;
    EXPECT_EQ(JOLV_ELO_create_ext("f", "", "Form", "Item Master", 1, names, values, &form, true), PRV_wrong_value_type);
    EXPECT_EQ(form, 0u);
    EXPECT_EQ(VT_call_count("KND_create_object"), 0);
    EXPECT_TRUE(logged("PRV_UIF_set_value"));

    tag_t folder = 99;  // a form type is no folder type: no create input can be built
    EXPECT_EQ(JOLV_FOLDER_create("f", "", "Item Master", &folder, false), KND_type_not_found);
    EXPECT_EQ(folder, 0u);
    EXPECT_EQ(VT_call_count("KND_create_object"), 0);
}

TEST_F(CreateInput, FolderAndFormCreatorsSetNoPairs) {
    tag_t folder = 0, form = 0, form2 = 0;
    ASSERT_EQ(JOLV_FOLDER_create("docs", "all docs", "Folder", &folder, true), 0);
    EXPECT_EQ(type_of(folder), "Folder");
    EXPECT_EQ(text_of(folder, "object_desc"), "all docs");
    EXPECT_TRUE(VT_is_saved(folder));
    ASSERT_EQ(JOLV_FRM_create("sheet", "", "Item Master", &form, false), 0);
    EXPECT_EQ(text_of(form, "object_name"), "sheet");
    EXPECT_FALSE(VT_is_saved(form));
    // Has to come before the call with a pair, so that the line can only stem from the plain
    // creators.
    EXPECT_TRUE(logged("Have 0 attributes to set at creation-time\n"));
    const char* names[] = {"object_desc"};
    const char* values[] = {"by pair"};
    ASSERT_EQ(JOLV_FRM_create_ext("sheet2", "given", "Item Master", 1, names, values, &form2, true), 0);
    // The description argument was "given": where both name the same property, the pair wins.
    EXPECT_EQ(text_of(form2, "object_desc"), "by pair");
    EXPECT_TRUE(VT_is_saved(form2));
}

}  // namespace
