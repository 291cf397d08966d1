/*
 * Checks the dataset calls: looking up types and tools, creating and copying datasets, setting
 * tool and format, and keeping named references. The fixture builds a tool, then a type that uses
 * it, then two file objects to refer to, and the tests create datasets of that type as they need
 * them. Lists come back as packed blocks that the caller frees. A refused call answers a status,
 * and several tests check that it left the stored state or the outputs as they were.
 */
#include <velmora/dsk.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class Datasets : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        text_type = VT_seed_text_dataset_type();
        const char* formats[] = {"PDF", "PDF-A"};
        const char* refs[] = {"PDF_Reference", "Thumbnail"};
        // The tool comes first because the type takes its tag as default tool.
        pdf_tool = VT_define_tool("Viewer", 2, formats);
        pdf_type = VT_define_dataset_type("PDF", nullptr, pdf_tool, 2, refs);
        file = VT_create_object("RombFile", "RombFile");
        other = VT_create_object("RombFile", "RombFile");
    }
    // Answers 0 when the creation fails. It has to use EXPECT, since the ASSERT macros return
    // without a value and do not compile in a function that returns one.
    tag_t create(tag_t type, const char* name) {
        tag_t ds = 0;
        EXPECT_EQ(DSK_create_dataset_with_id(type, name, "desc", nullptr, nullptr, &ds), 0);
        return ds;
    }
    tag_t text_type = 0, pdf_tool = 0, pdf_type = 0, file = 0, other = 0;
};

TEST_F(Datasets, TypesAnswerToolFormatsAndReferenceNamesAsPackedLists) {
    tag_t type = 0, tool = 0;
    ASSERT_EQ(DSK_find_datasettype("PDF", &type), 0);
    EXPECT_EQ(type, pdf_type);
    ASSERT_EQ(DSK_ask_datasettype_def_tool(type, &tool), 0);
    EXPECT_EQ(tool, pdf_tool);

    // The type and tool may hold blocks of their own, so the counts below are compared with this
    // base and not with 0.
    long blocks = VT_live_hpa_blocks();
    int n = 0;
    char** list = nullptr;
    ASSERT_EQ(DSK_ask_tool_output_formats(tool, &n, &list), 0);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(list[0], "PDF");
    EXPECT_STREQ(list[1], "PDF-A");
    EXPECT_EQ(VT_live_hpa_blocks(), blocks + 1) << "array and texts in one block";
    HPA_free(list);
    ASSERT_EQ(DSK_ask_datasettype_refs(type, &n, &list), 0);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(list[1], "Thumbnail");
    HPA_free(list);

    char** templates = nullptr;
    char** formats = nullptr;
    // Two lists side by side with one count: entry i of the templates goes with entry i of the
    // formats. Each is a block of its own and is freed separately.
    ASSERT_EQ(DSK_ask_datasettype_file_refs(text_type, "Text", &n, &templates, &formats), 0);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(templates[0], "*.txt");
    EXPECT_STREQ(formats[0], "TEXT");
    HPA_free(templates);
    HPA_free(formats);
    EXPECT_EQ(VT_live_hpa_blocks(), blocks);
}

TEST_F(Datasets, UnknownNamesAndEmptyListsAreNoFailures) {
    // Values no call would leave by chance; an unknown name has to turn them into 0 while the
    // status stays 0. A caller must therefore test the tag and not only the status.
    tag_t type = 99, tool = 99;
    EXPECT_EQ(DSK_find_datasettype("text", &type), 0) << "names are compared with their case";
    EXPECT_EQ(type, 0u);
    tag_t bare = VT_define_dataset_type("Bare", nullptr, 0, 0, nullptr);
    ASSERT_EQ(DSK_ask_datasettype_def_tool(bare, &tool), 0);
    EXPECT_EQ(tool, 0u);
    int n = 5;
    // Any address that is not null will do here; the empty list has to replace it with null.
    char** list = reinterpret_cast<char**>(&n);
    ASSERT_EQ(DSK_ask_datasettype_refs(bare, &n, &list), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(list, nullptr);
    char** templates = nullptr;
    char** formats = nullptr;
    // The name belongs to the type but has no templates, which reads as an empty list and not as a
    // failure.
    ASSERT_EQ(DSK_ask_datasettype_file_refs(pdf_type, "PDF_Reference", &n, &templates, &formats), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(templates, nullptr);
    EXPECT_EQ(DSK_ask_datasettype_def_tool(file, &tool), 515146) << "not a dataset type";
}

TEST_F(Datasets, CreationGivesANewLockedDatasetWithoutToolFormatOrReferences) {
    tag_t ds = 0;
    ASSERT_EQ(DSK_create_dataset_with_id(pdf_type, "Drawing", nullptr, nullptr, nullptr, &ds), 0);
    EXPECT_STREQ(VT_get_prop_string(ds, "object_name"), "Drawing");
    EXPECT_STREQ(VT_get_prop_string(ds, "object_desc"), "") << "a null description is the empty text";
    EXPECT_STREQ(VT_get_prop_string(ds, "object_type"), "PDF");
    // The type has a default tool, but creation does not put it on the dataset; a caller who wants
    // it has to ask for it and set it.
    EXPECT_EQ(VT_dataset_tool(ds), 0u);
    EXPECT_STREQ(VT_dataset_format(ds), "");
    EXPECT_EQ(VT_dataset_ref_count(ds), 0);

    tag_t none = 0;
    EXPECT_EQ(DSK_find_dataset("Drawing", &none), 0);
    EXPECT_EQ(none, 0u) << "an unsaved dataset is not found";
    // Here the tag given as the type is a file object. This answers 39014, whereas the type
    // queries answer 515146 for the same mistake.
    EXPECT_EQ(DSK_create_dataset_with_id(file, "X", nullptr, nullptr, nullptr, &ds), 39014);
    EXPECT_EQ(DSK_create_dataset_with_id(pdf_type, std::string(129, 'n').c_str(), nullptr, nullptr, nullptr, &ds),
              2010);
}

TEST_F(Datasets, ToolFormatAndRevisionLimit) {
    tag_t ds = create(pdf_type, "D");
    EXPECT_EQ(DSK_set_dataset_tool(ds, pdf_tool), 0);
    EXPECT_EQ(VT_dataset_tool(ds), pdf_tool);
    EXPECT_EQ(DSK_set_dataset_tool(ds, 0), 515146);

    // 32 characters are the most a format may have. The 33rd gives 2010, and the format set before
    // stays in place instead of being cut or cleared.
    std::string longest(32, 'f');
    EXPECT_EQ(DSK_set_dataset_format(ds, longest.c_str()), 0);
    EXPECT_EQ(VT_dataset_format(ds), longest);
    EXPECT_EQ(DSK_set_dataset_format(ds, (longest + "g").c_str()), 2010);
    EXPECT_EQ(VT_dataset_format(ds), longest);

    int limit = 0;
    ASSERT_EQ(DSK_ask_dataset_def_rev_limit(&limit), 0);
    // The value after a reset, which holds until the test sets another.
    EXPECT_EQ(limit, 3);
    VT_set_default_revision_limit(7);
    ASSERT_EQ(DSK_ask_dataset_def_rev_limit(&limit), 0);
    EXPECT_EQ(limit, 7);
}

TEST_F(Datasets, NamedReferencesKeepTheirOrder) {
    tag_t ds = create(pdf_type, "D");
    ASSERT_EQ(DSK_add_dataset_named_ref(ds, "PDF_Reference", DSK_PART_OF, file), 0);
    ASSERT_EQ(DSK_add_dataset_named_ref(ds, "Thumbnail", 4, other), 0);
    int count = 0;
    ASSERT_EQ(DSK_ask_dataset_ref_count(ds, &count), 0);
    EXPECT_EQ(count, 2);

    tag_t fresh = VT_create_object("RombFile", "RombFile");
    // The old object is named along with the reference. The new one takes over position 0, so
    // "Thumbnail" keeps position 1.
    ASSERT_EQ(DSK_replace_dataset_named_ref(ds, file, "PDF_Reference", 3, fresh), 0);
    const char* name = nullptr;
    int type = 0;
    EXPECT_EQ(VT_dataset_ref(ds, 0, &name, &type), fresh) << "the replaced reference keeps its place";
    EXPECT_STREQ(name, "PDF_Reference");
    EXPECT_EQ(type, 3);

    // Room for the longest reference name and its closing null, as the call copies the name into
    // the caller's buffer.
    char found[DSK_REF_NAME_SIZE + 1];
    tag_t obj = 0;
    ASSERT_EQ(DSK_find_dataset_named_ref(ds, 1, found, &type, &obj), 0);
    EXPECT_STREQ(found, "Thumbnail");
    EXPECT_EQ(obj, other);
    // Positions count from 0, so with two references 2 is the first one past the end.
    EXPECT_EQ(DSK_find_dataset_named_ref(ds, 2, found, &type, &obj), 9037);

    ASSERT_EQ(DSK_remove_dataset_named_ref(ds, "PDF_Reference"), 0);
    EXPECT_EQ(VT_dataset_ref_count(ds), 1);
    EXPECT_TRUE(VT_object_exists(fresh)) << "removing a reference keeps its object";
    // The name was used by one reference only, so a second removal finds nothing.
    EXPECT_EQ(DSK_remove_dataset_named_ref(ds, "PDF_Reference"), 9037);
}

TEST_F(Datasets, NamedReferenceRefusals) {
    tag_t ds = create(pdf_type, "D");
    // Creating the dataset may have left errors behind, so the new one is looked for at this
    // position.
    int errors = VT_error_count();
    int type = 42;
    tag_t obj = 42;
    EXPECT_EQ(DSK_ask_dataset_named_ref(ds, "PDF_Reference", &type, &obj), 9037);
    EXPECT_EQ(type, 42);
    EXPECT_EQ(obj, 42u) << "a failing call writes nothing";
    ASSERT_EQ(VT_error_count(), errors + 1);
    EXPECT_EQ(VT_error_code(errors), 9037);

    // "Text" is a reference name of another type, and the lower-case spelling fails because case
    // counts.
    EXPECT_EQ(DSK_add_dataset_named_ref(ds, "Text", DSK_PART_OF, file), DSK_ref_name_not_of_type);
    EXPECT_EQ(DSK_add_dataset_named_ref(ds, "pdf_reference", DSK_PART_OF, file), DSK_ref_name_not_of_type);
    EXPECT_EQ(DSK_add_dataset_named_ref(ds, "PDF_Reference", DSK_PART_OF, 0), 515146);
    // There is nothing to replace yet; the call answers 9037 and does not add the reference
    // instead.
    EXPECT_EQ(DSK_replace_dataset_named_ref(ds, file, "PDF_Reference", 2, other), 9037);
    EXPECT_EQ(VT_dataset_ref_count(ds), 0);
}

TEST_F(Datasets, CopySharesTheSourcesObjects) {
    tag_t ds = create(pdf_type, "Source");
    ASSERT_EQ(DSK_set_dataset_tool(ds, pdf_tool), 0);
    ASSERT_EQ(DSK_set_dataset_format(ds, "PDF"), 0);
    ASSERT_EQ(DSK_add_dataset_named_ref(ds, "PDF_Reference", DSK_PART_OF, file), 0);
    tag_t copy = 0;
    ASSERT_EQ(DSK_copy_dataset_with_id(ds, "Copy", nullptr, nullptr, &copy), 0);
    EXPECT_NE(copy, ds);
    EXPECT_STREQ(VT_get_prop_string(copy, "object_name"), "Copy");
    // A null description takes over that of the source, "desc" from create(); at creation a null
    // gives the empty text.
    EXPECT_STREQ(VT_get_prop_string(copy, "object_desc"), "desc");
    EXPECT_EQ(VT_dataset_tool(copy), pdf_tool);
    EXPECT_STREQ(VT_dataset_format(copy), "PDF");
    // The copy refers to the same file object and not to a duplicate, so a change to that file is
    // seen through both datasets.
    EXPECT_EQ(VT_dataset_ref(copy, 0, nullptr, nullptr), file);
    EXPECT_EQ(DSK_copy_dataset_with_id(file, "X", nullptr, nullptr, &copy), 515146);
}

TEST_F(Datasets, FindDatasetTakesTheFirstSavedOfTheName) {
    // Objects made this way count as saved, unlike those of DSK_create_dataset_with_id, which a
    // search does not find until they are saved.
    tag_t first = VT_create_object("Dataset", "PDF");
    VT_set_prop_string(first, "object_name", "Report");
    tag_t second = VT_create_object("Dataset", "PDF");
    VT_set_prop_string(second, "object_name", "Report");
    tag_t ds = 0;
    ASSERT_EQ(DSK_find_dataset("Report", &ds), 0);
    EXPECT_EQ(ds, first);
    ASSERT_EQ(DSK_find_dataset("report", &ds), 0);
    EXPECT_EQ(ds, 0u);
}

TEST_F(Datasets, ResetForgetsTypesAndTools) {
    VT_reset();
    tag_t type = 1;
    ASSERT_EQ(DSK_find_datasettype("PDF", &type), 0);
    EXPECT_EQ(type, 0u);
    int n = 0;
    char** list = nullptr;
    // The tag was valid in SetUp; after the reset it stands for no tool, so tags must not be kept
    // across a reset.
    EXPECT_EQ(DSK_ask_tool_output_formats(pdf_tool, &n, &list), 515146);
}

}  // namespace
