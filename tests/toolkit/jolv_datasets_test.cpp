/*
 * Checks dataset creation, the attaching and finding of named references, and relations by name,
 * against a test platform whose VT_ calls define types, inject failures and expose the stored
 * state. Creation is followed from its argument checks through the new object to the save. For
 * each stage the tests pin down what the caller gets: the status, whether the output tag is
 * written, and whether the error stack, the console or the log tells of it.
 */
#include <jolv/jolv_datasets.h>

#include <velmora/dsk.h>
#include <velmora/testing.h>

#include <string>

#include "dataset_fixture.hpp"

namespace {

using jolvtest::DatasetTest;

class CreateDataset : public DatasetTest {};

// Walks through the checks made before a dataset is created. Each case ends with its own status
// and leaves the output tag at 77, so a caller can't take the tag as a sign of success or failure.
TEST_F(CreateDataset, ErrorsArePushedWithTheirTextParameter) {
    const char* no_format_type = "Bare";
    tag_t no_formats = VT_define_tool("Empty", 0, nullptr);
    const char* text_ref[] = {"Text"};
    // Bare has a default tool without output formats and NoRefs has no reference names, so each
    // type gets through the checks before the one it is meant to fail.
    VT_define_dataset_type(no_format_type, nullptr, no_formats, 1, text_ref);
    VT_define_dataset_type("NoRefs", nullptr, pdf_tool, 0, nullptr);
    struct Case {
        const char* what;
        const char* type;
        const char* reference;
        // Null makes the function ask the default tool for its formats; the reference name cases
        // give a format.
        const char* format;
        const char* failing_call;
        int result;
        const char* pushed;  // text of the newest entry; null when the result is not pushed
    } cases[] = {
        {"unknown type", "NoSuch", "Text", nullptr, nullptr, 919207, "NoSuch"},
        {"type look-up fails", "Text", "Text", nullptr, "DSK_find_datasettype", 919207, "Text"},
        {"default tool cannot be asked", "Text", "Text", nullptr, "DSK_ask_datasettype_def_tool", 919208, "Text"},
        {"formats cannot be asked", "Text", "Text", nullptr, "DSK_ask_tool_output_formats", 919208, nullptr},
        {"tool without formats", no_format_type, "Text", nullptr, nullptr, 919209, no_format_type},
        {"reference name in another case", "Text", "text", "TEXT", nullptr, 919210, "text"},
        {"type without reference names", "NoRefs", "Text", "PDF", nullptr, 919210, "Text"},
    };
    for (const Case& c : cases) {
        if (c.failing_call) VT_fail_call(c.failing_call, 1, 7007);
        // Entries from earlier cases stay on the stack, so the count taken here is what proves
        // that this case pushed one.
        int errors = VT_error_count();
        tag_t ds = 77;
        EXPECT_EQ(JOLV_createDataset(c.type, "D", c.reference, c.format, nullptr, &ds), c.result) << c.what;
        EXPECT_EQ(ds, 77u) << c.what;
        if (c.pushed) {
            ASSERT_GT(VT_error_count(), errors) << c.what;
            EXPECT_EQ(VT_error_code(VT_error_count() - 1), c.result) << c.what;
            EXPECT_STREQ(VT_error_text(VT_error_count() - 1), c.pushed) << c.what;
        } else {
            // The function returns 919208 here but pushes nothing itself, so the injected 7007
            // stays the newest entry. The failing look-up of the default tool returns the same
            // 919208 and does push.
            EXPECT_EQ(VT_error_code(VT_error_count() - 1), 7007) << c.what << ": only the platform's entry";
        }
        VT_clear_failures();
    }
    // Checked once after the loop, as the counter covers all cases: none of them got as far as
    // creating a dataset.
    EXPECT_EQ(VT_call_count("DSK_create_dataset_with_id"), 0);
}

// With null for format and description, the dataset gets the first format of its tool and an empty
// description. The revision limit comes from the site default, set to 5 here so that it can be
// told apart.
TEST_F(CreateDataset, SavedUnlockedWithToolFirstFormatAndTheSiteLimit) {
    VT_set_default_revision_limit(5);
    tag_t ds = 0;
    ASSERT_EQ(JOLV_createDataset("Text", "Report", "Text", nullptr, nullptr, &ds), 0);
    EXPECT_STREQ(VT_get_prop_string(ds, "object_name"), "Report");
    EXPECT_STREQ(VT_get_prop_string(ds, "object_desc"), "") << "a null description";
    EXPECT_EQ(VT_dataset_tool(ds), text_tool);
    EXPECT_STREQ(VT_dataset_format(ds), "TEXT");
    EXPECT_EQ(VT_dataset_revision_limit(ds), 5);
    EXPECT_EQ(VT_dataset_ref_count(ds), 0);
    EXPECT_TRUE(VT_is_saved(ds));
    EXPECT_EQ(VT_lock_holder(ds), 0);
    std::string text = log();
    // The entry line spells the name JOLV_create_dataset, the exit line JOLV_createDataset; a
    // search of the log for one spelling misses the other.
    EXPECT_NE(text.find(" ->JOLV_create_dataset jolv_dataset_utils.cpp:"), std::string::npos) << text;
    EXPECT_NE(text.find("datasettype      = Text\n"), std::string::npos);
    // The trace shows the argument as passed, before the tool's format takes the place of the
    // null.
    EXPECT_NE(text.find("dataset_format   = (null)\n"), std::string::npos);
    EXPECT_NE(text.find(" <-JOLV_createDataset jolv_dataset_utils.cpp:"), std::string::npos);
}

// Of the 40 characters the first 32 are kept, and the call still returns 0: the caller isn't told
// of the cut.
TEST_F(CreateDataset, AGivenFormatIsCutAt32) {
    std::string format(40, 'F');
    tag_t ds = 0;
    ASSERT_EQ(JOLV_createDataset("PDF", "D", "PDF_Reference", format.c_str(), "desc", &ds), 0);
    EXPECT_EQ(std::string(VT_dataset_format(ds)), format.substr(0, 32));
    EXPECT_STREQ(VT_get_prop_string(ds, "object_desc"), "desc");
}

TEST_F(CreateDataset, FailingCreationPrintsTheConsoleLine) {
    VT_fail_call("DSK_create_dataset_with_id", 1, 515146);
    tag_t ds = 77;
    testing::internal::CaptureStdout();
    EXPECT_EQ(JOLV_createDataset("Text", "D", "Text", nullptr, nullptr, &ds), 515146);
    std::string out = testing::internal::GetCapturedStdout();
    // A result of 0 from rfind with start 0 means that the output begins with this text.
    EXPECT_EQ(out.rfind("ERROR: File:jolv_dataset_utils.cpp [line:", 0), 0u) << out;
    EXPECT_NE(out.find("] (kfault 515146)\n"), std::string::npos) << out;
    EXPECT_EQ(ds, 77u);
}

// Once the dataset exists its tag is handed out, even though the save fails and the status isn't
// 0. The caller then holds an unsaved object, unlike after a failed creation, where the tag stays
// untouched.
TEST_F(CreateDataset, AFailureAfterCreationLeavesTheDatasetInPlace) {
    VT_fail_call("PRV_save", 1, 515146);
    tag_t ds = 0;
    EXPECT_EQ(JOLV_createDataset("Text", "D", "Text", nullptr, nullptr, &ds), 515146);
    ASSERT_NE(ds, 0u);
    EXPECT_TRUE(VT_object_exists(ds));
    EXPECT_FALSE(VT_is_saved(ds));
}

class NamedReference : public DatasetTest {};

TEST_F(NamedReference, AttachAddsWithType2OrReplacesKeepingTheType) {
    tag_t ds = dataset("PDF", "D");
    tag_t first = file_object("a.pdf"), second = file_object("b.pdf"), thumb = file_object("t.png");
    ASSERT_EQ(JOLV_attachNamedReference(ds, first, "PDF_Reference"), 0);
    const char* name = nullptr;
    int type = 0;
    EXPECT_EQ(VT_dataset_ref(ds, 0, &name, &type), first);
    EXPECT_EQ(type, DSK_PART_OF);

    // Put in directly with type 4, not the DSK_PART_OF that an added reference gets, so that a
    // replacement which reset the type would show.
    VT_add_dataset_ref(ds, "Thumbnail", 4, thumb);
    ASSERT_EQ(JOLV_attachNamedReference(ds, second, "Thumbnail"), 0);
    ASSERT_EQ(VT_dataset_ref_count(ds), 2) << "replaced, not added";
    EXPECT_EQ(VT_dataset_ref(ds, 1, &name, &type), second);
    EXPECT_EQ(type, 4) << "the reference type the platform reported";
    EXPECT_EQ(VT_dataset_ref(ds, 0, nullptr, nullptr), first);

    // The dataset is left saved, unlocked and unloaded, so a caller that goes on using it has to
    // load it again.
    EXPECT_TRUE(VT_is_saved(ds));
    EXPECT_EQ(VT_lock_holder(ds), 0);
    EXPECT_FALSE(VT_is_loaded(ds));
}

TEST_F(NamedReference, ADatasetLockedElsewhereFailsWithThePlatformsStatus) {
    // The lock check only logs what it could not do; the change itself is refused.
    tag_t ds = dataset("PDF", "D");
    VT_lock_by_other_session(ds, "other", "node");
    testing::internal::CaptureStdout();
    int rc = JOLV_attachNamedReference(ds, file_object("a.pdf"), "PDF_Reference");
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(rc, 0);
    EXPECT_EQ(rc, VT_error_code(VT_error_count() - 1)) << "passed on unchanged";
    // The console line seen after a failed creation doesn't appear for this failure.
    EXPECT_EQ(out.find("ERROR: File:"), std::string::npos) << out;
    EXPECT_EQ(VT_dataset_ref_count(ds), 0);
    EXPECT_EQ(VT_call_count("PRV_save"), 0);
    EXPECT_EQ(log().find(" <-JOLV_attachNamedReference "), std::string::npos) << "exit line on success only";
}

// Status 1 stands both for an unknown dataset and for a dataset without that reference, so the two
// can't be told apart. For an unknown dataset the output keeps its old value, 55 here.
TEST_F(NamedReference, FindByDatasetName) {
    tag_t ds = dataset("PDF", "Drawing");
    tag_t file = file_object("a.pdf");
    VT_add_dataset_ref(ds, "PDF_Reference", DSK_PART_OF, file);
    tag_t found = 0;
    EXPECT_EQ(JOLV_findDatasetNamedRef("Drawing", "PDF_Reference", &found), 0);
    EXPECT_EQ(found, file);
    found = 55;
    EXPECT_EQ(JOLV_findDatasetNamedRef("Nothing", "PDF_Reference", &found), 1);
    EXPECT_EQ(found, 55u);
    EXPECT_EQ(JOLV_findDatasetNamedRef("Drawing", "Thumbnail", &found), 1);
}

TEST_F(NamedReference, RelationByName) {
    tag_t item = VT_create_workspace_object("Item", "I");
    tag_t ds = dataset("Text", "T");
    ASSERT_EQ(JOLV_createRelation(item, ds, "ROMB_reference"), 0);
    const tag_t* related = nullptr;
    ASSERT_EQ(VT_secondary_objects(item, "ROMB_reference", &related), 1);
    EXPECT_EQ(related[0], ds);
    EXPECT_NE(JOLV_createRelation(item, 0, "ROMB_reference"), 0);
}

}  // namespace
