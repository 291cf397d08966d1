/*
 * Exports dataset files into a temporary folder through JOLV_exportImage and reads them back from
 * disk. The path buffer goes in holding the folder with its closing slash and must hold the same
 * text afterwards, though file names are built from it in between. A file is named after item id,
 * revision id and dataset name, joined by underscores. The return value 1 stands for a call that
 * exports nothing because its switch or revision does not fit.
 */
#include <jolv/jolv_image_export.h>

#include <velmora/dsk.h>
#include <velmora/testing.h>

#include <dirent.h>
#include <string>
#include <vector>

#include "dataset_fixture.hpp"

namespace {

using jolvtest::DatasetTest;
using jolvtest::read_file;

class ExportImage : public DatasetTest {
protected:
    void SetUp() override {
        DatasetTest::SetUp();
        // The item id holds a slash on purpose: it cannot stand in a file name and has to come out
        // as A_1.
        rev = VT_build_item("Item", "A/1", "Part", "B").revs[0];
        directory = out.path() + "/";
        copy_into_path(directory);
    }
    // The function takes a writable buffer of JOLV_EXPORT_PATH_SIZE, hence the copy out of the
    // string; snprintf cuts a longer text and still terminates it.
    void copy_into_path(const std::string& text) { snprintf(path, sizeof path, "%s", text.c_str()); }
    tag_t pdf_dataset(const char* name, const char* content) {
        tag_t ds = dataset("PDF", name);
        VT_add_dataset_ref(ds, "PDF_Reference", DSK_PART_OF, file_object("x.pdf", content));
        return ds;
    }
    // Names starting with a dot are skipped, which leaves out "." and "..". A folder that cannot
    // be opened gives an empty list.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        DIR* d = opendir(out.path().c_str());
        while (dirent* e = d ? readdir(d) : nullptr)
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        if (d) closedir(d);
        return names;
    }
    jolvtest::TempDir out;
    std::string directory;
    char path[JOLV_EXPORT_PATH_SIZE];
    tag_t rev = 0;
};

// The comparison is exact: "No" and "no " are refused like a null switch. Refusal comes before the
// item is even asked for, as the call count of 0 shows.
TEST_F(ExportImage, OnlyTheExactSwitchNoWithARevisionExports) {
    tag_t list[] = {pdf_dataset("Drawing", "pdf")};
    for (const char* sw : {"No", "no ", "yes", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(JOLV_exportImage(list, 1, path, "PDF_Reference", sw, rev), 1) << (sw ? sw : "null");
    EXPECT_EQ(JOLV_exportImage(list, 1, path, "PDF_Reference", "no", NULLTAG), 1);
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(VT_call_count("ART_ask_item_of_rev"), 0);
    EXPECT_EQ(std::string(path), directory);
}

TEST_F(ExportImage, EachDatasetUnderItemRevisionAndName) {
    tag_t list[] = {pdf_dataset("Drawing", "one"), pdf_dataset("Sheet 2", "two")};
    ASSERT_EQ(JOLV_exportImage(list, 2, path, "PDF_Reference", "no", rev), 0);
    EXPECT_EQ(read_file(directory + "A_1_B_Drawing"), "one") << "the slash of the item id is replaced";
    EXPECT_EQ(files().size(), 2u);
    EXPECT_EQ(std::string(path), directory) << "the directory text is back";
    EXPECT_NE(log().find("\nExported images:\n"), std::string::npos);
}

TEST_F(ExportImage, AnEmptyListAndAnExistingFile) {
    // No datasets is a success, and the null list is not read.
    EXPECT_EQ(JOLV_exportImage(nullptr, 0, path, "PDF_Reference", "no", rev), 0);
    jolvtest::write_file(directory + "A_1_B_Drawing", "kept");
    tag_t list[] = {pdf_dataset("Drawing", "new")};
    EXPECT_EQ(JOLV_exportImage(list, 1, path, "PDF_Reference", "no", rev), 0);
    EXPECT_EQ(read_file(directory + "A_1_B_Drawing"), "kept");
    // An existing file is left as it is and the call still returns 0; the platform's export is not
    // even started.
    EXPECT_EQ(VT_call_count("FXR_export_file"), 0);
}

TEST_F(ExportImage, TheWantedReferenceIsFoundWhereverItStands) {
    // The wanted reference stands second in the first dataset and first in the second one.
    tag_t first = dataset("PDF", "First");
    VT_add_dataset_ref(first, "Thumbnail", DSK_PART_OF, file_object("t.png", "thumb"));
    VT_add_dataset_ref(first, "PDF_Reference", DSK_PART_OF, file_object("a.pdf", "first pdf"));
    tag_t second = pdf_dataset("Second", "second pdf");
    tag_t list[] = {first, second};
    ASSERT_EQ(JOLV_exportImage(list, 2, path, "PDF_Reference", "no", rev), 0);
    EXPECT_EQ(read_file(directory + "A_1_B_First"), "first pdf");
    EXPECT_EQ(read_file(directory + "A_1_B_Second"), "second pdf");
    EXPECT_EQ(files().size(), 2u) << "the thumbnail is not exported";
}

}  // namespace
