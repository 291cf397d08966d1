/*
 * Checks the text helpers behind file names: splitting a line into words, filling in environment
 * variables, replacing special characters, composing names from ids with a counter or the time,
 * and lower-casing. The composing functions use the character replacement, so its table decides
 * how an id looks in a name. Tests fix the surroundings a result depends on, such as variables,
 * time zone and failing allocations, and preset the outputs so that an untouched one shows.
 */
#include <jolv/jolv_filenames.h>

#include <velmora/hpa.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>

#include "objects_fixture.hpp"
#include "time_zone.hpp"

namespace {

using FileNames = jolvtest::ObjectsTest;

// Steps on by one character after a hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
int occurrences(const std::string& all, const std::string& text) {
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
}

// Empty words between separators and after the last one are kept. Blanks before a word are dropped
// and those after it stay, so "  x ;  y" gives "x " and "y". Quotes shield a separator and remain
// in the word, even when the quote is itself listed as a separator. With null separators the text
// is split at "~" and ends at the line break. Empty or null text gives no words and still status
// 0.
TEST_F(FileNames, SplitItemStringCases) {
    struct Case {
        const char* separators;
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {";", "a;;b", {"a", "", "b"}},
        {";", "a;", {"a", ""}},
        {";", "  x ;  y", {"x ", "y"}},
        {";", "\"a;b\";c", {"\"a;b\"", "c"}},
        {" ,;", "a, b", {"a", "", "b"}},
        {nullptr, "a~b\nc~d", {"a", "b"}},
        {nullptr, "a;b", {"a;b"}},
        {"\";", "\"x\";y", {"\"x\"", "y"}},
        {";", "", {}},
        {";", nullptr, {}},
    };
    for (const Case& c : cases) {
        int count = -1;
        // An invalid pointer and a count of -1 make sure that an output the function forgets to
        // set isn't taken for an empty list.
        char** words = reinterpret_cast<char**>(1);
        EXPECT_EQ(JOLV_splitItemString(c.text, c.separators, &count, &words), 0) << (c.text ? c.text : "null");
        EXPECT_EQ(take_texts(count, words), c.words) << (c.text ? c.text : "null");
    }
}

// Makes each of the first four allocations fail in turn. The third answers 1 and the others -1, so
// callers should test for not 0; in each case the count is 0 and the list null, which leaves the
// caller nothing to free.
TEST_F(FileNames, SplitItemStringOutOfMemory) {
    struct Case {
        long nth_alloc;
        int result;
    } cases[] = {{1, -1}, {2, -1}, {3, 1}, {4, -1}};
    for (const Case& c : cases) {
        VT_fail_call("HPA_alloc", c.nth_alloc, 2002);
        int count = -1;
        char** words = nullptr;
        EXPECT_EQ(JOLV_splitItemString("a;b", ";", &count, &words), c.result) << c.nth_alloc;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(words, nullptr);
        VT_clear_failures();
    }
}

// Outer blanks are cut, an unset variable becomes empty text, and a value that holds a variable is
// filled in as well. A name of one character, as in %X%, is left as it stands.
TEST_F(FileNames, ExtendPathVarCases) {
    setenv("JOLV_T_DIR", "/data/tmp", 1);
    setenv("JOLV_T_PCT", "/x%JOLV_T_DIR%", 1);
    unsetenv("JOLV_T_UNSET");
    // For "x%HOME", which has no closing percent sign, the last character of the name is lost and
    // HOM is looked up.
    setenv("HOM", "/home/h", 1);
    struct Case {
        const char* path;
        const char* output;
    } cases[] = {
        {"  %JOLV_T_DIR%/jobs  ", "/data/tmp/jobs"},
        {"%JOLV_T_DIR%\\jobs", "/data/tmp\\jobs"},
        {"%JOLV_T_UNSET%/jobs", "/jobs"},
        {"%X%/a", "%X%/a"},
        {"x%HOME", "x/home/h"},
        {"%JOLV_T_PCT%/y", "/x/data/tmp/y"},
        {"plain/path", "plain/path"},
    };
    for (const Case& c : cases) {
        char out[300] = "untouched";
        EXPECT_EQ(JOLV_ExtendPathVar(c.path, out), 0) << c.path;
        EXPECT_STREQ(out, c.output) << c.path;
    }
    // Nothing but blanks counts as success, yet the output isn't written, so callers have to
    // preset it.
    char out[300] = "untouched";
    EXPECT_EQ(JOLV_ExtendPathVar("   ", out), 0);
    EXPECT_STREQ(out, "untouched");
    // The same buffer may serve as input and output.
    char in_place[300] = " %JOLV_T_DIR%/in ";
    EXPECT_EQ(JOLV_ExtendPathVar(in_place, in_place), 0);
    EXPECT_STREQ(in_place, "/data/tmp/in");
    EXPECT_NE(log().find("Pathvar name is >JOLV_T_DIR<\n"), std::string::npos);
    EXPECT_NE(log().find("Substituted Path is >/data/tmp/in<\n"), std::string::npos);
}

TEST_F(FileNames, ExtendPathVarLimitOf256) {
    std::string value(250, 'v');
    setenv("JOLV_T_LONG", value.c_str(), 1);
    char out[600];
    EXPECT_EQ(JOLV_ExtendPathVar("/a/%JOLV_T_LONG%/bc", out), 0);  // 3 + 250 + 3 = 256
    EXPECT_EQ(std::string(out), "/a/" + value + "/bc");
    EXPECT_EQ(VT_error_count(), 0);
    // One character more makes 257. The output then holds the path cut off before the closing
    // percent sign, so it is no usable path after this status.
    EXPECT_EQ(JOLV_ExtendPathVar("/a/%JOLV_T_LONG%/bcd", out), JOLV_PATH_TOO_LONG);
    EXPECT_STREQ(out, "/a/%JOLV_T_LONG");
    ASSERT_EQ(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(0), 2010);
    EXPECT_EQ(VT_error_severity(0), 3);
    EXPECT_STREQ(VT_error_text(0), "Maximum path length [256] exceeded.\n");
    EXPECT_NE(log().find("Maximum path length [256] exceeded.\n"), std::string::npos);

    // This input is over the limit before any variable is filled in, and all its 272 characters
    // are copied out unchanged. The output buffer therefore needs room for the whole input even
    // when the call fails.
    std::string long_input = std::string(260, 'p') + "%JOLV_T_DIR%";
    char big[600];
    EXPECT_EQ(JOLV_ExtendPathVar(long_input.c_str(), big), JOLV_PATH_TOO_LONG);
    EXPECT_EQ(std::string(big), long_input);
}

TEST_F(FileNames, RepSpecialCharReplacesExactlyItsTable) {
    const std::string table = std::string(" \"#$&'*,/:;<=>?@[\\]`{|}~") + '\xB4';
    ASSERT_EQ(table.size(), 25u);
    // Starts at 1 because byte 0 ends the text, and counts in an int because an 8-bit counter
    // would never reach 256.
    for (int byte = 1; byte < 256; ++byte) {
        char text[2] = {static_cast<char>(byte), '\0'};
        EXPECT_EQ(JOLV_RepSpecialChar(text), 0);
        bool special = table.find(static_cast<char>(byte)) != std::string::npos;
        EXPECT_EQ(text[0], special ? '_' : static_cast<char>(byte)) << byte;
    }
}

// With the flag true the name is just the counter, padded to three digits and not cut when longer:
// 7 gives 007, 1234 stays. With false, the item and revision ids come first, and a counter of 0 is
// replaced by 14 digits of time and a further number. The directory keeps its blank, as only the
// name is cleaned.
TEST_F(FileNames, BuildFileNameNewWithCounterOrTime) {
    VT_item_t it = VT_build_item(nullptr, "A/B C", "n", "../r");
    char out[256];
    EXPECT_EQ(JOLV_buildFileNameNew(it.revs[0], "C:/out dir", out, "txt", true, 7), 0);
    EXPECT_STREQ(out, "C:/out dir/007.txt");
    EXPECT_EQ(JOLV_buildFileNameNew(it.revs[0], "/o", out, "txt", true, 1234), 0);
    EXPECT_STREQ(out, "/o/1234.txt");
    EXPECT_EQ(JOLV_buildFileNameNew(it.revs[0], "/o", out, "txt", false, 1), 0);
    EXPECT_STREQ(out, "/o/A_B_C_.._r_001.txt");
    EXPECT_EQ(JOLV_buildFileNameNew(it.revs[0], "/o", out, "job", false, 0), 0);
    EXPECT_TRUE(std::regex_match(out, std::regex(R"(/o/A_B_C_\.\._r_\d{14}_\d+\.job)"))) << out;
    EXPECT_NE(log().find("cpu_time:<"), std::string::npos);
    // The name is cleaned once per call, the ids are not cleaned on their own.
    EXPECT_EQ(occurrences(log(), " ->JOLV_RepSpecialChar "), 4);
}

// The traces name jolv_allg_utilities.cpp as their unit, and jolv_filenames.cpp must not turn up
// in the log, so the unit name has to survive a move of the code.
TEST_F(FileNames, TraceLinesNameTheirSourceUnit) {
    char out[300];
    tag_t rev = VT_build_item(nullptr, "I", "n", "A").revs[0];
    JOLV_ExtendPathVar("/a", out);
    JOLV_buildFileNameNew(rev, "/o", out, "txt", true, 7);
    char text[] = "A";
    string_to_lower(text);
    for (const char* name : {"JOLV_ExtendPathVar", "JOLV_buildFileNameNew", "JOLV_RepSpecialChar", "string_to_lower"})
        EXPECT_NE(log().find(std::string(" ->") + name + " jolv_allg_utilities.cpp:"), std::string::npos) << name;
    EXPECT_EQ(log().find("jolv_filenames.cpp"), std::string::npos);
}

// Slashes in the ids become underscores while points stay, so "../../etc" turns into one name part
// and adds no directory level.
TEST_F(FileNames, BuildFileNameCleansTheIds) {
    VT_item_t it = VT_build_item(nullptr, "../../etc", "n", "A/..");
    char out[256];
    EXPECT_EQ(JOLV_buildFileName(it.revs[0], "/jobs", out, "txt"), 0);
    EXPECT_TRUE(std::regex_match(out, std::regex(R"(/jobs/\.\._\.\._etc_A_\.\._\d{14}_\d+\.txt)"))) << out;
}

// The time part of a name is the local time of the call: day, month, four-digit year, hour, minute, second.
// The two time zones lie twelve and fourteen hours off UTC, so that a UTC time shows, and 26 hours apart, so
// that their dates differ and on one of them day and month differ too. A name may carry any second read
// between just before and just after the call (a second or a day may end in between).
TEST_F(FileNames, TimeTextIsTheLocalTimeDayFirst) {
    jolvtest::TimeZone time_zone;  // the process's, given back however the test ends
    // Converts with the time zone in force when it is called, so it must run before the zone
    // changes again. The month counts from 0 and the year from 1900, hence the additions.
    auto local_text = [](std::time_t t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        char text[32];
        std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                      tm.tm_hour, tm.tm_min, tm.tm_sec);
        return std::string(text);
    };
    tag_t rev = VT_build_item(nullptr, "I", "n", "A").revs[0];
    // In this notation a plus sign means west of UTC: WEST+12 is twelve hours behind, EAST-14
    // fourteen ahead.
    for (const char* zone : {"WEST+12", "EAST-14"}) {
        time_zone.set(zone);
        char plain[256], numbered[256];
        std::time_t before = std::time(nullptr);
        ASSERT_EQ(JOLV_buildFileName(rev, "/o", plain, "txt"), 0);
        ASSERT_EQ(JOLV_buildFileNameNew(rev, "/o", numbered, "job", false, 0), 0);
        std::time_t after = std::time(nullptr);
        for (const char* name : {plain, numbered}) {
            std::smatch m;
            // The match results point into this string, so it must be a named one that outlives
            // them.
            std::string text = name;
            ASSERT_TRUE(std::regex_match(text, m, std::regex(R"(/o/I_A_(\d{14})_\d+\.(txt|job))"))) << name;
            bool seen = false;
            for (std::time_t t = before; t <= after && !seen; ++t) seen = m[1] == local_text(t);
            EXPECT_TRUE(seen) << zone << " " << name << " against " << local_text(before) << " .. "
                              << local_text(after);
        }
    }
}

TEST_F(FileNames, ComposedNamesUpTo255Characters) {
    tag_t rev = VT_build_item(nullptr, "I", "n", "A").revs[0];
    for (size_t total : {255u, 256u}) {
        // "/007.txt" has 8 characters, so the directory gets 247 or 248. A name of 255 and its end
        // mark just fill the buffer of 256; one more is refused with 1 and nothing is written.
        std::string dir(total - std::string("/007.txt").size(), 'd');
        char out[256] = "untouched";
        int result = JOLV_buildFileNameNew(rev, dir.c_str(), out, "txt", true, 7);
        EXPECT_EQ(result, total == 255 ? 0 : 1) << total;
        if (total == 255) {
            EXPECT_EQ(std::string(out).size(), 255u);
        } else {
            EXPECT_STREQ(out, "untouched");
        }
    }
    EXPECT_NE(log().find("File Name exceeds allowed file length of 256.\n"), std::string::npos);
    std::string dir(250, 'd');
    char out[256] = "untouched";
    EXPECT_EQ(JOLV_buildFileName(rev, dir.c_str(), out, "txt"), 1);
    EXPECT_STREQ(out, "untouched");
}

// The byte 0xC4 lies outside ASCII and stays as it is, like digits and signs.
TEST_F(FileNames, StringToLowerOnlyLetters) {
    char text[] = "AbC-Z_\xC4z9";
    EXPECT_EQ(string_to_lower(text), 0);
    EXPECT_STREQ(text, "abc-z_\xC4z9");
}

}  // namespace
