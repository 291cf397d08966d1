// The suite's one case-blind comparison of two texts (jolv::iequals of jolv_text.h): keywords of handler
// arguments, settings and actions match in any case, and a missing text (null) matches nothing, so an
// argument without a value is never taken for a keyword.
#include <jolv/jolv_helpers.h>
#include <jolv/jolv_text.h>

#include <gtest/gtest.h>

#include <string>

#include "turkish_case.hpp"

namespace {

TEST(CaseBlindComparison, TextsEqualButForTheCaseOfTheirLettersAreTheSame) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"relation", "relation", true},   {"RELATION", "relation", true}, {"ReLaTiOn", "rELATION", true},
        {"$none", "$NONE", true},         {"", "", true},                 {"relation", "relations", false},
        {"relations", "relation", false}, {"", "relation", false},        {"rel ation", "relation", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jolv::iequals(c.a, c.b), c.same) << '"' << c.a << "\" against \"" << c.b << '"';
        EXPECT_EQ(jolv::iequals(std::string(c.a), c.b), c.same) << '"' << c.a << "\" as a string";
    }
}

TEST(CaseBlindComparison, ANullTextMatchesNothingNotEvenTheEmptyTextOrAnotherNull) {
    EXPECT_FALSE(jolv::iequals(nullptr, "relation"));
    EXPECT_FALSE(jolv::iequals("relation", nullptr));
    EXPECT_FALSE(jolv::iequals(nullptr, ""));
    EXPECT_FALSE(jolv::iequals("", nullptr));
    EXPECT_FALSE(jolv::iequals(nullptr, nullptr));
    EXPECT_FALSE(jolv::iequals(std::string("relation"), nullptr));
}

// The case of letters is ASCII's in any locale: in Turkish, where the C library takes "I" and "i" for two
// letters of their own (and "i" has no upper case of one byte), the suite's names still match and convert.
TEST(CaseBlindComparison, NamesMatchInAnyCaseUnderATurkishLocale) {
    JOLVTEST_TURKISH_CASE(turkish);
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"I", "i", true},
        {"uax_int_type", "UAX_INT_TYPE", true},
        {"STRING", "string", true},
        {"RSV_REGISTER_METHODS_1", "RSV_register_methods_1", true},
        {"$VIEWNAME", "$viewname", true},
        {"Item", "ITEM", true},
        {"\xC4", "\xE4", false},      // bytes outside ASCII are no letters with a case
        {"\xC4\xB0", "i", false},     // nor is a Turkish capital dotted I
        {"I", "\xC4\xB1", false},      // nor its dotless small i
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jolv::iequals(c.a, c.b), c.same) << '"' << c.a << "\" against \"" << c.b << '"';
        EXPECT_EQ(jolv::iequals(c.b, c.a), c.same) << '"' << c.b << "\" against \"" << c.a << '"';
    }
    const struct {
        const char* text;
        const char* prefix;
        bool begins;
    } prefixes[] = {
        {"FINAL->x", "final", true}, {"final", "FINAL", true},  {"FIN", "final", false},
        {"INPUT_FORM_ATTR_1", "input_form_attr", true}, {"ATTR:object_name", "attr:", true},
        {"", "x", false},            {"anything", "", true},
    };
    for (const auto& c : prefixes)
        EXPECT_EQ(jolv::istarts_with(c.text, c.prefix), c.begins) << '"' << c.text << "\" begins \"" << c.prefix << '"';
    EXPECT_FALSE(jolv::istarts_with(nullptr, "x"));
    EXPECT_FALSE(jolv::istarts_with("x", nullptr));
}

TEST(CaseConversion, LettersConvertAsInASCIIUnderATurkishLocale) {
    JOLVTEST_TURKISH_CASE(turkish);
    const struct {
        const char* text;
        const char* upper;
        const char* lower;
    } cases[] = {
        {"dial-gauge", "DIAL-GAUGE", "dial-gauge"},
        {"Item Id 1", "ITEM ID 1", "item id 1"},
        {"I i", "I I", "i i"},
        {"gr\xC3\xB6\xC3\x9F" "e \xC4\xB0", "GR\xC3\xB6\xC3\x9F" "E \xC4\xB0", "gr\xC3\xB6\xC3\x9F" "e \xC4\xB0"},  // UTF-8 stays
        {"", "", ""},
    };
    for (const auto& c : cases) {
        std::string upper = c.text, lower = c.text, upper2 = c.text, lower2 = c.text;
        jolv::upper_in_place(&upper[0]);
        jolv::lower_in_place(&lower[0]);
        JOLV_StringToUpper(&upper2[0]);
        JOLV_Translate_String_To_Lower(&lower2[0]);
        EXPECT_EQ(upper, c.upper) << c.text;
        EXPECT_EQ(lower, c.lower) << c.text;
        EXPECT_EQ(upper2, c.upper) << c.text;
        EXPECT_EQ(lower2, c.lower) << c.text;
        EXPECT_EQ(jolv::folded(c.text), c.lower) << c.text;
        EXPECT_EQ(jolv::folded(std::string(c.text)), c.lower) << c.text;
    }
    char text[] = "dial";
    CJOLV_String::string_to_upper(text);
    EXPECT_STREQ(text, "DIAL");
    CJOLV_String::string_to_lower(text);
    EXPECT_STREQ(text, "dial");
    EXPECT_EQ(jolv::folded(nullptr), "");
    jolv::upper_in_place(nullptr);  // a null text is left alone
}

}  // namespace
