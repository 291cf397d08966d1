/*
 * Checks JOLV_RealCopyDataset, which copies a dataset and gives the copy file objects of its own
 * instead of sharing those of the source. Each file is exported into a private directory below
 * VL_TMP_DIR, imported from there under a name built from the copy's name and the old extension,
 * and put in place of the old reference. On success the copy ends saved and unlocked. The fixture
 * points VL_TMP_DIR at a directory of the test's own, so that leftovers can be counted after both
 * successful and failed copies.
 */
#include <jolv/jolv_dataset_copy.h>

#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/testing.h>

#include <dirent.h>
#include <sys/stat.h>
#include <cstdlib>
#include <string>

#include "dataset_fixture.hpp"

namespace {

using jolvtest::DatasetTest;
using jolvtest::read_file;

class RealCopy : public DatasetTest {
protected:
    void SetUp() override {
        DatasetTest::SetUp();
        // The environment belongs to the whole process, so TearDown has to unset this again or
        // later tests would inherit the path.
        setenv("VL_TMP_DIR", tmp.path().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VL_TMP_DIR");
        DatasetTest::TearDown();
    }
    // Directories of copies left in the temporary directory (the log file lives there too).
    int entries_in_tmp() const { return copy_entries_in(tmp.path()); }
    // Takes the directory as a parameter because the path length test moves VL_TMP_DIR elsewhere.
    // A directory that cannot be opened counts as 0 entries.
    static int copy_entries_in(const std::string& dir) {
        int n = 0;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = d ? readdir(d) : nullptr)
            if (std::string(e->d_name).rfind("jolv_copy_", 0) == 0) ++n;
        if (d) closedir(d);
        return n;
    }
    // The file is the dataset's first reference, which is why the tests look it up at index 0, in
    // the source as well as in the copy.
    tag_t source_with(const char* original_name, const char* content = "drawing") {
        tag_t ds = dataset("PDF", "Source");
        VT_add_dataset_ref(ds, "PDF_Reference", DSK_PART_OF, file_object(original_name, content));
        return ds;
    }
    jolvtest::TempDir tmp;
};

TEST_F(RealCopy, FileReferencesGetNewFileObjectsNamedAfterTheCopy) {
    tag_t source = source_with("my drawing.pdf");
    tag_t old_file = VT_dataset_ref(source, 0, nullptr, nullptr);
    tag_t copy = 0;
    ASSERT_EQ(JOLV_RealCopyDataset(source, "A-100/1", &copy), 0);
    EXPECT_STREQ(VT_get_prop_string(copy, "object_name"), "A-100/1");
    tag_t file = VT_dataset_ref(copy, 0, nullptr, nullptr);
    EXPECT_NE(file, old_file);
    // The object name keeps "A-100/1" as given; in the file name the hyphen and the slash become
    // underscores, and ".pdf" is taken over from the source file.
    EXPECT_STREQ(VT_file_original_name(file), "A_100_1.pdf");
    std::string from = VT_file_source_path(file);
    EXPECT_EQ(from.rfind(tmp.path() + "/jolv_copy_", 0), 0u) << from;
    // The temporary file is named after the source file, with the blank replaced, and not after
    // the copy. The compared ending is 15 characters long, slash included.
    EXPECT_EQ(from.substr(from.size() - 15), "/my_drawing.pdf") << from;
    EXPECT_EQ(VT_file_type(file), FXR_binary_file) << "the first format of the file references";
    EXPECT_EQ(read_file(VT_file_stored_path(file)), "drawing");
    EXPECT_TRUE(VT_is_saved(file));
    // 0 means that nobody holds the lock; the failing import at the end of these tests leaves 1.
    EXPECT_EQ(VT_lock_holder(file), 0);
    EXPECT_TRUE(VT_is_saved(copy));
    EXPECT_EQ(VT_lock_holder(copy), 0);
    EXPECT_EQ(VT_dataset_ref(source, 0, nullptr, nullptr), old_file) << "the source is only read";
    EXPECT_STREQ(VT_file_original_name(old_file), "my drawing.pdf");
    EXPECT_EQ(entries_in_tmp(), 0) << "no temporary directory left behind";
}

TEST_F(RealCopy, FileTypeFromTheFirstFormat) {
    struct Case {
        const char* format;
        int file_type;
    } cases[] = {{"TEXT", FXR_text_file}, {"BINARY", FXR_binary_file}, {"PDF", 0}, {"text", 0}};
    for (const Case& c : cases) {
        // The second format is TEXT in every case, so an implementation that looked beyond the
        // first entry would give the wrong type for BINARY, PDF and text. An unknown format, or a
        // known one in lower case, gives 0.
        const char* formats[] = {c.format, "TEXT"};
        const char* templates[] = {"*", "*"};
        VT_set_dataset_type_file_refs("PDF", "PDF_Reference", 2, templates, formats);
        tag_t copy = 0;
        ASSERT_EQ(JOLV_RealCopyDataset(source_with("a.pdf"), "C", &copy), 0) << c.format;
        EXPECT_EQ(VT_file_type(VT_dataset_ref(copy, 0, nullptr, nullptr)), c.file_type) << c.format;
    }
}

TEST_F(RealCopy, NamesWithoutExtensionAndWithNonAsciiBytes) {
    tag_t copy = 0;
    // Without a point in the source name no extension is added, and the blank becomes an
    // underscore.
    ASSERT_EQ(JOLV_RealCopyDataset(source_with("README"), "New name", &copy), 0);
    EXPECT_STREQ(VT_file_original_name(VT_dataset_ref(copy, 0, nullptr, nullptr)), "New_name");
    // Two dots: the extension is what stands from the last one on; a copy's name with dots keeps them.
    ASSERT_EQ(JOLV_RealCopyDataset(source_with("part.v2.dwg"), "C", &copy), 0);
    EXPECT_STREQ(VT_file_original_name(VT_dataset_ref(copy, 0, nullptr, nullptr)), "C.dwg");
    ASSERT_EQ(JOLV_RealCopyDataset(source_with("part.v2.dwg"), "C.1", &copy), 0);
    EXPECT_STREQ(VT_file_original_name(VT_dataset_ref(copy, 0, nullptr, nullptr)), "C.1.dwg");
    ASSERT_EQ(JOLV_RealCopyDataset(source_with("archive.tar."), "C", &copy), 0);
    EXPECT_STREQ(VT_file_original_name(VT_dataset_ref(copy, 0, nullptr, nullptr)), "C.") << "a last dot alone";
    // The new original name holds 100 characters: one more is cut (here inside the extension).
    for (size_t length : {96, 97}) {
        const std::string name(length, 'N');
        // 96 characters plus ".dwg" make exactly 100 and stay whole; 97 make 101, so the name ends
        // in ".dw".
        ASSERT_EQ(JOLV_RealCopyDataset(source_with("a.dwg"), name.c_str(), &copy), 0);
        EXPECT_EQ(std::string(VT_file_original_name(VT_dataset_ref(copy, 0, nullptr, nullptr))),
                  (name + ".dwg").substr(0, 100));
    }
    // Replacement works on bytes: each of the two non-ASCII letters takes two bytes here and so
    // leaves two underscores, in the new name and in the temporary one.
    ASSERT_EQ(JOLV_RealCopyDataset(source_with("Ma\xc3\x9f.dwg"), "N\xc3\xa4", &copy), 0);
    tag_t file = VT_dataset_ref(copy, 0, nullptr, nullptr);
    EXPECT_STREQ(VT_file_original_name(file), "N__.dwg");
    std::string from = VT_file_source_path(file);
    EXPECT_EQ(from.substr(from.size() - 9), "/Ma__.dwg") << from;
}

TEST_F(RealCopy, ReferencesThatAreNoFilesOrHaveNoFileRefsStay) {
    tag_t ds = dataset("PDF", "Source");
    tag_t form = VT_create_workspace_object("Item Master", "F");
    tag_t thumb = file_object("t.png");
    // The two references fail for opposite reasons. The form sits under a name that has file
    // references but is no file; the thumbnail is a file, but its reference name has none for this
    // dataset type. The copy shares both objects with the source.
    VT_add_dataset_ref(ds, "PDF_Reference", DSK_PART_OF, form);
    VT_add_dataset_ref(ds, "Thumbnail", DSK_PART_OF, thumb);
    tag_t copy = 0;
    ASSERT_EQ(JOLV_RealCopyDataset(ds, "C", &copy), 0);
    EXPECT_EQ(VT_dataset_ref(copy, 0, nullptr, nullptr), form);
    EXPECT_EQ(VT_dataset_ref(copy, 1, nullptr, nullptr), thumb);
    EXPECT_NE(log().find("no FileRefs Found DSType=PDF namedref=Thumbnail\n"), std::string::npos);
    EXPECT_EQ(VT_call_count("FXR_export_file"), 0);
}

TEST_F(RealCopy, ADatasetWithoutReferences) {
    tag_t copy = 0;
    ASSERT_EQ(JOLV_RealCopyDataset(dataset("PDF", "Empty"), "C", &copy), 0);
    EXPECT_EQ(VT_dataset_ref_count(copy), 0);
    // With no reference to replace, the copy must still go through the final save and unlock.
    EXPECT_TRUE(VT_is_saved(copy));
    EXPECT_EQ(VT_lock_holder(copy), 0);
}

// A temporary directory of exactly `length` characters, made of folders below `under` (made too).
std::string directory_of_length(const std::string& under, size_t length) {
    // Adds folders until the path has the wanted length. A start already that long is returned as
    // it is, and the caller's size assertion catches one that is too long.
    std::string path = under;
    mkdir(path.c_str(), 0700);
    mkdir(path.c_str(), 0700);
    while (path.size() < length) {
        // Folder names are capped at 100 characters to stay within file name limits. If that
        // leaves the path one short, the next round would have room for a slash only, so the
        // current folder takes one more: from 10 to 112, "/" and 100 letters reach 111, and the
        // extra "d" completes it.
        const size_t rest = length - path.size() - 1;  // after the "/"
        path += "/" + std::string(rest > 100 ? 100 : rest, 'd');
        if (path.size() + 1 == length) path += "d";  // no last folder of an empty name
        mkdir(path.c_str(), 0700);
    }
    return path;
}

// The temporary path holds 260 characters: the private directory, "/" and the file's name, cut to fit. A
// temporary directory so long that not one byte of the name fits (the cut path would be the private
// directory itself or a file beside it) is refused: nothing exported, nothing left beside it.
TEST_F(RealCopy, ATemporaryDirectoryTooLongForTheFileIsRefused) {
    // The private directory's name ("jolv_copy_<pid>-<n>-<clock>-<host>") differs in length by a digit or
    // two from call to call: the cases stay that far from the edge.
    setenv("VL_TMP_DIR", tmp.path().c_str(), 1);
    // A normal copy made only to measure the private directory's name, whose length depends on
    // process, clock and host.
    tag_t probe = 0;
    ASSERT_EQ(JOLV_RealCopyDataset(source_with("my drawing.pdf"), "C", &probe), 0);
    const char* probe_path = VT_file_source_path(VT_dataset_ref(probe, 0, nullptr, nullptr));
    ASSERT_NE(probe_path, nullptr);
    const std::string probed = probe_path;
    // Finds the slash that ends the private directory's name and subtracts what stands before the
    // name. With a temporary path of 6 characters and the slash at 18, the name has 18 - 6 - 1 =
    // 11.
    const size_t name = probed.find('/', tmp.path().size() + 1) - tmp.path().size() - 1;  // of the private one
    ASSERT_GT(name, std::string("jolv_copy_").size()) << probed;
    // Keeps the unsigned subtractions in the table below from wrapping around.
    ASSERT_LT(name, 200u) << probed;
    struct Case {
        // With 248 - name the private directory takes 249 characters and its slash 250, leaving 10
        // of 260 for the file: "my_drawing.pdf" is cut to "my_drawing". With 263 - name the
        // private directory alone is 264 long, so nothing fits.
        size_t length;  // of the temporary directory; the private one adds "/" and its name
        bool copied;
    } cases[] = {{248 - name, true}, {263 - name, false}, {265 - name, false}, {272 - name, false}};
    for (const Case& c : cases) {
        const std::string dir = directory_of_length(tmp.path() + "/t" + std::to_string(c.length), c.length);
        ASSERT_EQ(dir.size(), c.length);
        setenv("VL_TMP_DIR", dir.c_str(), 1);
        // The probe and the copied case export files too; without the reset the export count of a
        // refused case would not be 0.
        VT_reset_call_counts();
        tag_t source = source_with("my drawing.pdf");
        tag_t old_file = VT_dataset_ref(source, 0, nullptr, nullptr);
        tag_t copy = 0;
        const int rc = JOLV_RealCopyDataset(source, "C", &copy);
        if (c.copied) {
            EXPECT_EQ(rc, 0) << c.length;
            const char* source_path = VT_file_source_path(VT_dataset_ref(copy, 0, nullptr, nullptr));
            // A std::string must not be built from a null pointer, so a missing path becomes a
            // readable text in the failure message.
            std::string from = source_path ? source_path : "(no copied file)";
            EXPECT_EQ(from.size(), 260u) << from;
            // 11 is the length of "/jolv_copy_".
            EXPECT_EQ(from.substr(0, c.length + 11), dir + "/jolv_copy_") << from;
        } else {
            EXPECT_EQ(rc, 1) << c.length;
            EXPECT_EQ(VT_call_count("FXR_export_file"), 0) << c.length;
            // The refusal comes after the dataset itself was copied, so the copy exists and still
            // refers to the source's file.
            EXPECT_EQ(VT_dataset_ref(copy, 0, nullptr, nullptr), old_file) << c.length;
            EXPECT_NE(log().find("The temporary path for my_drawing.pdf would be longer than 260 characters\n"),
                      std::string::npos)
                << c.length;
        }
        EXPECT_EQ(copy_entries_in(dir), 0) << c.length << ": nothing left in or beside the private directory";
    }
}

TEST_F(RealCopy, AFailingImportLeavesTheLockedCopyAndNoTemporaryFile) {
    VT_fail_call("FXR_import_file", 1, 515182);
    tag_t copy = 0;
    EXPECT_EQ(JOLV_RealCopyDataset(source_with("a.pdf"), "C", &copy), 515182);
    // The tag is handed out despite the error, so the caller can reach the unfinished copy, which
    // is still locked.
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(VT_lock_holder(copy), 1);
    // The export had already succeeded when the import failed, so its file and directory must be
    // removed on the error path as well.
    EXPECT_EQ(entries_in_tmp(), 0);
}

}  // namespace
