// Attached files of a mail: the export preference's rows, the mail's folders and archive, the
// attachment list and the names shown in the line.
#include <archive.h>
#include <archive_entry.h>

#include <velmora/dsk.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dataset_fixture.hpp"
#include "jolv_report_keywords.hpp"
#include "jolv_string_list.hpp"

namespace {

using Texts = std::vector<std::string>;

// lstat does not follow links, so a symbolic link counts as existing even when its target is gone.
bool exists(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

// The entry names of a 7z archive, read back with libarchive.
Texts archive_entries(const std::string& path) {
    // An archive that cannot be opened gives an empty list. Reading ends at the first header
    // result other than ARCHIVE_OK, be it the end or an error, so a damaged archive shows up as
    // missing names.
    Texts names;
    archive* a = archive_read_new();
    archive_read_support_format_7zip(a);
    if (archive_read_open_filename(a, path.c_str(), 16384) == ARCHIVE_OK) {
        archive_entry* e = nullptr;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            names.push_back(archive_entry_pathname(e));
            archive_read_data_skip(a);
        }
    }
    archive_read_free(a);
    return names;
}

// A test sets the preference with rows(), builds datasets with pdf() and runs export_files(). All
// exports of one test share count, max and list, so attachments() shows what they gathered
// together, as for one mail with several objects.
class ExportTest : public jolvtest::DatasetTest {
protected:
    void SetUp() override {
        DatasetTest::SetUp();
        // The trailing slash is needed, since paths are formed by plain appending, as in base +
        // "Doc". The archive lies beside this folder and is only named here, not created.
        base = out.path() + "/send_mail_u_1/";
        zip = out.path() + "/send_mail_u_1.7z";
        mkdir(base.c_str(), 0700);
    }
    void TearDown() override {
        JOLV_free_string_list(&max, &count, &list);
        DatasetTest::TearDown();
    }
    // A row reads type;reference, with an optional third part that asks for packing. The pointers
    // in v borrow from values and hold only for this call.
    void rows(const Texts& values) {
        std::vector<const char*> v;
        for (const std::string& s : values) v.push_back(s.c_str());
        VT_set_preference("JOLV_AH_SEND_MAIL_EXPORT", static_cast<int>(v.size()), v.data());
    }
    // A PDF dataset holding a file object per name under PDF_Reference.
    tag_t pdf(const char* name, const Texts& files) {
        // The content is derived from the file name, so a test can tell from an exported file
        // which source it came from.
        tag_t ds = dataset("PDF", name);
        for (const std::string& f : files)
            VT_add_dataset_ref(ds, "PDF_Reference", DSK_PART_OF, file_object(f.c_str(), ("content of " + f).c_str()));
        return ds;
    }
    // The export of one object; the value ("<null>" for none).
    std::string export_files(tag_t object, int expected_status = 0) {
        // Built on every call from the current base and zip, so a test can redirect either one
        // before it exports.
        AttachmentExport files{base.c_str(), zip.c_str(), "JOLV_AH_SEND_MAIL_EXPORT", &count, &max, &list};
        char* value = nullptr;
        EXPECT_EQ(ExportAndListFiles(object, files, &value), expected_status);
        // "<null>" keeps a missing value apart from an empty one. The text is copied before the
        // value is freed.
        std::string text = value ? value : "<null>";
        HPA_free(value);
        return text;
    }
    Texts attachments() const { return Texts(list, list + count); }

    jolvtest::TempDir out;
    std::string base, zip;
    // The three belong together and must start as zero, zero and null; the export fills them
    // through pointers and TearDown frees them.
    int count = 0, max = 0;
    char** list = nullptr;
};

// The counter goes behind the extension, a.pdf_1. The value shows bare file names, while the
// attachment list holds full paths.
TEST_F(ExportTest, TwoFilesOfOneNameGetACounterAndAreBothListed) {
    rows({"PDF;PDF_Reference"});
    tag_t ds = pdf("Doc", {"a.pdf", "a.pdf"});
    EXPECT_EQ(export_files(ds), "a.pdf,a.pdf_1");
    EXPECT_EQ(attachments(), (Texts{base + "Doc/a.pdf", base + "Doc/a.pdf_1"}));
    EXPECT_EQ(jolvtest::read_file(base + "Doc/a.pdf_1"), "content of a.pdf");
    EXPECT_EQ(count_in_log("File <" + base + "Doc/a.pdf> already exists\n"), 1);
    EXPECT_EQ(count_in_log("File will be: <" + base + "Doc/a.pdf_1> \n"), 1);
    EXPECT_EQ(count_in_log("2 named references with ref=PDF_Reference found for dataset\n"), 1);
}

// Slash and backslash become an underscore and a line break becomes a space, while the dots stay.
// The row's lower case "pdf" still matches the dataset type PDF.
TEST_F(ExportTest, TheUploadersFileNameStaysInsideTheFolder) {
    rows({"pdf;PDF_Reference"});
    tag_t ds = pdf("Doc", {"../x/y.pdf", "a\\b\nc.pdf"});
    EXPECT_EQ(export_files(ds), ".._x_y.pdf,a_b c.pdf");
    EXPECT_TRUE(exists(base + "Doc/.._x_y.pdf"));
    EXPECT_TRUE(exists(base + "Doc/a_b c.pdf"));
    // Seen from the Doc folder, "../x/y.pdf" would have led here.
    EXPECT_FALSE(exists(base + "x"));
}

// Each dataset runs the archiver once on the same archive, which is listed only once. The space
// and the slash in the dataset names become underscores, and the shown names carry the folder so
// that they match the entries.
TEST_F(ExportTest, APackedRowAddsTheArchiveOnceAndShowsTheNamePart) {
    rows({"PDF;PDF_Reference;7z"});
    tag_t first = pdf("Doc one", {"a.pdf"});
    tag_t second = pdf("Doc/two", {"b.pdf"});
    EXPECT_EQ(export_files(first), "Doc_one/a.pdf");
    EXPECT_EQ(export_files(second), "Doc_two/b.pdf");
    EXPECT_EQ(attachments(), Texts{zip});
    Texts entries = archive_entries(zip);
    // Sorted so that the test does not depend on the order in which the archiver stores entries.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (Texts{"Doc_one/", "Doc_one/a.pdf", "Doc_two/", "Doc_two/b.pdf"}));
    EXPECT_EQ(count_in_log("Zipping: "), 2);
    EXPECT_EQ(count_in_log("Zipping: 7zr a \"" + zip + "\" \"" + base + "zip/Doc_one\"\n"), 1);
}

// The row "x" has no reference part and adds nothing. "7Z-solid" also counts as packing, and the
// packed copy goes under zip/Doc, apart from the plain one in Doc. The value follows the rows; the
// list is sorted, and the archive comes first because '.' sorts before '/'.
TEST_F(ExportTest, RowsWithoutAndWithPackingExportTheFileTwice) {
    rows({"PDF;PDF_Reference", "x", "PDF;PDF_Reference;7Z-solid"});
    tag_t ds = pdf("Doc", {"a.pdf"});
    EXPECT_EQ(export_files(ds), "a.pdf,Doc/a.pdf");
    EXPECT_EQ(attachments(), (Texts{zip, base + "Doc/a.pdf"})) << "in byte order";
    EXPECT_TRUE(exists(base + "zip/Doc/a.pdf"));
}

// The archive's folder is missing, so the archiver returns 2. The file name is still in the value,
// but the archive is not listed.
TEST_F(ExportTest, AnArchiverFailureStores2010WithTheCommand) {
    rows({"PDF;PDF_Reference;7z"});
    zip = out.path() + "/no/such/folder/x.7z";
    tag_t ds = pdf("Doc", {"a.pdf"});
    EXPECT_EQ(export_files(ds, kExportFailed), "Doc/a.pdf");
    EXPECT_TRUE(attachments().empty());
    ASSERT_EQ(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(0), 2010);
    EXPECT_EQ(VT_error_severity(0), 3);
    EXPECT_EQ(std::string(VT_error_text(0)),
              "Error (2) during export compression: 7zr a \"" + zip + "\" \"" + base + "zip/Doc\"");
    EXPECT_EQ(count_in_log("7zr returned 2\n"), 1);
}

// Four objects are passed over with status 0: an item, a dataset whose type has no row, a dataset
// marked as cached, and an older version.
TEST_F(ExportTest, ObjectsThatExportNothing) {
    rows({"PDF;PDF_Reference"});
    tag_t text = dataset("Text", "T");
    VT_add_dataset_ref(text, "Text", DSK_PART_OF, file_object("t.txt"));
    tag_t cached = pdf("Cached", {"a.pdf"});
    VT_set_cached(cached, true);
    tag_t versioned = pdf("Old", {"a.pdf"});
    // Saving between the two refreshes creates a newer version, so the previous one can be asked
    // for below.
    ASSERT_EQ(PRV_refresh(versioned, true), 0);
    ASSERT_EQ(PRV_save(versioned), 0);
    ASSERT_EQ(PRV_refresh(versioned, false), 0);
    tag_t older = 0;
    ASSERT_EQ(DSK_ask_dataset_prev_rev(versioned, &older), 0);
    VT_item_t item = VT_build_item("Part", "P1", "Doc", "01");
    for (tag_t object : {item.item, text, cached, older}) {
        SCOPED_TRACE(object);
        EXPECT_EQ(export_files(object), "<null>");
    }
    EXPECT_TRUE(attachments().empty());
    EXPECT_EQ(VT_error_count(), 0);
    EXPECT_EQ(VT_call_count("FXR_export_file"), 0);
}

// The parent of the dataset folder is a plain file, so the folder cannot be created.
TEST_F(ExportTest, AFolderThatCannotBeMadeGives2010) {
    rows({"PDF;PDF_Reference"});
    jolvtest::write_file(out.path() + "/plain", "a file");
    base = out.path() + "/plain/";
    EXPECT_EQ(export_files(pdf("Doc", {"a.pdf"}), kExportFailed), "<null>");
    ASSERT_EQ(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(0), 2010);
    EXPECT_EQ(std::string(VT_error_text(0)), "Error during export folder creation ( " + base + "Doc )");
}

TEST_F(ExportTest, APathBeyondTheBuffersIsRefused) {
    rows({"PDF;PDF_Reference"});
    // Base and name together come to 1030 characters before the file name is added. This needs a
    // base shorter than that, as the subtraction is unsigned.
    std::string name(1030 - base.size(), 'n');
    EXPECT_EQ(export_files(pdf(name.c_str(), {"a.pdf"}), 1), "<null>");
    EXPECT_EQ(VT_error_count(), 0) << "nothing pushed";
    EXPECT_EQ(VT_call_count("FXR_export_file"), 0);
    EXPECT_EQ(count_in_log("The export path " + base + "nnn"), 1);
    EXPECT_TRUE(jolvtest::read_file(base).empty());
}

// The second export fails: a.pdf stays in both the value and the list, c.pdf is not tried, and the
// code reaches the caller.
TEST_F(ExportTest, AFailingExportStopsTheObjectButKeepsTheNamesSoFar) {
    rows({"PDF;PDF_Reference"});
    tag_t ds = pdf("Doc", {"a.pdf", "b.pdf", "c.pdf"});
    VT_fail_call("FXR_export_file", 2, 515183);
    EXPECT_EQ(export_files(ds, 515183), "a.pdf");
    EXPECT_EQ(attachments(), Texts{base + "Doc/a.pdf"});
    EXPECT_FALSE(exists(base + "Doc/c.pdf"));
}

// With the last two flags false and true, texts are kept sorted and once; with true and false,
// repeats are appended at the end.
TEST(StringList, GrowsBy200AndKeepsSortedTextsOnce) {
    VT_reset();
    int capacity = 0, count = 0;
    char** list = nullptr;
    bool added = false;
    EXPECT_EQ(AddToStringList("b", &capacity, &count, &list, &added, false, true), 0);
    EXPECT_TRUE(added);
    EXPECT_EQ(capacity, 200);
    // "b" is already there, and the empty and the null text are ignored, so only "a" and "c"
    // report as added.
    for (const char* text : std::vector<const char*>{"a", "b", "c", "", nullptr}) {
        AddToStringList(text, &capacity, &count, &list, &added, false, true);
        EXPECT_EQ(added, text && *text && std::string(text) != "b") << (text ? text : "null");
    }
    EXPECT_EQ(Texts(list, list + count), (Texts{"a", "b", "c"}));
    EXPECT_EQ(list[count], nullptr);
    for (int i = 0; i < 250; ++i) {
        AddToStringList("same", &capacity, &count, &list, &added, true, false);
        // One slot is reserved for the closing null pointer: 199 texts and the null fill 200
        // slots, so the 200th text needs the larger list.
        if (count == 199) {
            EXPECT_EQ(capacity, 200);
        }
        if (count == 200) {
            EXPECT_EQ(capacity, 400) << "grown when count + 1 reached the capacity";
        }
    }
    // The 3 sorted texts plus 250 repeats, which still fit the capacity of 400.
    EXPECT_EQ(count, 253);
    EXPECT_EQ(list[count], nullptr);
    EXPECT_STREQ(list[252], "same") << "unsorted texts go to the end";
    JOLV_free_string_list(&capacity, &count, &list);
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

}  // namespace
