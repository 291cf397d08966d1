/*
 * Exercises the C-style helpers for text and for files. The parsers, the string replacement and
 * the file functions answer 0 for success and -1 for failure, whereas the character functions
 * return a count and edit the caller's buffer in place. The text tests are mostly tables that
 * compare both the result and what is left in the buffers. The file tests work inside a temporary
 * folder of their fixture and look at the disk after a failure too, because a refused call must
 * leave existing files as they were.
 */
#include <jolv/jolv_helpers.h>

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "full_disk.hpp"
#include "test_env.hpp"

using jolvtest::read_file;
using jolvtest::write_file;

namespace {

TEST(StringHelpersTest, IntegerParsing) {
    struct Case { const char* text; int result; int value; };
    // The characters are judged over the whole text, so "12a" and "1 " are refused although a
    // number stands in front. "1-2" consists of digits and signs and passes, and reading then
    // stops at the second sign and gives 1. The largest int is accepted and one more is refused,
    // not wrapped.
    const Case cases[] = {
        {"42", 0, 42}, {"-12", 0, -12}, {"+7", 0, 7}, {"007", 0, 7},
        {"1-2", 0, 1},                       // read as far as "%d" goes
        {"2147483647", 0, 2147483647},
        {"1.5", -1, 0}, {" 1", -1, 0}, {"1 ", -1, 0}, {"", -1, 0}, {"12a", -1, 0},
        {"+", -1, 0}, {"-", -1, 0}, {"+-5", -1, 0},
        {"2147483648", -1, 0}, {"99999999999999999999", -1, 0},  // beyond the int range
    };
    for (const auto& c : cases) {
        // Starts at 0, which is also the value expected after a refusal.
        int value = 0;
        EXPECT_EQ(JOLV_Get_Integer_Value_From_String(c.text, &value), c.result) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

TEST(StringHelpersTest, DoubleParsing) {
    struct Case { const char* text; int result; double value; };
    // Exponents are refused here although strtod would read "1e3", and a lone point or sign fails
    // for want of a digit. "1.5.2" has permitted characters only and is read up to the second
    // point.
    const Case cases[] = {
        {"+1.5", 0, 1.5}, {"-0.25", 0, -0.25}, {"3", 0, 3.0}, {".5", 0, 0.5}, {"1.5.2", 0, 1.5},
        {"1,5", -1, 0.0}, {"1e3", -1, 0.0}, {" 1.5", -1, 0.0}, {"", -1, 0.0}, {".", -1, 0.0}, {"-", -1, 0.0},
    };
    for (const auto& c : cases) {
        double value = 0.0;
        EXPECT_EQ(JOLV_Get_Double_Value_From_String(c.text, &value), c.result) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
    }
}

TEST(StringHelpersTest, ReplaceStringReplacesTheFirstOccurrenceAndCutsTheInput) {
    struct Case { const char* text; const char* search; const char* with; int result; const char* out; const char* left; };
    // On a match the result goes to out and the input is cut where the match began: "abXcdX" gives
    // "ab--cdX" and leaves "ab". Without a match neither buffer changes.
    const Case cases[] = {
        {"abXcdX", "X", "--", 0, "ab--cdX", "ab"},
        {"Xab", "X", "", 0, "ab", ""},
        {"abcXYZ", "XYZ", "1", 0, "abc1", "abc"},
        {"abc", "X", "--", -1, "<unchanged>", "abc"},
        {"abc", "", "--", -1, "<unchanged>", "abc"},   // an empty search text does not occur
    };
    for (const auto& c : cases) {
        char text[64];
        char out[64] = "<unchanged>";
        // The input must be a writable copy, because the call cuts it and the table's literals may
        // not be modified.
        std::snprintf(text, sizeof text, "%s", c.text);
        EXPECT_EQ(JOLV_Replace_String_In_String(text, c.search, c.with, out), c.result) << c.text;
        EXPECT_STREQ(out, c.out) << c.text;
        EXPECT_STREQ(text, c.left) << c.text;
    }
}

TEST(StringHelpersTest, CharacterReplacementAndRemoval) {
    struct Case { const char* text; char from; char to; int replaced; const char* after; };
    const Case replace[] = {{"a.b.c", '.', '/', 2, "a/b/c"}, {"abc", 'x', 'y', 0, "abc"}, {"", 'a', 'b', 0, ""}};
    for (const auto& c : replace) {
        std::string text = c.text;
        EXPECT_EQ(JOLV_Replace_Char_In_String(text.data(), c.from, c.to), c.replaced) << c.text;
        EXPECT_STREQ(text.c_str(), c.after);
    }
    // The same struct serves for removal: the target character is unused and the count is that of
    // the removed characters, 4 dashes in "a-b--c-".
    const Case remove[] = {{"a-b--c-", '-', 0, 4, "abc"}, {"abc", 'x', 0, 0, "abc"}, {"", 'a', 0, 0, ""}};
    for (const auto& c : remove) {
        std::string text = c.text;
        EXPECT_EQ(JOLV_Delete_Chars_From_String(text.data(), c.from), c.replaced) << c.text;
        // Compared through c_str, since the call moves the terminator forward while the
        // std::string still has its old size: 7 for "a-b--c-", although the text is now "abc".
        EXPECT_STREQ(text.c_str(), c.after);
    }
    EXPECT_EQ(JOLV_Replace_Char_In_String(nullptr, 'a', 'b'), 0);
    EXPECT_EQ(JOLV_Delete_Chars_From_String(nullptr, 'a'), 0);
}

TEST(StringHelpersTest, KillExtraChars) {
    struct Case { const char* text; const char* after; };
    const Case cases[] = {
        {"a b\"c-d.e/f:g<h>i?j\\k|l", "a_b_c_d_e_f_g_h_i_j_k_l"},
        {"*\tx_y", "*\tx_y"},  // asterisks, tabs and underscores stay
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // The result is the length of the text, not the number of replacements: the second row
        // returns 5 with nothing changed.
        EXPECT_EQ(JOLV_KillExtraChars(text.data()), static_cast<int>(text.size()));
        EXPECT_STREQ(text.c_str(), c.after) << c.text;
    }
}

TEST(StringHelpersTest, Utf8ToLatin1) {
    struct Case { std::string in; std::string out; };
    // A two-byte sequence is joined from the low bits of both bytes: C3 A4 gives C0 + 24 = E4 in
    // hex. Some literals are split before a letter because a hex escape takes in as many hex
    // digits as follow, so "\x9F" and "e" written together would form one oversized escape.
    const Case cases[] = {
        {"\xC3\xA4", "\xE4"},                          // a umlaut
        {"Stra\xC3\x9F" "e", "Stra\xDF" "e"},          // sharp s among plain text
        {"\xC3" "A", "\xC3" "A"},                      // a lead byte without continuation stays
        {"\xC3", "\xC3"},                              // a lead byte at the end stays
        {"\xE2\x82\xAC", "\x82\xAC"},                   // three-byte sequences do not come out right
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char out[32];
        JOLV_convert_UTF8_to_ISO(c.in.c_str(), out);
        EXPECT_EQ(std::string(out), c.out);
    }
}

TEST(StringHelpersTest, TrimBlanksAndTabs) {
    struct Case { const char* text; int left, right; const char* after; };
    // The two flags act independently, one for each end, and blanks inside the text stay. A text
    // of blanks alone becomes empty whichever end is trimmed.
    const Case cases[] = {
        {" \t ab c\t ", 1, 1, "ab c"},
        {" \t ab c\t ", 1, 0, "ab c\t "},
        {" \t ab c\t ", 0, 1, " \t ab c"},
        {" \t ab c\t ", 0, 0, " \t ab c\t "},
        {"   ", 1, 0, ""},
        {"   ", 0, 1, ""},
        {"\nx\n", 1, 1, "\nx\n"},  // only blanks and tabs
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        JOLV_Bereinige_String(text.data(), c.left, c.right);
        EXPECT_STREQ(text.c_str(), c.after) << '"' << c.text << "\" " << c.left << c.right;
    }
}

TEST(StringHelpersTest, CaseConversions) {
    using Convert = void (*)(char*);
    struct Case { Convert convert; const char* after; };
    // Three entry points exist for each direction, and the table holds them to the same result.
    const Case cases[] = {
        {CJOLV_String::string_to_lower, "abc-x1\xC4"}, {JOLV_StringToLower, "abc-x1\xC4"},
        {JOLV_Translate_String_To_Lower, "abc-x1\xC4"},
        {CJOLV_String::string_to_upper, "ABC-X1\xC4"}, {JOLV_StringToUpper, "ABC-X1\xC4"},
        {JOLV_Translate_String_To_Upper, "ABC-X1\xC4"},
    };
    for (const auto& c : cases) {
        std::string text = "aBc-X1\xC4";  // bytes above 127 stay in the default locale
        c.convert(text.data());
        EXPECT_EQ(text, c.after);
        // A null pointer must be accepted and ignored by each of the converters.
        c.convert(nullptr);
    }
}

// Googletest builds a new fixture object for each test, so the tests do not see one another's
// files.
class FileHelpersTest : public ::testing::Test {
protected:
    jolvtest::TempDir dir;
};

TEST_F(FileHelpersTest, CopyWithAndWithoutFailIfExists) {
    std::string from = dir.file("from.txt");
    // The explicit length of 11 keeps the zero byte and what follows it; a copy that treated the
    // content as text would stop after 3 bytes.
    write_file(from, std::string("new\0content", 11));
    struct Case { bool target_exists; int failIfExists; int result; std::string target_after; };
    // The old content is longer than the new 11 bytes, so an overwrite that did not shorten the
    // target would leave a visible tail.
    const Case cases[] = {
        {false, 0, 0, std::string("new\0content", 11)},
        {false, 1, 0, std::string("new\0content", 11)},
        {true, 0, 0, std::string("new\0content", 11)},  // overwritten
        {true, 1, -1, "old and longer content"},          // left untouched
    };
    int row = 0;
    for (const auto& c : cases) {
        // A new name for each row, so that a target left by one row does not count as existing in
        // the next. The increment happens here, so the messages below number the rows from 1.
        std::string to = dir.file("to" + std::to_string(row++) + ".txt");
        if (c.target_exists) write_file(to, "old and longer content");
        EXPECT_EQ(JOLV_Copy_File(from.c_str(), to.c_str(), c.failIfExists), c.result) << row;
        EXPECT_EQ(read_file(to), c.target_after) << row;
    }
}

TEST_F(FileHelpersTest, CopyFailuresTouchNothing) {
    std::string from = dir.file("from.txt");
    write_file(from, "content");
    std::string to = dir.file("to.txt");
    EXPECT_EQ(JOLV_Copy_File(dir.file("missing").c_str(), to.c_str(), 0), -1);
    // Had the target been opened before the source was checked, an empty file would remain here.
    EXPECT_NE(access(to.c_str(), F_OK), 0) << "no target for a missing source";
    EXPECT_EQ(JOLV_Copy_File(dir.path().c_str(), to.c_str(), 0), -1) << "a directory is no file to copy";
    EXPECT_NE(access(to.c_str(), F_OK), 0);
    EXPECT_EQ(JOLV_Copy_File(from.c_str(), dir.file("no/such/dir").c_str(), 0), -1);
    EXPECT_EQ(JOLV_Copy_File(from.c_str(), from.c_str(), 0), -1) << "copying a file onto itself";
    // Opening the target for writing would empty the source before it was read, so the content is
    // checked besides the result.
    EXPECT_EQ(read_file(from), "content");
    std::string link = dir.file("link.txt");
    // The names differ but lead to the same file, so comparing the two paths as text would not
    // catch this case.
    ASSERT_EQ(symlink(from.c_str(), link.c_str()), 0);
    EXPECT_EQ(JOLV_Copy_File(from.c_str(), link.c_str(), 0), -1) << "onto itself through another name";
    EXPECT_EQ(read_file(from), "content");
    EXPECT_EQ(JOLV_Copy_File(nullptr, to.c_str(), 0), -1);
    EXPECT_EQ(JOLV_Copy_File(from.c_str(), nullptr, 0), -1);
}

// A copy the disk cannot take whole fails and leaves no cut file: an overwritten target keeps its old
// content, a new one is not made, and no private file of the copy is left in the folder.
TEST_F(FileHelpersTest, CopyThatCannotBeWrittenWholeLeavesNoCutTarget) {
    std::string from = dir.file("from.txt");
    write_file(from, std::string(20000, 'x'));
    std::string old_target = dir.file("old.txt"), new_target = dir.file("new.txt");
    write_file(old_target, "old content");
    {
        // The limit of 4096 bytes lies below the 20000 of the source, so writing breaks off
        // partway. It applies to this block only, and the copy at the end of the test needs it
        // gone.
        jolvtest::FileSizeLimit limit(4096);
        EXPECT_EQ(JOLV_Copy_File(from.c_str(), old_target.c_str(), 0), -1);
        EXPECT_EQ(JOLV_Copy_File(from.c_str(), new_target.c_str(), 1), -1);
    }
    EXPECT_EQ(read_file(old_target), "old content");
    EXPECT_NE(access(new_target.c_str(), F_OK), 0);
    std::vector<std::string> names;
    if (DIR* folder = opendir(dir.path().c_str())) {
        // Skips "." and ".." but keeps longer names that begin with a dot, so a hidden leftover of
        // the copy would be found as well.
        while (dirent* entry = readdir(folder))
            if (entry->d_name[0] != '.' || std::strlen(entry->d_name) > 2) names.push_back(entry->d_name);
        closedir(folder);
    }
    // readdir promises no order, and the comparison needs one.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"from.txt", "old.txt"}));
    EXPECT_EQ(JOLV_Copy_File(from.c_str(), old_target.c_str(), 0), 0) << "with room the copy is made";
    EXPECT_EQ(read_file(old_target), std::string(20000, 'x'));
}

// A target the caller names is written, never replaced: a link there is followed (it stays, the file it
// names gets the copy), a named pipe gets the copy through its reader, a device is written in place; a
// full device fails the copy and stays.
TEST_F(FileHelpersTest, CopyOntoALinkAPipeOrADeviceLeavesItWhatItIs) {
    std::string from = dir.file("from.txt");
    write_file(from, "content\n");
    // Uses lstat so that a link is reported as a link and not as the file it names; 0 stands for a
    // path that cannot be examined.
    auto kind = [](const std::string& path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0u;
    };
    ASSERT_EQ(mkdir(dir.file("own").c_str(), 0755), 0);
    const std::string target = dir.file("own/target.txt"), link = dir.file("link.txt");
    write_file(target, "old and longer content\n");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(JOLV_Copy_File(from.c_str(), link.c_str(), 0), 0);
    EXPECT_EQ(kind(link), static_cast<unsigned>(S_IFLNK));
    // Read through the target's own path, which shows that the content arrived behind the link.
    EXPECT_EQ(read_file(target), "content\n");

    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string through;
    // The reader needs its own thread, because opening a FIFO for writing normally waits until
    // someone opens it for reading; both ends in one thread would wait forever.
    std::thread reader([&] { through = read_file(fifo); });
    EXPECT_EQ(JOLV_Copy_File(from.c_str(), fifo.c_str(), 0), 0);
    // Joined before the text is looked at, because the thread writes that variable and has it
    // complete only once the writer closes the pipe.
    reader.join();
    EXPECT_EQ(through, "content\n");
    EXPECT_EQ(kind(fifo), static_cast<unsigned>(S_IFIFO));

    // The checks on the link and the pipe have run by now; without root only the device part is
    // left out, though the test is then reported as skipped.
    if (geteuid() != 0) GTEST_SKIP() << "a device node of the test's own needs root";
    const std::string full = dir.file("full");
    // On Linux device 1, 7 is the full device, where each write fails with ENOSPC. Even root can
    // be refused mknod, for example in a container, hence the second skip.
    if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "mknod refused: " << std::strerror(errno);
    EXPECT_EQ(JOLV_Copy_File(from.c_str(), full.c_str(), 0), -1);
    EXPECT_EQ(kind(full), static_cast<unsigned>(S_IFCHR)) << "the device is not replaced";
}

TEST_F(FileHelpersTest, DirectoriesExistenceDeletionAndAccess) {
    std::string sub = dir.file("sub");
    EXPECT_EQ(JOLV_Do_File_Exist(sub.c_str()), -1);
    EXPECT_EQ(JOLV_Create_Directory(sub.c_str()), 0);
    EXPECT_EQ(JOLV_Do_File_Exist(sub.c_str()), 0);
    EXPECT_EQ(JOLV_Create_Directory(sub.c_str()), -1) << "already there";
    EXPECT_EQ(JOLV_Create_Directory(dir.file("a/b").c_str()), -1) << "parents are not created";

    std::string file = sub + "/f.txt";
    write_file(file, "x");
    EXPECT_EQ(JOLV_Has_File_Read_Access(file.c_str()), 0);
    EXPECT_EQ(JOLV_Has_File_Write_Access(file.c_str()), 0);
    if (geteuid() != 0) {  // the super-user passes every permission test
        // Mode 0200 lets the owner write but not read, and 0400 below the reverse, so each check
        // fails for its own permission alone.
        chmod(file.c_str(), 0200);
        EXPECT_EQ(JOLV_Has_File_Read_Access(file.c_str()), -1);
        chmod(file.c_str(), 0400);
        EXPECT_EQ(JOLV_Has_File_Write_Access(file.c_str()), -1);
    }
    // Works although the file may be read-only by now, since removing a name needs write
    // permission on the folder and not on the file.
    EXPECT_EQ(JOLV_Delete_File(file.c_str()), 0);
    EXPECT_EQ(JOLV_Do_File_Exist(file.c_str()), -1);
    EXPECT_EQ(JOLV_Delete_File(file.c_str()), -1);
    EXPECT_EQ(JOLV_Has_File_Read_Access(file.c_str()), -1);
    EXPECT_EQ(JOLV_Delete_File(sub.c_str()), -1) << "a directory is not deleted as a file";
    EXPECT_EQ(JOLV_Do_File_Exist(nullptr), -1);
}

}  // namespace

// A file of a shared folder opened for writing: a regular file is created or emptied; a link (to a file or
// to nowhere), a FIFO and a folder at the path are not opened, and nothing changes where a link points.
TEST_F(FileHelpersTest, OpenForWritingNeverThroughALinkAndOnlyARegularFile) {
    const std::string victim = dir.file("victim"), nowhere = dir.file("nowhere"), path = dir.file("file");
    write_file(victim, "keep\n");
    // Each plant step puts one kind of object at the path and the flag tells whether opening must
    // succeed. The hard link is a regular file by type, but it shares its content with the victim,
    // so emptying it would empty the victim too. An ASSERT inside a lambda leaves just that
    // lambda, and the loop body goes on.
    const struct {
        const char* what;
        std::function<void()> plant;
        bool opens;
    } cases[] = {
        {"missing", [] {}, true},
        {"a regular file", [&] { write_file(path, "old content\n"); }, true},
        {"a link to a file", [&] { ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0); }, false},
        {"a link to nowhere", [&] { ASSERT_EQ(symlink(nowhere.c_str(), path.c_str()), 0); }, false},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, false},
        {"a folder", [&] { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }, false},
        {"a hard link to a file", [&] { ASSERT_EQ(link(victim.c_str(), path.c_str()), 0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        alarm(30);  // a FIFO that held the open would end the test instead of the run
        FILE* f = JOLV_Open_File_No_Link(path.c_str(), 0600);
        // Cancels the alarm before it can end the process during later work.
        alarm(0);
        EXPECT_EQ(f != nullptr, c.opens);
        if (f) {
            std::fputs("new\n", f);
            std::fclose(f);
            // The new text is shorter than the old content, so a file that was not emptied would
            // still show its tail.
            EXPECT_EQ(read_file(path), "new\n") << "created or emptied";
        }
        EXPECT_EQ(read_file(victim), "keep\n");
        // Creating a file through a dangling link would make the file it names, so this path must
        // stay absent.
        EXPECT_NE(access(nowhere.c_str(), F_OK), 0);
        // rmdir succeeds only on a folder; for the other kinds it fails and unlink removes the
        // name itself, never what a link points to. The path is thus free for the next row.
        if (rmdir(path.c_str()) != 0) unlink(path.c_str());
    }
    EXPECT_EQ(JOLV_Open_File_No_Link(nullptr, 0600), nullptr);
}

// Another user's file at the path (which that user could swap for a link once the process has let go of
// it) is neither opened nor emptied. Only root can hand a file to another user.
TEST_F(FileHelpersTest, OpenForWritingLeavesAnotherUsersFileAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    const std::string path = dir.file("theirs");
    write_file(path, "theirs\n");
    // Root passes the permission bits, so the refusal below has to come from a look at the owner,
    // not from a failing open.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    // Cleared first so that the EPERM checked below cannot be left over from an earlier call.
    errno = 0;
    EXPECT_EQ(JOLV_Open_File_No_Link(path.c_str(), 0600), nullptr);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(read_file(path), "theirs\n");
}
