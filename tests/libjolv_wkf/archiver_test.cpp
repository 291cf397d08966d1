// The archiver library: "7zr a <archive> <folder>" creates or extends a real 7z archive.
#include <l7z.h>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "test_env.hpp"

namespace {

using Entries = std::map<std::string, std::string>;  // path -> content ("" for folders)

// An archive that cannot be opened gives an empty map, so a comparison with expected entries fails
// instead of crashing. The map keeps one content per path: a later entry of the same path would
// overwrite the earlier one.
Entries read_back(const std::string& path) {
    Entries entries;
    archive* a = archive_read_new();
    archive_read_support_format_7zip(a);
    if (archive_read_open_filename(a, path.c_str(), 16384) == ARCHIVE_OK) {
        archive_entry* e = nullptr;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            std::string data;
            // archive_read_data returns the bytes read, 0 at the end of the entry and a negative
            // value on an error, so larger entries are gathered in pieces and folders stay "".
            char buffer[4096];
            la_ssize_t n;
            while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
            entries[archive_entry_pathname(e)] = data;
        }
    }
    archive_read_free(a);
    return entries;
}

// The words are laid out like argv, program name first, so the count is 4 and not 3.
int add(const std::string& archive_path, const std::string& folder) {
    const char* const words[] = {"7zr", "a", archive_path.c_str(), folder.c_str()};
    return l7z_command(4, words);
}

TEST(Archiver, CreatesThenExtendsTheArchiveReplacingEntriesOfTheSamePath) {
    jolvtest::TempDir dir;
    const std::string zip = dir.file("mail.7z");
    mkdir(dir.file("one").c_str(), 0700);
    mkdir(dir.file("one/sub").c_str(), 0700);
    jolvtest::write_file(dir.file("one/a.pdf"), "A");
    jolvtest::write_file(dir.file("one/sub/b.txt"), "B");
    ASSERT_EQ(add(zip, dir.file("one")), 0);
    EXPECT_EQ(read_back(zip), (Entries{{"one/", ""}, {"one/a.pdf", "A"}, {"one/sub/", ""}, {"one/sub/b.txt", "B"}}));
    mkdir(dir.file("two").c_str(), 0700);
    jolvtest::write_file(dir.file("two/c.pdf"), "C");
    // The archive still holds "A" at this point; only adding "one" again below brings in "A2".
    jolvtest::write_file(dir.file("one/a.pdf"), "A2");
    // The trailing slash must not change the stored paths: the entries are "two/" and "two/c.pdf",
    // just as "one" without a slash gives "one/".
    ASSERT_EQ(add(zip, dir.file("two/")), 0);
    ASSERT_EQ(add(zip, dir.file("one")), 0);
    EXPECT_EQ(read_back(zip), (Entries{{"one/", ""}, {"one/a.pdf", "A2"}, {"one/sub/", ""}, {"one/sub/b.txt", "B"},
                                      {"two/", ""}, {"two/c.pdf", "C"}}));
}

TEST(Archiver, FailuresLeaveAnExistingArchiveWhole) {
    jolvtest::TempDir dir;
    const std::string zip = dir.file("mail.7z");
    mkdir(dir.file("one").c_str(), 0700);
    jolvtest::write_file(dir.file("one/a.pdf"), "A");
    ASSERT_EQ(add(zip, dir.file("one")), 0);
    const Entries before = read_back(zip);
    EXPECT_EQ(add(zip, dir.file("missing")), 2);
    EXPECT_EQ(add(zip, dir.file("one/a.pdf")), 2) << "a file is no folder";
    // The parent folders of this archive do not exist, so it cannot be created.
    EXPECT_EQ(add(dir.file("no/such/x.7z"), dir.file("one")), 2);
    EXPECT_EQ(read_back(zip), before);
    // A file that is no archive must be refused and keep its bytes, not be replaced by a new
    // archive.
    jolvtest::write_file(dir.file("broken.7z"), "not an archive");
    EXPECT_EQ(add(dir.file("broken.7z"), dir.file("one")), 2);
    EXPECT_EQ(jolvtest::read_file(dir.file("broken.7z")), "not an archive");
    // An unserved command returns 1, distinct from the 2 of a failed add. The second call passes
    // the same words with a count of 3, which leaves "out" off.
    const char* const extract[] = {"7zr", "x", zip.c_str(), "out"};
    EXPECT_EQ(l7z_command(4, extract), 1) << "only adding is served";
    EXPECT_EQ(l7z_command(3, extract), 1);
}

}  // namespace
