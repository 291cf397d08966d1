/*
 * Drives the JOLV form functions against the platform's VT_ test layer: SetUp defines the types
 * and one form, a test calls the function in question, then compares its status, its outputs and
 * the log text. Many outputs are preset to a wrong value such as 9 or 7, so a function that leaves
 * them alone is noticed. Faults are planted with VT_fail_call shortly before the call they are
 * meant for. Texts handed out by the functions belong to the test, which frees them through
 * HPA_free or take_texts.
 */
#include <jolv/jolv_forms.h>

#include <velmora/dsk.h>
#include <velmora/prv.h>

#include <cstring>

#include "creation_fixture.hpp"

namespace {

// Serves both as the field list of the ReleaseInfo type and as the order expected from
// JOLV_FRM_describe, so index 1 is UGezPerson and index 12 is UFreiDate. A change here must be
// matched by the literal 13 and those indexes in the describe test.
const char* const kReleaseFields[] = {"UrRevision", "UGezPerson", "UGezDate",   "UGepPerson", "UGepDate",
                                      "UGesPerson", "UGesDate",   "UBauPerson", "UBauDate",   "UEndPerson",
                                      "UEndDate",   "UFreiPerson", "UFreiDate"};

class Forms : public jolvtest::CreationTest {
protected:
    // The types must exist before the form that is made from one of them. SignData names its
    // single reference after the form type SignoffForm, which lets tests leave out the form type
    // and have it taken from the reference name.
    void SetUp() override {
        CreationTest::SetUp();
        const char* fields[] = {"note", "qty"};
        const int types[] = {PRV_string, PRV_int};
        VT_define_form_type("Sheet", 2, fields, types);
        VT_define_form_type("SignoffForm", 0, nullptr, nullptr);
        const char* refs[] = {"SignoffForm"};
        VT_define_dataset_type("SignData", nullptr, 0, 1, refs);
        sheet = VT_create_workspace_object("Sheet", "s1");
    }
    tag_t sheet = 0;
};

TEST_F(Forms, AskValueCutsToTheMaximumAndPadsWithZeros) {
    const struct {
        const char* value;
        int max;
        const char* expected;
    } cases[] = {{"abcdefgh", 5, "abcde"}, {"ab", 5, "ab"}, {"", 5, ""}, {"abc", 0, ""}, {"abc", -3, ""}};
    // For a positive maximum the function fills max + 1 bytes: the cut value, then zeros. With max
    // 5, "ab" takes indexes 0 and 1, and 2 to 5 become zero. A maximum of 0 or below gives the
    // empty text and the count 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + std::to_string(c.max));
        VT_set_prop_string(sheet, "note", c.value);
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        int copied = -1;
        EXPECT_EQ(JOLV_FRM_ask_value(sheet, "note", c.max, buffer, &copied), 0);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(copied, static_cast<int>(std::strlen(c.expected)));
        for (int i = static_cast<int>(std::strlen(c.expected)); i <= c.max; ++i) EXPECT_EQ(buffer[i], '\0') << i;
        // With max 5 this looks at index 6, the first byte after the padded range; its 'x' must
        // survive, so max + 1 bytes are enough for a caller's buffer.
        if (c.max > 0) {
            EXPECT_EQ(buffer[c.max + 1], 'x');
        }
    }
    // The log carries the cut text, not the eight characters stored in the form.
    EXPECT_TRUE(logged("get form field \"note\" to value \"abcde\"\n"));
}

TEST_F(Forms, FailedReadGivesItsStatusAndAnEmptyBuffer) {
    char buffer[8] = "old";
    int copied = 7;
    // The form has no such field. The old buffer text and the count 7 must both be cleared, so a
    // caller who ignores the status reads an empty text and not stale data.
    EXPECT_EQ(JOLV_FRM_ask_value(sheet, "nothing", 5, buffer, &copied), 38015);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(copied, 0);
}

TEST_F(Forms, SetValueNeedsTheCallersLock) {
    // The setter takes no lock of its own: the same call gives 7005 before PRV_lock and 0 after
    // it.
    EXPECT_EQ(JOLV_FRM_set_value(sheet, "qty", "4"), 7005);
    ASSERT_EQ(PRV_lock(sheet), 0);
    EXPECT_EQ(JOLV_FRM_set_value(sheet, "qty", "4"), 0);
    // A text that is no number is refused for the int field, and the refusal leaves the earlier
    // value in place, as the "4" read back below shows.
    EXPECT_EQ(JOLV_FRM_set_value(sheet, "qty", "four"), PRV_wrong_value_type);
    char buffer[8];
    int copied = 0;
    EXPECT_EQ(JOLV_FRM_ask_value(sheet, "qty", 7, buffer, &copied), 0);
    EXPECT_STREQ(buffer, "4");
    EXPECT_TRUE(logged("set form field \"qty\" to value \"4\"\n"));
}

TEST_F(Forms, MasterFormOnlyWhenThereIsExactlyOne) {
    VT_item_t it = VT_build_item(nullptr, "1", "n", "A");
    tag_t form = 0;
    ASSERT_EQ(JOLV_GetMasterForm(it.revs[0], &form), 0);
    EXPECT_EQ(form, it.rev_masters[0]);

    // Without a related form the count is 0, which gives the same status as too many forms; the
    // tag 9 must be reset to 0.
    tag_t bare = VT_create_workspace_object("Item", "no form");
    form = 9;
    EXPECT_EQ(JOLV_GetMasterForm(bare, &form), JOLV_NO_SINGLE_MASTER_FORM);
    EXPECT_EQ(form, 0u);
    EXPECT_TRUE(logged("JOLV_GetMasterForm LNK_list_secondary_objects_only return 0 Objects\n"));

    // The item already has the master form it was built with, so this relation makes two. The
    // function then hands out neither of them.
    VT_relate(it.item, sheet, "ROMB_master_form");
    form = 9;
    EXPECT_EQ(JOLV_GetMasterForm(it.item, &form), JOLV_NO_SINGLE_MASTER_FORM);
    EXPECT_EQ(form, 0u);
    EXPECT_TRUE(logged("JOLV_GetMasterForm LNK_list_secondary_objects_only return 2 Objects\n"));
    EXPECT_EQ(VT_error_count(), 0);  // logged only
    // Three calls of JOLV_GetMasterForm stand behind this single lookup, so the tag of the
    // relation type is kept between calls.
    EXPECT_EQ(VT_call_count("KND_find_type"), 1);  // the relation type is looked up once
}

TEST_F(Forms, NamedRefFormWithoutCreateLeavesNoErrorBehind) {
    tag_t dataset = VT_create_workspace_object("SignData", "ds");
    tag_t form = 9;
    // A reference that is not there counts as success with form 0 when creation is off. The
    // platform's error list must stay empty, and the dataset is not refreshed for a mere question.
    EXPECT_EQ(JOLV_GetNamedRefForm(dataset, "SignoffForm", &form, false), 0);
    EXPECT_EQ(form, 0u);
    EXPECT_EQ(VT_error_count(), 0);
    EXPECT_EQ(VT_call_count("PRV_refresh"), 0);
    EXPECT_NE(JOLV_GetNamedRefForm(0, "SignoffForm", &form, false), 0);  // other failures stay
}

TEST_F(Forms, NamedRefFormIsCreatedOnceAndTheLocksAreReleased) {
    tag_t dataset = VT_create_workspace_object("SignData", "ds");
    tag_t form = 0;
    // With creation on, the form takes both its type and its name from the reference name. Form
    // and dataset must end up saved and unlocked, since a lock left behind would block later
    // users.
    ASSERT_EQ(JOLV_GetNamedRefForm(dataset, "SignoffForm", &form, true), 0);
    ASSERT_NE(form, 0u);
    EXPECT_EQ(type_of(form), "SignoffForm");
    EXPECT_EQ(text_of(form, "object_name"), "SignoffForm");
    EXPECT_TRUE(VT_is_saved(form));
    EXPECT_TRUE(VT_is_saved(dataset));
    EXPECT_EQ(VT_dataset_ref(dataset, 0, nullptr, nullptr), form);
    EXPECT_EQ(VT_lock_holder(dataset), 0);
    EXPECT_EQ(VT_lock_holder(form), 0);
    EXPECT_EQ(VT_error_count(), 0);
    EXPECT_TRUE(logged("Create NamedRefForm-Form:SignoffForm\n"));

    // Counting restarts here so that the zeros below cover only the second call. That call finds
    // the existing form and returns it although "Sheet" is asked for: the type matters only when a
    // form is created.
    VT_reset_call_counts();
    tag_t again = 0;
    ASSERT_EQ(JOLV_GetNamedRefForm(dataset, "SignoffForm", &again, true, "Sheet"), 0);
    EXPECT_EQ(again, form);
    for (const char* call : {"FRM_create", "KND_construct_create_input", "PRV_lock", "PRV_refresh"})
        EXPECT_EQ(VT_call_count(call), 0) << call;
}

TEST_F(Forms, NamedRefFormOfAGivenTypeAndAFailedStepStillUnlocks) {
    const char* refs[] = {"Release"};
    VT_define_dataset_type("RelData", nullptr, 0, 1, refs);
    tag_t dataset = VT_create_workspace_object("RelData", "ds");
    tag_t form = 0;
    // The reference is called Release, which is no form type here, so the type has to be given. An
    // empty type, as in the call for signData, falls back to the reference name.
    ASSERT_EQ(JOLV_GetNamedRefForm(dataset, "Release", &form, true, "Sheet"), 0);
    EXPECT_EQ(type_of(form), "Sheet");
    tag_t signData = VT_create_workspace_object("SignData", "ds1");
    ASSERT_EQ(JOLV_GetNamedRefForm(signData, "SignoffForm", &form, true, ""), 0);
    EXPECT_EQ(type_of(form), "SignoffForm");

    tag_t other = VT_create_workspace_object("RelData", "ds2");
    // Attaching is the step that fails, after the form has been created and saved. The form
    // therefore exists without a reference to it, and both locks must still be released on this
    // path.
    VT_fail_call("DSK_add_dataset_named_ref", 1, 515999);
    EXPECT_EQ(JOLV_GetNamedRefForm(other, "Release", &form, true, "Sheet"), 515999);
    ASSERT_NE(form, 0u);  // created and saved before the failure, handed out
    EXPECT_TRUE(VT_is_saved(form));
    EXPECT_EQ(VT_dataset_ref_count(other), 0);
    EXPECT_EQ(VT_lock_holder(other), 0);
    EXPECT_EQ(VT_lock_holder(form), 0);
}

TEST_F(Forms, DescribeReportsTheThirteenReleaseFields) {
    VT_define_form_type("ReleaseInfo", 13, kReleaseFields, nullptr);
    tag_t info = VT_create_workspace_object("ReleaseInfo", "r");
    VT_set_prop_string(info, "UGezPerson", "anna");
    VT_set_prop_string(info, "UFreiDate", "2016-07-03");
    // The sheet has none of the thirteen fields, yet it gets the same names with empty values. The
    // status alone tells the two forms apart.
    for (tag_t form : {info, sheet}) {
        char* name = nullptr;
        int count = 0, *lengths = nullptr;
        char **names = nullptr, **names2 = nullptr, **values = nullptr;
        int status = JOLV_FRM_describe(form, &name, &count, &names, &names2, &lengths, &values);
        EXPECT_EQ(status, form == info ? 0 : 38015);  // the last read's status
        EXPECT_STREQ(name, "FreigabeInfo");
        ASSERT_EQ(count, 13);
        for (int i = 0; i < count; ++i) {
            EXPECT_STREQ(names[i], kReleaseFields[i]);
            EXPECT_STREQ(names2[i], kReleaseFields[i]);
            // The two name lists hold equal texts at different addresses, so each list can be
            // freed by itself below.
            EXPECT_NE(names[i], names2[i]);
        }
        std::string expected1 = form == info ? "anna" : "";
        EXPECT_EQ(values[1], expected1);
        EXPECT_EQ(lengths[1], static_cast<int>(expected1.size()));
        EXPECT_STREQ(values[12], form == info ? "2016-07-03" : "");
        EXPECT_STREQ(values[0], "");
        EXPECT_EQ(lengths[0], 0);
        HPA_free(name);
        take_texts(count, names);
        take_texts(count, names2);
        take_texts(count, values);
        HPA_free(lengths);
    }
    EXPECT_TRUE(logged("szFieldName = (UrRevision)"));
    EXPECT_TRUE(logged("iRetcode = (38015)"));
}

TEST_F(Forms, CreateFormInitialisesAndSaves) {
    tag_t form = 0;
    ASSERT_EQ(JOLV_createForm("f1", "Sheet", "desc", &form), 0);
    EXPECT_EQ(type_of(form), "Sheet");
    EXPECT_EQ(text_of(form, "object_name"), "f1");
    EXPECT_EQ(text_of(form, "object_desc"), "desc");
    EXPECT_TRUE(VT_is_saved(form));
    EXPECT_EQ(VT_call_count("FRM_initialize"), 1);
    EXPECT_TRUE(logged("<-JOLV_createForm"));

    // The count starts anew when the fault is planted: the 1 means the next call, although
    // FRM_initialize has already run once. The second form is created and handed out but stays
    // unsaved, because saving comes after initialising.
    VT_fail_call("FRM_initialize", 1, 515999);
    tag_t second = 0;
    EXPECT_EQ(JOLV_createForm("f2", "Sheet", "", &second), 515999);
    EXPECT_NE(second, 0u);
    EXPECT_FALSE(VT_is_saved(second));
    EXPECT_EQ(JOLV_createForm("f3", "Folder", "", &second), 38017);  // no form type
}

}  // namespace
