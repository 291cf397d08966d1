// The new dataset operation and the dataset look-up by name and type.
#include "HXDatasetUtil.h"
#include "NewDatasetOperation.h"

#include <velmora/dsk.h>
#include <velmora/testing_datasets.h>

#include "handler_fixture.hpp"

namespace {

// Imports small text files into datasets and checks the outcome: the named reference, the
// versions, the stored content and the lock. import() is the common path: it builds the operation,
// runs it, passes the status out through a pointer and returns the dataset, which is 0 if none was
// made. Base 0 asks for a new dataset; any other base gets the file as a further version. SetUp()
// has to define the Text type and set the store directory first, because content_of() reads the
// stored copy from there.
class NewDatasetTest : public jolvtest::HandlerTest {
protected:
    void SetUp() override {
        jolvtest::HandlerTest::SetUp();
        VT_seed_text_dataset_type();
        VT_set_file_store_dir(store_.path().c_str());
    }
    std::string file(const char* name, const char* content) {
        std::string path = files_.file(name);
        jolvtest::write_file(path, content);
        return path;
    }
    // Imports the file into a new dataset (base 0) or into the base; the dataset that holds it.
    tag_t import(const std::string& path, tag_t base, int* status, const char* name = "LOG",
                 const char* type = "Text") {
        // The name is passed twice, as the dataset's name and as its description. The tag is read
        // while the operation still exists, since it is local to this function.
        NewDatasetOperation op(name, name, type, "Text", 4096, path.c_str(), base);
        *status = op.importDataset();
        return op.m_tagNewDataset;
    }
    static std::string content_of(tag_t dataset) {
        int type = 0;
        const char* name = nullptr;
        // Only the first reference is read. A dataset without a stored file gives an empty text,
        // so comparing with real content fails instead of crashing.
        tag_t file = VT_dataset_ref(dataset, 0, &name, &type);
        const char* stored = VT_file_stored_path(file);
        return stored ? jolvtest::read_file(stored) : "";
    }
    jolvtest::TempDir files_, store_;
};

TEST_F(NewDatasetTest, WithoutBaseMakesADatasetWithTheDefaultToolAndFirstFormat) {
    // Starting at -1 makes sure a 0 was really set by the import.
    int status = -1;
    tag_t ds = import(file("a.log", "first"), 0, &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(ds, 0u);
    EXPECT_STREQ(VT_get_prop_string(ds, "object_name"), "LOG");
    EXPECT_STREQ(VT_get_prop_string(ds, "object_desc"), "LOG");
    EXPECT_NE(VT_dataset_tool(ds), 0u);
    EXPECT_STREQ(VT_dataset_format(ds), "TEXT");
    ASSERT_EQ(VT_dataset_ref_count(ds), 1);
    const char* name = nullptr;
    int type = 0;
    tag_t f = VT_dataset_ref(ds, 0, &name, &type);
    EXPECT_STREQ(name, "Text");
    EXPECT_EQ(type, 2);
    EXPECT_EQ(VT_file_type(f), 4096);
    EXPECT_EQ(content_of(ds), "first");
    EXPECT_TRUE(VT_is_saved(ds));
    EXPECT_EQ(VT_lock_holder(ds), 0);  // given back after the save
}

// Without a base there is no search for an existing dataset of that name, so the same name ends up
// on two datasets. Reusing one is up to the caller, who must pass it as base.
TEST_F(NewDatasetTest, TwoImportsWithoutBaseMakeTwoDatasetsAndExitTheModuleEachTime) {
    int status = -1;
    tag_t first = import(file("a.log", "1"), 0, &status);
    tag_t second = import(file("b.log", "2"), 0, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(first, second);
    const tag_t* all = nullptr;
    EXPECT_EQ(VT_datasets_named("LOG", &all), 2);
    EXPECT_EQ(VT_call_count("DSK_exit_module"), 2);
}

// The new file takes the place of the old one in a new version, so there is still one reference,
// not two.
TEST_F(NewDatasetTest, WithBaseTheFileReplacesTheReferenceInTheNewestVersion) {
    int status = -1;
    tag_t base = import(file("a.log", "old"), 0, &status);
    ASSERT_EQ(status, 0);
    tag_t result = import(file("b.log", "new"), base, &status);
    ASSERT_EQ(status, 0);
    tag_t anchor = 0, newest = 0;
    int versions = 0;
    ASSERT_EQ(DSK_ask_dataset_anchor(base, &anchor), 0);
    ASSERT_EQ(DSK_count_anchor_revisions(anchor, &versions), 0);
    // Versions are numbered from 0, so with two of them the newest is 1 and the older one is 0.
    ASSERT_EQ(DSK_ask_anchor_revision(anchor, versions - 1, &newest), 0);
    EXPECT_EQ(versions, 2);
    EXPECT_EQ(result, newest);
    EXPECT_EQ(VT_dataset_ref_count(result), 1);
    EXPECT_EQ(content_of(result), "new");
    tag_t older = 0;
    ASSERT_EQ(DSK_ask_anchor_revision(anchor, 0, &older), 0);
    EXPECT_EQ(content_of(older), "old");  // the previous version keeps its file
}

// The base has no reference to replace, so the file has to be added. The test expects the same
// result as after a replacement: one reference with the new content.
TEST_F(NewDatasetTest, BaseWithoutTheReferenceGetsTheFileAdded) {
    tag_t base = dataset("LOG");
    int status = -1;
    tag_t result = import(file("a.log", "x"), base, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(VT_dataset_ref_count(result), 1);
    EXPECT_EQ(content_of(result), "x");
}

// The dataset type has the right reference name and a tool, and lacks only a format. The import
// stops before a dataset is made or a file is brought in, so nothing has to be undone.
TEST_F(NewDatasetTest, ToolWithoutFormatsMakesNothingAndReports919209) {
    tag_t tool = VT_define_tool("NoFormats", 0, nullptr);
    const char* refs[] = {"Text"};
    VT_define_dataset_type("Plain", nullptr, tool, 1, refs);
    int status = -1;
    tag_t ds = import(file("a.log", "x"), 0, &status, "LOG", "Plain");
    EXPECT_EQ(status, 919209);
    EXPECT_EQ(ds, 0u);
    const tag_t* all = nullptr;
    EXPECT_EQ(VT_datasets_named("LOG", &all), 0);
    ASSERT_GE(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), 919209);
    EXPECT_EQ(VT_call_count("FXR_import_file"), 0);
}

// The base is an existing dataset, and the step that adds the file to it is made to fail. That
// step's status must come back unchanged, and the base must not stay locked for others.
TEST_F(NewDatasetTest, FailingStepEndsTheImportAndGivesTheLockBack) {
    tag_t base = dataset("LOG");
    VT_fail_call("DSK_add_dataset_named_ref", 1, 515180);
    int status = -1;
    import(file("a.log", "x"), base, &status);
    EXPECT_EQ(status, 515180);
    EXPECT_EQ(VT_lock_holder(base), 0);
}

// A dataset with the right name but another type does not count. Finding nothing is not an error:
// the status is 0 and the result is set to 0, which is why found starts at 1.
TEST_F(NewDatasetTest, FindDatasetTakesTheFirstOfTheTypeAndItsNewestVersion) {
    VT_define_dataset_type("Other", nullptr, 0, 0, nullptr);
    dataset("X", "Other");
    tag_t found = 1;
    EXPECT_EQ(HXDatasetUtil::findDataset("Text", "X", &found), 0);
    EXPECT_EQ(found, 0u);
    int status = -1;
    tag_t text = import(file("a.log", "x"), 0, &status, "X");
    import(file("b.log", "y"), text, &status, "X");
    EXPECT_EQ(HXDatasetUtil::findDataset("Text", "X", &found), 0);
    // After the second import has added a version, the look-up still gives the tag that the first
    // import returned.
    EXPECT_EQ(found, text);
    EXPECT_EQ(HXDatasetUtil::findDataset("Text", "nothing", &found), 0);
    EXPECT_EQ(found, 0u);
}

}  // namespace
