/*
 * Pins down how ini files are opened, parsed, matched and cached by the lookup functions, and how
 * JOLV_CheckFileRead and JOLV_GetCfgPath answer. IniTest gives its tests a temporary directory and
 * a path in it; a test writes text there, asks through lookup() or the library directly, and
 * compares the returned text, number or log lines. Environment variables, the log level and the
 * cache of parsed files are state of the whole process. A parsed path keeps its first contents, so
 * a test that needs other contents takes a new path or disables the cache before its first lookup.
 */
#include <jolv/jolv_ini.h>
#include <jolv/jolv_log.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "saved_on_windows.hpp"
#include "test_env.hpp"
#include "turkish_case.hpp"

using jolvtest::TempDir;
using jolvtest::write_file;

namespace {

// The fixture names an ini path but creates no file there, so a test can also look up a path that
// does not exist yet.
class IniTest : public ::testing::Test {
protected:
    // The directories come first because lookups depend on configuration variables in the
    // environment. Level 4 keeps trace lines off the console; tests that check log lines of lower
    // levels set their own level.
    void SetUp() override {
        jolvtest::use_own_directories(dir);
        JOLV_SetLogLevel(4);
        ini = dir.file("test.ini");
    }
    // Asks for the path held in ini at the moment of the call, so a test changes files by
    // assigning that member. The buffer holds 1024 bytes, hence len must not be larger; the
    // default of 256 cuts longer values. The library's own return value goes to result when a
    // pointer is given.
    std::string lookup(const char* section, const char* key, const char* def = "", unsigned len = 256,
                       int* result = nullptr) {
        char out[1024];
        int r = JOLV_GetPrivateProfileString(section, key, def, out, len, ini.c_str());
        if (result) *result = r;
        return out;
    }
    TempDir dir;
    // Tests that need several files assign a new path here, since a path that was parsed before
    // would answer from the cache.
    std::string ini;
};

// One file serves the whole table, so a case can also depend on lines that belong to another:
// "Late" is missing only because an earlier [global] section exists.
TEST_F(IniTest, LineAndMatchingRules) {
    write_file(ini,
               "Top=before any section\n"
               "[global]\n"
               "Mixed=Value\n"
               "#Hidden=comment\n"
               "a=b\n"
               "x=\n"
               "no equals sign\n"
               " Spaced = both\n"
               "Eq=a=b=c\n"
               "Trail=value   \r\n"
               "Tab=\tvalue\t\n"
               "[Second] ; comment\n"
               "Other=in commented section\n"
               "[OTHER]\n"
               "Key=first\n"
               "Key=second\n"
               "[Global]\n"
               "Late=never searched\n");
    // The result is the length of the text handed back, also when that text is the default: "none"
    // for the missing key "Spaced" gives 4.
    struct Case { const char* section; const char* key; const char* def; std::string want; int result; };
    const Case cases[] = {
        {"GLOBAL", "mixed", "", "Value", 5},            // section and key without regard to case
        {"Global", "#Hidden", "d", "d", 1},            // comment lines are not kept
        {"Global", "a", "", "b", 1},                   // three characters are kept
        {"Global", "x", "", "", 0},                    // empty value
        {"Global", "Spaced", "none", "none", 4},       // blank before "=" belongs to the key
        {"Global", " Spaced ", "", " both", 5},
        {"Global", "Eq", "", "a=b=c", 5},              // value after the first "="
        {"Global", "Trail", "", "value", 5},           // trailing blanks and CR cut
        {"Global", "Tab", "", "\tvalue\t", 7},          // tabs stay
        {"Global", "Top", "dflt", "dflt", 4},          // a key before any section is never found
        {"Second", "Other", "", "", 0},                // a section line with a comment is not the section
        {"other", "KEY", "", "first", 5},              // first match wins
        {"Global", "Late", "", "", 0},                 // a second section of the same name is not searched
        {"Missing", "Key", "def", "def", 3},
    };
    for (const auto& c : cases) {
        int r = -1;
        EXPECT_EQ(lookup(c.section, c.key, c.def, 256, &r), c.want) << c.section << "/" << c.key;
        EXPECT_EQ(r, c.result) << c.section << "/" << c.key;
    }
}

// A default and a stored value are treated differently when the buffer is too small: the default
// is dropped whole, the value is shortened.
TEST_F(IniTest, DefaultThatDoesNotFitStartsEmptyAndValuesAreCut) {
    write_file(ini, "[S]\nLong=0123456789\n");
    int r = -1;
    // "12345" needs six bytes with its terminator and gets five, so the answer is empty with
    // result 0; "1234" below fills the five bytes exactly.
    EXPECT_EQ(lookup("S", "Missing", "12345", 5, &r), "");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(lookup("S", "Missing", "1234", 5, &r), "1234");
    // Four of the ten characters fit beside the terminator, and the result counts what was copied,
    // not the full length of the value.
    EXPECT_EQ(lookup("S", "Long", "", 5, &r), "0123");
    EXPECT_EQ(r, 4);
}

// The 0 sets a missing file apart from a missing key: here the buffer holds the seven characters
// of "default" and the result is still 0, while a key missing from an existing file returns the
// default's length.
TEST_F(IniTest, MissingFileKeepsTheDefaultAndAnswersZero) {
    int r = -1;
    EXPECT_EQ(lookup("S", "K", "default", 256, &r), "default");
    EXPECT_EQ(r, 0);
    write_file(ini, "[S]\nK=now there\n");
    EXPECT_EQ(lookup("S", "K"), "now there") << "a missing file is not cached";
}

// The file exists and holds the key, so the default can only come from the missing variable. The
// refused lookup leaves nothing in the cache either, or the second one could not find "v".
TEST_F(IniTest, NoConfigurationVariableMeansNoIniFile) {
    unsetenv("JOLV_CONFIG");
    write_file(ini, "[S]\nK=v\n");
    int r = -1;
    EXPECT_EQ(lookup("S", "K", "dflt", 256, &r), "dflt");
    EXPECT_EQ(r, 0);
    // The value is no usable path and need not be one: that the variable is set is enough, and the
    // file read is still the one passed in.
    setenv("JOLV_LIBUXHOOKS_INI", "anything", 1);
    EXPECT_EQ(lookup("S", "K"), "v") << "any of the three variables allows reading";
}

TEST_F(IniTest, DirectoryCannotBeOpenedAndIsNotCached) {
    std::string sub = dir.file("sub.ini");
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    // Lower than the fixture's 4, so that messages below the level of errors reach the console as
    // well.
    JOLV_SetLogLevel(2);
    char out[64];
    testing::internal::CaptureStdout();
    int r = JOLV_GetPrivateProfileString("S", "K", "dflt", out, sizeof out, sub.c_str());
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, 0);
    EXPECT_STREQ(out, "dflt");
    EXPECT_NE(console.find(sub + " could not be opened\n"), std::string::npos) << console;
    EXPECT_EQ(console.find("Cache "), std::string::npos) << console;
    // The same path now becomes a regular file. Had the failed open left an empty entry under this
    // name, the next lookup would answer with its default instead of "file now".
    ASSERT_EQ(rmdir(sub.c_str()), 0);
    write_file(sub, "[S]\nK=file now\n");
    JOLV_GetPrivateProfileString("S", "K", "", out, sizeof out, sub.c_str());
    EXPECT_STREQ(out, "file now") << "nothing was cached for the directory";
}

// The cache does not notice that a file has changed: the first lookup fixes the contents for this
// path until the process ends.
TEST_F(IniTest, ParsedFilesAreCachedForTheProcess) {
    write_file(ini, "[S]\nK=old\n");
    EXPECT_EQ(lookup("S", "K"), "old");
    write_file(ini, "[S]\nK=new\n");
    EXPECT_EQ(lookup("S", "K"), "old");
    // Without a cached entry this would lead to the default, as in
    // NoConfigurationVariableMeansNoIniFile; the cache is therefore consulted before the
    // configuration is checked.
    unsetenv("JOLV_CONFIG");
    EXPECT_EQ(lookup("S", "K"), "old") << "a cached file needs no configuration variable";
}

TEST_F(IniTest, DisabledCacheReadsTheFileAnew) {
    // Set before the first lookup, because a file parsed with the cache enabled would go on
    // answering "old".
    setenv("JOLV_DISABLE_PROPFILE_CACHE", "1", 1);
    write_file(ini, "[S]\nK=old\n");
    EXPECT_EQ(lookup("S", "K"), "old");
    write_file(ini, "[S]\nK=new\n");
    EXPECT_EQ(lookup("S", "K"), "new");
}

// A cached file is looked up through its index, a file read with the cache disabled line by line: on awkward
// files both give the same answer to every section and key the file names, in other cases and cut, and to
// ones it lacks.
TEST_F(IniTest, IndexedLookupAnswersAsTheLineScan) {
    // Keys are compared on their first 100 characters, so this key and its cut to 100 should count
    // as the same one, while the cut to 99 is a different key.
    const std::string longKey(130, 'L');
    // Each text aims at a place where an index could differ from a scan: repeated sections and
    // keys, blanks around names, lines without "=", empty names, broken brackets. The bytes C4 and
    // E4 in the last one differ by 0x20, just as ASCII letters of different case do, so careless
    // folding would merge the two sections.
    const std::vector<std::string> files = {
        "[S]\nK=first\n[s]\nK=second section\n",
        "[S]\nK=first\nk=second key\nK=third\n",
        "[S]\nKey=a\nKEY=b\nkEy=c\n",
        "[S]\n K = spaced\nK =before\nK= after\n K=lead\n",
        "[S]\nno equals\n=empty key\n==two\nK\n",
        "[S]\n#K=comment\nK=\nab\n#\n[T]\n",
        "Top=before\n[S]\n" + longKey + "=long\n" + longKey.substr(0, 100) + "=cut\n",
        "[S] ; note\nK=commented section\n[S]\nK=plain\n[S\nK=open\n",
        "[]\n[ S ]\nK=blanks\n[S]]\nK=bracket\n[S]\nK=x\n[\nK=y\n",
        "[S]\nK=a\n[T]\nK=b\n[S]\nK=c\n[t]\nM=d\n",
        "[S]\r\nK=crlf\r\n[\xC4]\nK=byte\n[\xE4]\nK=other case byte\n",
    };
    int n = 0;
    for (const std::string& text : files) {
        SCOPED_TRACE(text);
        const std::string cached = dir.file("cached" + std::to_string(n) + ".ini");
        // Two copies under different names keep the routes apart. Only this line advances n, so
        // both names of a round carry the same number.
        const std::string scanned = dir.file("scanned" + std::to_string(n++) + ".ini");
        write_file(cached, text);
        write_file(scanned, text);
        // What the file names, in its own case, folded both ways, and what it lacks.
        std::vector<std::string> sections = {"S", "s", "T", "t", "missing", "", " S ", "S]", "[S", "\xC4", "\xE4"};
        std::vector<std::string> keys = {"K", "k", "Key", "KEY", "key", "M", " K ", "K ", " K", "", "=", "none",
                                         longKey, longKey.substr(0, 100), longKey.substr(0, 99)};
        unsetenv("JOLV_DISABLE_PROPFILE_CACHE");
        char out[64];
        // The answer is thrown away; the call is there to parse and cache the first copy while the
        // cache is still enabled. The comparison relies on that entry staying in use once the
        // variable is set in the next step.
        JOLV_GetPrivateProfileString("S", "K", "", out, sizeof out, cached.c_str());
        setenv("JOLV_DISABLE_PROPFILE_CACHE", "1", 1);
        for (const std::string& section : sections) {
            for (const std::string& key : keys) {
                // With 4 bytes, "dflt" no longer fits and becomes empty, and "first" is cut to
                // "fir"; with 64 both come back whole. The two routes must agree on these limits
                // too.
                for (unsigned len : {4u, 64u}) {
                    char fromIndex[64], fromLines[64];
                    int a = JOLV_GetPrivateProfileString(section.c_str(), key.c_str(), "dflt", fromIndex, len,
                                                         cached.c_str());
                    int b = JOLV_GetPrivateProfileString(section.c_str(), key.c_str(), "dflt", fromLines, len,
                                                         scanned.c_str());
                    EXPECT_EQ(a, b) << "[" << section << "] " << key << " len " << len;
                    EXPECT_STREQ(fromIndex, fromLines) << "[" << section << "] " << key << " len " << len;
                }
            }
        }
    }
}

// A file saved on Windows (a byte-order mark, CRLF, trailing blanks, no final line end) answers as the file
// as written, whether it is cached or read for each lookup; the mark before the first section hid it.
TEST_F(IniTest, FilesSavedOnWindowsAnswerAsWritten) {
    // The first section and its key matter most: a mark left in front of "[GLOBAL]" would hide
    // them, and the lookup below would return its default "CHANGE" instead of "WRITE".
    const std::string text = "[GLOBAL]\nPrivilegName=WRITE\nList=a b;c\n[Second]\nK=2\n";
    int n = 0;
    for (bool cached : {true, false}) {
        if (cached) unsetenv("JOLV_DISABLE_PROPFILE_CACHE");
        else setenv("JOLV_DISABLE_PROPFILE_CACHE", "1", 1);
        for (const auto& form : jolvtest::saved_forms()) {
            SCOPED_TRACE(std::string(form.name) + (cached ? ", cached" : ", read for each lookup"));
            // The counter runs on through both passes, so no form is answered from the cached
            // contents of an earlier one.
            ini = dir.file("saved" + std::to_string(n++) + ".ini");
            write_file(ini, jolvtest::saved_as(form, text));
            EXPECT_EQ(lookup("Global", "PrivilegName", "CHANGE"), "WRITE");
            EXPECT_EQ(lookup("GLOBAL", "list"), "a b;c");
            // This value stands in the last line, the one that loses its line end in some forms.
            EXPECT_EQ(lookup("Second", "K"), "2");
            EXPECT_EQ(lookup("Second", "Missing", "dflt"), "dflt");
        }
    }
    unsetenv("JOLV_DISABLE_PROPFILE_CACHE");
}

// The mark is no character of the first line: the line is still cut into chunks of 1023 characters of its
// own (the chunk after them here is a section line), and a mark anywhere else stays part of its line.
TEST_F(IniTest, ByteOrderMarkIsNoPartOfTheFirstLineOnly) {
    // If the three bytes of the mark counted, the first chunk would end after 1020 letters and the
    // next would begin "xxx[S]", which is no section line.
    write_file(ini, "\xEF\xBB\xBF" + std::string(1023, 'x') + "[S]\nK=after the first chunk\n");
    EXPECT_EQ(lookup("S", "K"), "after the first chunk");
    ini = dir.file("inner.ini");
    // With the mark in front, "[B]" does not start its line and opens no section. "K=b" then falls
    // to section A as a second K, where the first match "a" still wins.
    write_file(ini, "[A]\nK=a\n\xEF\xBB\xBF[B]\nK=b\n");
    EXPECT_EQ(lookup("A", "K"), "a");
    EXPECT_EQ(lookup("B", "K", "dflt"), "dflt");
    ini = dir.file("mark_only.ini");
    // Three bytes and no line at all: the lookup has to end in the default.
    write_file(ini, "\xEF\xBB\xBF");
    EXPECT_EQ(lookup("S", "K", "dflt"), "dflt");
}

// Sections and keys match without regard to case in ASCII's sense whatever the locale: in Turkish the C
// library's comparison takes "I" and "i" for different letters, which made these sections unknown.
TEST_F(IniTest, SectionsAndKeysMatchInAnyCaseUnderATurkishLocale) {
    // Has to come before the lookups, as the C library compares letters by the locale in force at
    // the time of the call.
    JOLVTEST_TURKISH_CASE(turkish);
    // The names are chosen for the letter in question: it is in REGISTER for the section and in
    // PrivilegName for the key, once stored in upper and once in lower case.
    const std::string text = "[RSV_REGISTER_METHODS_1]\nNAME=svc\nARG_1=uax_int_type\n[GLOBAL]\nPrivilegName=WRITE\n";
    int n = 0;
    for (bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "cached" : "read for each lookup");
        if (cached) unsetenv("JOLV_DISABLE_PROPFILE_CACHE");
        else setenv("JOLV_DISABLE_PROPFILE_CACHE", "1", 1);
        // A path of its own for each pass; with a shared one the second pass would not have to
        // read the file.
        ini = dir.file("turkish" + std::to_string(n++) + ".ini");
        write_file(ini, text);
        EXPECT_EQ(lookup("RSV_register_methods_1", "Name"), "svc");
        EXPECT_EQ(lookup("rsv_register_methods_1", "Arg_1"), "uax_int_type");
        EXPECT_EQ(lookup("Global", "PRIVILEGNAME"), "WRITE");
        EXPECT_EQ(lookup("global", "privilegname"), "WRITE");
    }
    unsetenv("JOLV_DISABLE_PROPFILE_CACHE");
}

// A chunk holds 1023 characters. "K=" takes two of them, which leaves 1021 for the value; the
// remaining 79 of the 1100 letters start the next chunk.
TEST_F(IniTest, LongPhysicalLineIsSplitIntoChunks) {
    std::string value(1100, 'v');
    write_file(ini, "[S]\nK=" + value + "\nTailKey=x\n");
    // Larger than a chunk, so the line splitting and not the buffer decides the length. The helper
    // lookup() would cut at 255 characters.
    char out[2048];
    int r = JOLV_GetPrivateProfileString("S", "K", "", out, sizeof out, ini.c_str());
    EXPECT_EQ(r, 1021);
    // The tail of the long line became a line of its own without "=": skipped.
    EXPECT_EQ(lookup("S", "TailKey"), "x");
}

// The key asked for has 105 characters and the one in the file 100, yet they match. Keys that
// first differ after the hundredth character therefore cannot be told apart by a lookup.
TEST_F(IniTest, KeyIsComparedOnItsFirstHundredCharacters) {
    std::string key(100, 'k');
    write_file(ini, "[S]\n" + key + "=found\n");
    EXPECT_EQ(lookup("S", (key + "extra").c_str()), "found");
}

// The default stands for a missing key or file only. A value that is present but has no leading
// digits gives 0, not the default 5, and digits are read up to the first other character: "42abc"
// is 42.
TEST_F(IniTest, IntegerLookups) {
    write_file(ini, "[S]\nDigits=42abc\nLetters=abc\nNeg=-7\n");
    EXPECT_EQ(JOLV_GetPrivateProfileInt("S", "Digits", 5, ini.c_str()), 42);
    EXPECT_EQ(JOLV_GetPrivateProfileInt("S", "Letters", 5, ini.c_str()), 0);
    EXPECT_EQ(JOLV_GetPrivateProfileInt("S", "Neg", 5, ini.c_str()), -7);
    EXPECT_EQ(JOLV_GetPrivateProfileInt("S", "Missing", 5, ini.c_str()), 5);
    // A missing file yields the default here, although the string lookup returns 0 for it; an
    // integer lookup cannot simply pass that number on.
    EXPECT_EQ(JOLV_GetPrivateProfileInt("S", "Missing", -12, dir.file("none.ini").c_str()), -12);
}

TEST_F(IniTest, CheckFileRead) {
    write_file(ini, "x");
    EXPECT_EQ(JOLV_CheckFileRead(ini.c_str()), 0);
    EXPECT_EQ(JOLV_CheckFileRead(dir.file("missing").c_str()), JOLV_ERR_FILE_NOT_READABLE);
    EXPECT_EQ(JOLV_CheckFileRead(dir.path().c_str()), JOLV_ERR_FILE_NOT_READABLE);
    // The null device opens for reading without trouble, so it is refused for its type and not for
    // lack of access.
    EXPECT_EQ(JOLV_CheckFileRead("/dev/null"), JOLV_ERR_FILE_NOT_READABLE);
}

TEST_F(IniTest, CheckFileReadLogsAndRestoresTheTraceDepth) {
    // Trace level, as the entry and exit lines searched for below are not shown at the fixture's
    // level.
    JOLV_SetLogLevel(1);
    testing::internal::CaptureStdout();
    JOLV_CheckFileRead(dir.path().c_str());
    // Written after a refusal, which must leave the function with the same depth as a success. One
    // level left over would indent this line, and the search for "\nafter\n" would fail.
    JOLV_TRACE("after\n");
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find(" ->CheckFileRead jolvtool:"), std::string::npos) << console;
    EXPECT_NE(console.find("  " ), std::string::npos);
    EXPECT_NE(console.find("ERROR: " + dir.path() + " is no file but a directory\n"), std::string::npos) << console;
    EXPECT_NE(console.find(" <-CheckFileRead jolvtool:"), std::string::npos);
    EXPECT_NE(console.find("\nafter\n"), std::string::npos) << "depth restored";
}

// The lines a lookup logs: a missing file, reading without configuration, and a parse.
TEST_F(IniTest, LookupLogLines) {
    // Only two of the three lines are stored: the section line and "K=v". "ab" is too short to be
    // kept, hence "2 values" in the expected text.
    write_file(ini, "[S]\nK=v\nab\n");
    const std::string missing = dir.file("missing.ini");
    struct Case { bool configured; std::string path; std::vector<std::string> lines; };
    // The order counts: the unconfigured case must ask for the file before the last case parses
    // it, because a cached file answers without configuration and would not log the refusal.
    const Case cases[] = {
        {true, missing, {"UTC - " + missing + " does not exist\n"}},
        {false, ini, {"No ini file used (config path is not defined).\n"}},
        {true, ini, {"  Add line:[S]\n", "  Add line:K=v\n", "Cache " + ini + " 2 values\n"}},
    };
    JOLV_SetLogLevel(1);
    for (const auto& c : cases) {
        if (c.configured) setenv("JOLV_CONFIG", dir.path().c_str(), 1); else unsetenv("JOLV_CONFIG");
        char out[64];
        testing::internal::CaptureStdout();
        JOLV_GetPrivateProfileString("S", "K", "", out, sizeof out, c.path.c_str());
        std::string console = testing::internal::GetCapturedStdout();
        // The search for each line starts where the previous one was found, so the lines must also
        // appear in the listed order.
        size_t at = 0;
        for (const auto& line : c.lines) {
            at = console.find(line, at);
            ASSERT_NE(at, std::string::npos) << line << " in\n" << console;
        }
    }
}

// Each refusal of JOLV_CheckFileRead has its own error line.
TEST_F(IniTest, CheckFileReadErrorLines) {
    write_file(ini, "x");
    const std::string locked = dir.file("locked.ini");
    write_file(locked, "x");
    // Write permission only: the file exists and is a regular one, so just the opening for reading
    // can fail.
    chmod(locked.c_str(), 0200);
    struct Case { std::string path; std::string line; };
    std::vector<Case> cases = {
        {dir.file("missing"), "UTC - ERROR: File " + dir.file("missing") + " does not exists.\n"},
        {dir.path(), "UTC - ERROR: " + dir.path() + " is no file but a directory\n"},
        {"/dev/null", "UTC - ERROR: /dev/null is no regular file\n"},
    };
    if (geteuid() != 0)  // the super-user opens every file
        cases.push_back({locked, "UTC - ERROR: File " + locked + " unable to open for read access\n"});
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(JOLV_CheckFileRead(c.path.c_str()), JOLV_ERR_FILE_NOT_READABLE) << c.path;
        std::string console = testing::internal::GetCapturedStdout();
        EXPECT_NE(console.find(c.line), std::string::npos) << console;
    }
    // The same check on a readable file must stay silent about errors, otherwise the lines above
    // would say nothing about a refusal.
    testing::internal::CaptureStdout();
    EXPECT_EQ(JOLV_CheckFileRead(ini.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("ERROR"), std::string::npos);
}

// The path is worked out once and then kept for the process, so each of these tests needs a
// process of its own. The environment is emptied first because the variables decide which answer
// is picked.
class CfgPathTest : public ::testing::Test {
protected:
    void SetUp() override { jolvtest::clear_jolv_environment(); JOLV_SetLogLevel(4); }
};

TEST_F(CfgPathTest, ConfigWins) {
    setenv("JOLV_CONFIG", "/cfg/dir", 1);
    setenv("JOLV_LOCAL", "/local", 1);
    EXPECT_STREQ(JOLV_GetCfgPath(), "/cfg/dir");
    setenv("JOLV_CONFIG", "/changed", 1);
    EXPECT_STREQ(JOLV_GetCfgPath(), "/cfg/dir") << "fixed at the first call";
}

// "/config" is appended as it is; the slash that ends "/local/" stays, which gives the double
// slash.
TEST_F(CfgPathTest, LocalGetsTheConfigFolderUnnormalised) {
    setenv("JOLV_LOCAL", "/local/", 1);
    EXPECT_STREQ(JOLV_GetCfgPath(), "/local//config");
}

TEST_F(CfgPathTest, TemporaryDirectoryWithConsoleWarning) {
    setenv("TMP", "/tmp/x", 1);
    testing::internal::CaptureStdout();
    EXPECT_STREQ(JOLV_GetCfgPath(), "/tmp/x");
    // Equality instead of a search: the warning is the only thing printed, without time stamp or
    // indentation.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning JOLV_LOCAL or JOLV_CONFIG not set. Set to:/tmp/x\n");
}

TEST_F(CfgPathTest, LongDirectoryIsCutAndTheWarningShowsTheCutValue) {
    std::string tmp = "/" + std::string(300, 't');
    setenv("TMP", tmp.c_str(), 1);
    testing::internal::CaptureStdout();
    std::string dir = JOLV_GetCfgPath();
    std::string console = testing::internal::GetCapturedStdout();
    // The directory has 301 characters; 259 remain, the slash and 258 letters. The cut is silent,
    // so a long path names a different directory.
    EXPECT_EQ(dir, tmp.substr(0, 259));
    EXPECT_EQ(console, "Warning JOLV_LOCAL or JOLV_CONFIG not set. Set to:" + tmp.substr(0, 259) + "\n");
}

TEST_F(CfgPathTest, LastFallBackIsTmp) {
    testing::internal::CaptureStdout();
    EXPECT_STREQ(JOLV_GetCfgPath(), "/tmp");
    // Ends the capture; what is printed on this way is not checked here.
    testing::internal::GetCapturedStdout();
}

}  // namespace
