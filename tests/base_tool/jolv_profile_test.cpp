// The profile is process-wide; every test case runs in a process of its own, and
// rows of a table start from a released profile.
#include <jolv/jolv_log.h>
#include <jolv/jolv_profile.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_env.hpp"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        jolvtest::clear_jolv_environment();
        setenv("TEMP", dir.path().c_str(), 1);
        JOLV_SetLogLevel(1);  // the trace lines reach the console, where the tests read them
    }
    // Converts the rows and returns what the conversion logged.
    static std::string convert(const char* section, std::vector<const char*> rows, bool force = false) {
        testing::internal::CaptureStdout();
        JOLV_CreateProfileFromPref(section, static_cast<int>(rows.size()), rows.data(), JOLV_PREF_PROFILE_NAME,
                                   force);
        return testing::internal::GetCapturedStdout();
    }
    static std::string value(const char* section, const char* key, const char* def = "<default>") {
        char out[1025];
        testing::internal::CaptureStdout();
        JOLV_GetIniString(section, key, out, def);
        testing::internal::GetCapturedStdout();
        return out;
    }
    static void release_profile() {
        JOLV_SetDisableLocPrefCache(true);
        JOLV_DeletePrefProfile();
    }
    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    jolvtest::TempDir dir;
};

TEST_F(ProfileTest, SecondConversionBySwitchAndForceFlag) {
    struct Case {
        bool disabled, force;
        const char* second;
        std::string want_a, want_second;
        bool still_exists;
    };
    const Case cases[] = {
        {false, false, "A", "old", "old", true},             // converted once per process
        {false, true, "A", "old", "old", true},
        {false, false, "b", "old", "second", false},         // a new section is added
        {true, false, "A", "new", "new", false},             // unforced: a fresh profile
        {true, false, "B", "<default>", "second", false},    // ... which drops the other sections
        {true, true, "B", "old", "second", false},           // forced: added to the profile
        {true, true, "a", "old", "old", true},               // section names without regard to case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.disabled ? "disabled " : "enabled ") + (c.force ? "forced " : "") + c.second);
        release_profile();
        JOLV_SetDisableLocPrefCache(c.disabled);
        convert("A", {"K=old"});
        bool same = std::string(c.second) == "A" || std::string(c.second) == "a";
        std::string log = convert(c.second, {same ? "K=new" : "K=second"}, c.force);
        EXPECT_EQ(contains(log, std::string("Section ") + c.second + " still exists. No values converted\n"),
                  c.still_exists) << log;
        EXPECT_EQ(value("A", "K"), c.want_a);
        EXPECT_EQ(value(c.second, "K"), c.want_second);
    }
}

TEST_F(ProfileTest, DeleteOnlyWhileLocalCachingIsDisabled) {
    convert("S", {"K=v"});
    JOLV_DeletePrefProfile();
    EXPECT_EQ(value("S", "K"), "v") << "kept while local caching is on";
    JOLV_SetDisableLocPrefCache(true);
    EXPECT_TRUE(JOLV_IsLocPrefCacheDisabled());
    JOLV_DeletePrefProfile();
    EXPECT_EQ(value("S", "K"), "<default>");
}

TEST_F(ProfileTest, RowRulesOfTheConversion) {
    std::string long_row = "Long=" + std::string(1500, 'x');
    std::string log = convert("Rules", {"ab", "#k=v", nullptr, "no equals sign", "Trail=value  \r\n",
                                        " Spaced = both", "Eq=a=b", long_row.c_str(), "x=1"});
    EXPECT_TRUE(contains(log, "  Add section line:[Rules]\n")) << log;
    EXPECT_FALSE(contains(log, "Add line:ab")) << log;
    EXPECT_FALSE(contains(log, "Add line:#k=v")) << log;
    EXPECT_TRUE(contains(log, "  Add line:no equals sign\n")) << log;
    EXPECT_TRUE(contains(log, "Converted 7 values\n")) << "the section line and six rows: " << log;
    EXPECT_TRUE(contains(log, "Preference cache JOLV_ConvertedBaseIniSettings with 7 lines\n")) << log;

    struct Case { const char* key; std::string want; };
    const Case cases[] = {
        {"no equals sign", "<default>"},  // converted, but a row without "=" is never found
        {"ab", "<default>"},
        {"#k", "<default>"},
        {"TRAIL", "value"},               // keys without regard to case; line ends and blanks cut
        {"Spaced", "<default>"},          // a blank before "=" belongs to the key
        {" Spaced ", " both"},
        {"Eq", "a=b"},
        {"Long", std::string(1019, 'x')},  // the row is cut to 1024 characters
        {"x", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(value("rules", c.key), c.want) << c.key;
}

TEST_F(ProfileTest, OnlyShortAndCommentRowsConvertTheSectionLineAlone) {
    std::string log = convert("S", {"ab", "#Key=value"});
    EXPECT_TRUE(contains(log, "Converted 1 values\n")) << log;
}

TEST_F(ProfileTest, SectionEndsAtTheNextSectionLine) {
    convert("One", {"K=one", "[Inner]", "Late=hidden"});
    convert("Two", {"K=two"});
    EXPECT_EQ(value("One", "K"), "one");
    EXPECT_EQ(value("Two", "K"), "two");
    EXPECT_EQ(value("One", "Late"), "<default>") << "a row beginning with \"[\" ends the section";
}

TEST_F(ProfileTest, IntegerLookups) {
    EXPECT_EQ(JOLV_GetIniInt("N", "Missing", 17), 17) << "no profile yet";
    convert("N", {"Text=abc", "Digits=42x", "Neg=-7"});
    struct Case { const char* key; int def, want; };
    const Case cases[] = {{"Text", 5, 0}, {"Digits", 5, 42}, {"Neg", 5, -7}, {"Missing", -12, -12}};
    for (const auto& c : cases) EXPECT_EQ(JOLV_GetIniInt("N", c.key, c.def), c.want) << c.key;

    testing::internal::CaptureStdout();
    JOLV_GetProfileInt("N", "Digits", 0, "cache");
    EXPECT_TRUE(contains(testing::internal::GetCapturedStdout(), "GetProfileInt: N.Digits=42\n"));
}

TEST_F(ProfileTest, StringLookupStartsFromTheDefault) {
    char out[16];
    EXPECT_EQ(JOLV_GetPrivatePreferenceString("S", "K", "dflt", out, sizeof out, nullptr), 4) << "no profile yet";
    EXPECT_STREQ(out, "dflt");
    convert("S", {"K=0123456789"});
    struct Case { const char* key; const char* def; unsigned len; const char* want; };
    const Case cases[] = {
        {"K", "", 16, "0123456789"},
        {"K", "", 5, "0123"},            // cut to len - 1
        {"Missing", "1234", 5, "1234"},
        {"Missing", "12345", 5, ""},     // a default that does not fit starts empty
    };
    for (const auto& c : cases) {
        int r = JOLV_GetPrivatePreferenceString("S", c.key, c.def, out, c.len, nullptr);
        EXPECT_STREQ(out, c.want) << c.key << "/" << c.len;
        EXPECT_EQ(r, static_cast<int>(std::strlen(c.want)));
    }

    char line[1025];
    testing::internal::CaptureStdout();
    JOLV_GetProfileString("S", "K", line, "", "cache");
    EXPECT_TRUE(contains(testing::internal::GetCapturedStdout(), "GetProfile: S.K=0123456789\n"));
}

// The string lookups write at most 1024 bytes (jolv_profile.h): the longest default that fits is 1023
// characters, a row's value is cut with its row. The buffer is exactly 1024 bytes on the heap, so a
// lookup that wrote one byte more is an error of the address sanitizer.
TEST_F(ProfileTest, StringLookupsFitABufferOf1024Bytes) {
    convert("Big", {("K=" + std::string(2000, 'v')).c_str()});
    const std::string fits(1023, 'd'), too_long(1024, 'd');
    struct Case { const char* key; const std::string* def; std::string want; };
    const Case cases[] = {
        {"K", &fits, std::string(1022, 'v')},  // the row was cut to 1024 characters with its "K="
        {"Missing", &fits, fits},
        {"Missing", &too_long, ""},
    };
    for (const auto& c : cases) {
        std::vector<char> out(1024, '#');
        testing::internal::CaptureStdout();
        JOLV_GetIniString("Big", c.key, out.data(), c.def->c_str());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::string(out.data()), c.want) << c.key << "/" << c.def->size();
    }
}

}  // namespace
