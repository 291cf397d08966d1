/*
 * Checks how files become datasets: imported alone, attached to a job, or related to an item. Each
 * test writes a source file or makes a file object, runs one toolkit function and then inspects
 * the datasets, references, locks and log of the simulated platform. Much of it concerns what is
 * left after a failure, which differs: a plain import keeps a dataset it has already made, while
 * adding to a job deletes it. Objects must end up unlocked in either case.
 */
#include <jolv/jolv_text_datasets.h>

#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <string>

#include "dataset_fixture.hpp"

namespace {

using jolvtest::DatasetTest;

class ImportFile : public DatasetTest {};

// Only a missing format or exactly "TEXT" imports as text. Lower-case "text" gives a binary file,
// although the dataset still carries the format "text" as passed.
TEST_F(ImportFile, FormatDecidesTextOrBinary) {
    std::string path = source_file("report.txt", "hello\n");
    struct Case {
        const char* format;
        int file_type;
    } cases[] = {{nullptr, FXR_text_file}, {"TEXT", FXR_text_file}, {"BINARY", FXR_binary_file},
                 {"text", FXR_binary_file}};
    for (const Case& c : cases) {
        tag_t ds = 0;
        ASSERT_EQ(JOLV_ImportFileToNewDataset("Text", "R", "desc", "Text", c.format, path.c_str(), NULLTAG, &ds), 0)
            << (c.format ? c.format : "null");
        tag_t file = VT_dataset_ref(ds, 0, nullptr, nullptr);
        EXPECT_EQ(VT_file_type(file), c.file_type) << (c.format ? c.format : "null");
        EXPECT_STREQ(VT_dataset_format(ds), c.format ? c.format : "TEXT");
        EXPECT_TRUE(VT_is_saved(ds));
        // A holder of 0 means that nobody has the lock. Dataset and file are checked separately,
        // because both have to be released after saving.
        EXPECT_EQ(VT_lock_holder(ds), 0);
        EXPECT_TRUE(VT_is_saved(file));
        EXPECT_EQ(VT_lock_holder(file), 0);
    }
}

TEST_F(ImportFile, UnknownTypeDeletesTheImportedFileObjectOnly) {
    std::string path = source_file("report.txt", "hello\n");
    // A value other than 0 shows that the output tag is cleared when no dataset is made.
    tag_t ds = 77;
    EXPECT_EQ(JOLV_ImportFileToNewDataset("NoSuch", "R", nullptr, "Text", nullptr, path.c_str(), NULLTAG, &ds), 39014);
    EXPECT_EQ(ds, 0u);
    // The last entry on the error stack carries the unknown type name as its text, so the caller
    // can report it.
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), 39014);
    EXPECT_STREQ(VT_error_text(VT_error_count() - 1), "NoSuch");
    EXPECT_NE(log().find("Unknown Dataset Type NoSuch\n"), std::string::npos);
    EXPECT_EQ(VT_call_count("PRV_delete"), 1) << "the file object imported here";

    // Here an existing file object is passed in place of a path. It belongs to the caller, so the
    // delete count stays at the 1 from the first half.
    tag_t given = file_object("given.txt");
    EXPECT_EQ(JOLV_ImportFileToNewDataset("NoSuch", "R", nullptr, "Text", nullptr, nullptr, given, &ds), 39014);
    EXPECT_TRUE(VT_object_exists(given)) << "a caller's file object is never deleted";
    EXPECT_EQ(VT_call_count("PRV_delete"), 1);
}

// The missing tool is noticed only after the dataset exists. Status 9113 therefore comes with a
// valid tag, and the dataset stays, without a lock.
TEST_F(ImportFile, TypeWithoutToolLeavesTheDatasetUnlocked) {
    const char* refs[] = {"Text"};
    VT_define_dataset_type("NoTool", nullptr, 0, 1, refs);
    std::string path = source_file("report.txt", "hello\n");
    tag_t ds = 0;
    EXPECT_EQ(JOLV_ImportFileToNewDataset("NoTool", "R", nullptr, "Text", nullptr, path.c_str(), NULLTAG, &ds), 9113);
    ASSERT_NE(ds, 0u);
    EXPECT_TRUE(VT_object_exists(ds));
    EXPECT_EQ(VT_lock_holder(ds), 0);
    EXPECT_NE(log().find("Unable to find default Tool for Datasettype NoTool\n"), std::string::npos);
    EXPECT_STREQ(VT_error_text(VT_error_count() - 1), "NoTool");
}

// Provides a job whose root tag receives the attachments, a report file, and the type CheckReport
// derived from Text, so that a search for Text can meet a subtype.
class AddToJob : public DatasetTest {
protected:
    void SetUp() override {
        DatasetTest::SetUp();
        const char* refs[] = {"Text"};
        VT_define_dataset_type("CheckReport", "Text", text_tool, 1, refs);
        VT_create_job("Job", &root);
        report = source_file("report.txt", "new report\n");
    }
    int add(bool replace, const char* name = "RH-check-bom-child") {
        return JOLV_AddDatasetToJob(root, report.c_str(), NULLTAG, name, "desc", "Text", "Text",
                                    WKF_reference_attachment, replace);
    }
    tag_t root = 0;
    std::string report;
};

// The search asks for type Text and the name RH-check-bom-child, yet takes a CheckReport named
// rh-CHECK-bom-child: subtypes count and the case of the name does not.
TEST_F(AddToJob, ReplaceTakesTheAttachedDatasetOfASubtypeInAnyCase) {
    tag_t ds = dataset("CheckReport", "rh-CHECK-bom-child");
    tag_t old_file = file_object("old.txt");
    VT_add_dataset_ref(ds, "Text", DSK_PART_OF, old_file);
    VT_attach(root, ds, WKF_reference_attachment);

    ASSERT_EQ(add(true), 0);
    const tag_t* attached = nullptr;
    ASSERT_EQ(VT_attachments(root, WKF_reference_attachment, &attached), 1) << "no second attachment";
    EXPECT_EQ(attached[0], ds);
    // Still one reference, but to another file: the old one under "Text" was removed before the
    // new one was added.
    ASSERT_EQ(VT_dataset_ref_count(ds), 1);
    tag_t file = VT_dataset_ref(ds, 0, nullptr, nullptr);
    EXPECT_NE(file, old_file);
    EXPECT_EQ(VT_file_type(file), FXR_text_file);
    EXPECT_EQ(jolvtest::read_file(VT_file_stored_path(file)), "new report\n");
    EXPECT_TRUE(VT_is_saved(ds));
    EXPECT_EQ(VT_lock_holder(ds), 0);
}

// The PDF has the right name but the wrong type, so a Text dataset is created next to it. The
// second call would find that one, but with replace false it does not look and adds a third
// attachment.
TEST_F(AddToJob, ANewDatasetWhenNoneOfTypeAndNameIsAttached) {
    tag_t other_type = dataset("PDF", "RH-check-bom-child");
    VT_attach(root, other_type, WKF_reference_attachment);
    ASSERT_EQ(add(true), 0);
    const tag_t* attached = nullptr;
    ASSERT_EQ(VT_attachments(root, WKF_reference_attachment, &attached), 2);
    EXPECT_EQ(attached[0], other_type);
    EXPECT_STREQ(VT_get_prop_string(attached[1], "object_type"), "Text");
    EXPECT_EQ(VT_dataset_ref_count(other_type), 0) << "an attachment of another type is not taken";

    ASSERT_EQ(add(false), 0);
    EXPECT_EQ(VT_attachments(root, WKF_reference_attachment, nullptr), 3) << "without the flag: always new";
}

// Both failures happen when the dataset already exists. It must vanish again, so that neither an
// attachment nor a dataset of that name remains, and the original status must survive the
// clean-up.
TEST_F(AddToJob, AFailureAfterTheNewDatasetWasMadeDeletesIt) {
    const char* refs[] = {"Text"};
    VT_define_dataset_type("NoTool", nullptr, 0, 1, refs);
    struct Case {
        const char* what;
        const char* type;
        const char* failing_call;
        int result;
    } cases[] = {
        {"attaching fails", "Text", "WKF_add_attachments", 515146},
        {"the type has no default tool", "NoTool", nullptr, 9113},
    };
    for (const Case& c : cases) {
        if (c.failing_call) VT_fail_call(c.failing_call, 1, c.result);
        EXPECT_EQ(JOLV_AddDatasetToJob(root, report.c_str(), NULLTAG, "RH-check-bom-child", "desc", c.type, "Text",
                                       WKF_reference_attachment, true),
                  c.result)
            << c.what;
        EXPECT_EQ(VT_attachments(root, WKF_reference_attachment, nullptr), 0) << c.what;
        EXPECT_EQ(VT_datasets_named("RH-check-bom-child", nullptr), 0) << c.what;
        // An armed failure that was not used up would otherwise hit the next row.
        VT_clear_failures();
    }
}

// The attachments are queried before anything is created, so a failing query leaves nothing to
// clean up.
TEST_F(AddToJob, AFailingAttachmentQueryMakesNoDataset) {
    VT_fail_call("WKF_ask_attachments", 1, 515146);
    EXPECT_EQ(add(true), 515146);
    EXPECT_EQ(VT_call_count("DSK_create_dataset_with_id"), 0);
    EXPECT_EQ(VT_call_count("WKF_add_attachments"), 0);
}

// The deletion on failure is limited to datasets made by the same call. This one was found on the
// job, so it keeps its attachment and is only unlocked.
TEST_F(AddToJob, AFoundDatasetIsNeitherAttachedAgainNorDeletedOnFailure) {
    tag_t ds = dataset("Text", "RH-check-bom-child");
    VT_attach(root, ds, WKF_reference_attachment);
    EXPECT_NE(add(true), 0) << "it holds no reference \"Text\" to remove";
    EXPECT_TRUE(VT_object_exists(ds));
    EXPECT_EQ(VT_lock_holder(ds), 0);
    EXPECT_EQ(VT_attachments(root, WKF_reference_attachment, nullptr), 1);
    EXPECT_EQ(VT_call_count("PRV_delete"), 0);
}

class TextDataset : public DatasetTest {};

// The dataset is found through the item's ROMB_reference relation, because this function returns
// no tag. The exit line in the log has no "with ERROR", which marks the successful way out.
TEST_F(TextDataset, ImportedAndRelatedByRombReference) {
    tag_t item = VT_create_workspace_object("Item", "I");
    std::string path = source_file("errors.txt", "3 errors\n");
    ASSERT_EQ(JOLV_fct_import_text_dataset_desc(item, "Errors", "check", path.c_str(), "errors.txt"), 0);
    const tag_t* related = nullptr;
    ASSERT_EQ(VT_secondary_objects(item, "ROMB_reference", &related), 1);
    tag_t ds = related[0];
    EXPECT_STREQ(VT_get_prop_string(ds, "object_name"), "Errors");
    EXPECT_STREQ(VT_get_prop_string(ds, "object_desc"), "check");
    EXPECT_STREQ(VT_dataset_format(ds), "TEXT");
    const char* ref = nullptr;
    VT_dataset_ref(ds, 0, &ref, nullptr);
    EXPECT_STREQ(ref, "Text");
    std::string text = log();
    EXPECT_NE(text.find("created dataset tag="), std::string::npos);
    EXPECT_NE(text.find(" <-JOLV_fct_import_text_dataset_desc jolv_dataset_utils.cpp:"), std::string::npos);
}

// The dataset is saved before the relation is made, so it outlives the failure and can only be
// found by name. The log names the _desc function although the shorter one was called, so the work
// is done there.
TEST_F(TextDataset, AFailedRelationLeavesTheDatasetSavedAndUnrelated) {
    tag_t item = VT_create_workspace_object("Item", "I");
    std::string path = source_file("errors.txt", "3 errors\n");
    VT_fail_call("LNK_create_relation", 1, 515146);
    EXPECT_EQ(JOLV_fct_import_text_dataset(item, "Errors", path.c_str(), "errors.txt"), 515146);
    EXPECT_EQ(VT_secondary_objects(item, "ROMB_reference", nullptr), 0);
    const tag_t* found = nullptr;
    ASSERT_EQ(VT_datasets_named("Errors", &found), 1);
    EXPECT_TRUE(VT_is_saved(found[0]));
    EXPECT_NE(log().find(" <-JOLV_fct_import_text_dataset_desc with ERROR jolv_dataset_utils.cpp:"),
              std::string::npos);
}

TEST_F(TextDataset, ImportTextDatasetWithoutRelation) {
    std::string path = source_file("mail.txt", "body\n");
    tag_t ds = 0;
    ASSERT_EQ(JOLV_importTextDataset(NULLTAG, "Mail", path.c_str(), &ds), 0);
    tag_t file = VT_dataset_ref(ds, 0, nullptr, nullptr);
    EXPECT_EQ(VT_file_type(file), FXR_text_file);
    EXPECT_EQ(VT_lock_holder(file), 0);
    EXPECT_EQ(VT_lock_holder(ds), 0);
    EXPECT_NE(log().find(" <-JOLV_importTextDataset jolv_dataset_utils.cpp:"), std::string::npos);
}

TEST_F(TextDataset, AFailingFinalUnlockGivesOne) {
    std::string path = source_file("mail.txt", "body\n");
    // Creation, attaching and the file object unlock the dataset or file first; the fourth is the dataset's.
    VT_fail_call("PRV_refresh", 4, 515146);
    tag_t ds = 0;
    // The result is 1, not the platform's 515146. The file is already attached by then, as the
    // reference count shows.
    EXPECT_EQ(JOLV_importTextDataset(NULLTAG, "Mail", path.c_str(), &ds), 1);
    EXPECT_EQ(VT_dataset_ref_count(ds), 1);
    EXPECT_NE(log().find(" <-JOLV_importTextDataset with ERROR jolv_dataset_utils.cpp:"), std::string::npos);
}

// A missing source file does not prevent the dataset: the call fails, but the tag is set and the
// dataset is saved without a reference.
TEST_F(TextDataset, AnUnimportablePathStillCreatesTheDataset) {
    tag_t ds = 0;
    testing::internal::CaptureStdout();
    int rc = JOLV_importTextDataset(NULLTAG, "Mail", work.file("missing.txt").c_str(), &ds);
    // The capture is ended before the first check, since a failing ASSERT leaves the test at once
    // and would leave it open.
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(rc, 0);
    ASSERT_NE(ds, 0u);
    EXPECT_TRUE(VT_is_saved(ds));
    EXPECT_EQ(VT_dataset_ref_count(ds), 0);
    EXPECT_NE(out.find("ERROR: File:jolv_dataset_utils.cpp"), std::string::npos);
}

}  // namespace
