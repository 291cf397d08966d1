/*
 * Checks how files get into the store and out of it, and how their names and stored copies behave.
 * Most tests import or create a file object in a temporary store, then compare the files on disk
 * with what the calls report. Refusals are checked for their side effects as well as their status:
 * outputs stay untouched, existing files keep their content and nothing is created. The file store
 * directory is shared state of the process, so each test sets it and gives it back, and a reset
 * deletes the stored copies.
 */
#include <velmora/fxr.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include "test_env.hpp"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using jolvtest::read_file;
using jolvtest::TempDir;
using jolvtest::write_file;

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_set_file_store_dir(store.path().c_str());
    }
    void TearDown() override { VT_set_file_store_dir(nullptr); }
    // Imports a file that is expected to be accepted. The descriptor must come back null, so there
    // is nothing for a caller to close.
    tag_t import(const std::string& path, const char* new_name = nullptr, int type = FXR_text_file) {
        tag_t f = 0;
        FXR_descriptor_t d = nullptr;
        EXPECT_EQ(FXR_import_file(path.c_str(), new_name, type, &f, &d), 0);
        EXPECT_EQ(d, nullptr);
        return f;
    }
    TempDir store, work;
};

TEST_F(Files, ImportKeepsACopyUnderTheOriginalName) {
    std::string src = work.file("my report.txt");
    write_file(src, "line 1\nline 2\n");
    tag_t f = import(src, nullptr, FXR_binary_file);
    ASSERT_NE(f, 0u);
    EXPECT_STREQ(VT_file_original_name(f), "my report.txt");
    EXPECT_EQ(VT_file_type(f), FXR_binary_file);
    ASSERT_NE(VT_file_stored_path(f), nullptr);
    std::string stored = VT_file_stored_path(f);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // stored path begins with the store directory.
    EXPECT_EQ(stored.rfind(store.path() + "/", 0), 0u) << stored;
    EXPECT_EQ(read_file(stored), "line 1\nline 2\n");
    EXPECT_STREQ(VT_file_source_path(f), src.c_str());

    // The source changes after the import. A store that only linked to it or remembered its path
    // would now read "changed".
    write_file(src, "changed");
    EXPECT_EQ(read_file(stored), "line 1\nline 2\n") << "the store holds a copy";

    char name[FXR_NAME_SIZE + 1];
    tag_t renamed = import(src, "other.txt");
    ASSERT_EQ(FXR_ask_original_file_name(renamed, name), 0);
    EXPECT_STREQ(name, "other.txt");
}

// Each refusal must leave the caller's tag at its earlier value of 77 and push exactly one error,
// so that one failure is not reported twice.
TEST_F(Files, ImportRefusals) {
    std::string src = work.file("a.txt");
    write_file(src, "x");
    // One character more than the longest accepted name, which has 256.
    const std::string too_long(257, 'n');
    struct Case {
        const char* what;
        std::string path;
        const char* new_name;
        int type;
        int code;
    } cases[] = {
        {"missing file", work.file("missing.txt"), nullptr, FXR_text_file, FXR_file_not_readable},
        {"a directory", work.path(), nullptr, FXR_text_file, FXR_file_not_readable},
        {"unknown file type", src, nullptr, 17, 33080},
        {"a new name with a path", src, "../escape.txt", FXR_text_file, 33080},
        {"a new name too long", src, too_long.c_str(), FXR_text_file, 2010},
    };
    for (const Case& c : cases) {
        tag_t f = 77;
        int errors = VT_error_count();
        EXPECT_EQ(FXR_import_file(c.path.c_str(), c.new_name, c.type, &f, nullptr), c.code) << c.what;
        EXPECT_EQ(f, 77u) << c.what;
        EXPECT_EQ(VT_error_count(), errors + 1) << c.what;
    }
}

TEST_F(Files, ExportNeverWritesAnExistingPath) {
    tag_t f = VT_create_file_object("a.txt", "content", FXR_text_file);
    std::string target = work.file("out.txt");
    ASSERT_EQ(FXR_export_file(f, target.c_str()), 0);
    EXPECT_EQ(read_file(target), "content");

    write_file(target, "kept");
    EXPECT_EQ(FXR_export_file(f, target.c_str()), FXR_file_exists);
    EXPECT_EQ(read_file(target), "kept");

    std::string elsewhere = work.file("elsewhere.txt");
    std::string link = work.file("link.txt");
    // The link's target does not exist, so an existence check that follows links would find the
    // path free and the export would create the target. The link itself has to count as an
    // existing path.
    ASSERT_EQ(symlink(elsewhere.c_str(), link.c_str()), 0);
    EXPECT_EQ(FXR_export_file(f, link.c_str()), FXR_file_exists) << "a dangling link is not followed";
    EXPECT_NE(access(elsewhere.c_str(), F_OK), 0);

    EXPECT_EQ(FXR_export_file(f, work.file("no/such/dir.txt").c_str()), FXR_file_not_writable);
    // The target exists as well, so this status shows that the object is checked before the path.
    EXPECT_EQ(FXR_export_file(VT_create_object("Dataset", "Text"), target.c_str()), 515146);
}

TEST_F(Files, OriginalNameNeedsTheLockOfASavedFile) {
    tag_t saved = VT_create_file_object("a.txt", "x", FXR_text_file);
    // The created file object counts as saved and is not locked, so the rename is refused. The
    // freshly imported one below is not saved yet and can be renamed without a lock.
    EXPECT_EQ(FXR_set_original_file_name2(saved, "b.txt"), 7005);
    EXPECT_STREQ(VT_file_original_name(saved), "a.txt");

    std::string src = work.file("a.txt");
    write_file(src, "x");
    tag_t fresh = import(src);
    EXPECT_EQ(FXR_set_original_file_name2(fresh, "b.txt"), 0);
    EXPECT_STREQ(VT_file_original_name(fresh), "b.txt");
    EXPECT_EQ(FXR_set_original_file_name2(fresh, std::string(257, 'n').c_str()), 2010);

    // Has room for the longest name and its terminating null, which the last check fills with a
    // name of 256 characters.
    char name[FXR_NAME_SIZE + 1];
    std::string longest(256, 'l');
    ASSERT_EQ(FXR_set_original_file_name2(fresh, longest.c_str()), 0);
    ASSERT_EQ(FXR_ask_original_file_name(fresh, name), 0);
    EXPECT_EQ(std::string(name), longest);
}

TEST_F(Files, TextFilesAreWrittenLineByLine) {
    std::string path = work.file("list.txt");
    FXR_text_file_t file = nullptr;
    ASSERT_EQ(FXR_open_text_file(path.c_str(), &file), 0);
    EXPECT_EQ(VT_open_text_file_count(), 1);
    EXPECT_EQ(FXR_write_file_line(file, "first"), 0);
    // An empty line still writes its line end, which gives the second "\n" in "first\n\n".
    EXPECT_EQ(FXR_write_file_line(file, ""), 0);
    ASSERT_EQ(FXR_close_text_file(file), 0);
    EXPECT_EQ(read_file(path), "first\n\n");
    EXPECT_EQ(VT_open_text_file_count(), 0);
    EXPECT_EQ(FXR_write_file_line(file, "late"), 33080) << "a closed handle is refused";
    EXPECT_EQ(FXR_open_text_file(work.file("no/dir.txt").c_str(), &file), FXR_file_not_writable);
}

TEST_F(Files, ResetRemovesStoredCopies) {
    tag_t f = VT_create_file_object("a.txt", "x", FXR_text_file);
    // Copied into a string because the path is needed after the reset, when the file object is
    // gone.
    std::string stored = VT_file_stored_path(f);
    ASSERT_EQ(access(stored.c_str(), F_OK), 0);
    VT_reset();
    EXPECT_NE(access(stored.c_str(), F_OK), 0);
}

TEST(FileStoreDirectory, IsMadeUnderTheTemporaryDirectory) {
    TempDir tmp;
    // Set before the store directory is asked for, as that is when its place under the temporary
    // directory has to be known.
    setenv("VL_TMP_DIR", tmp.path().c_str(), 1);
    VT_reset();
    std::string dir = VT_file_store_dir();
    EXPECT_EQ(dir.rfind(tmp.path() + "/velmora_files.", 0), 0u) << dir;
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    VT_set_file_store_dir("/somewhere/else");
    EXPECT_NE(stat(dir.c_str(), &st), 0) << "the stand-in's own directory goes when another is set";
    VT_set_file_store_dir(nullptr);
    // The environment belongs to the whole process, and the directory it names is deleted when
    // this test ends, so it must not stay set.
    unsetenv("VL_TMP_DIR");
}

}  // namespace
