// The suite's one case-blind comparison of two texts (jolv::iequals of jolv_text.h): keywords of handler
// arguments, settings and actions match in any case, and a missing text (null) matches nothing, so an
// argument without a value is never taken for a keyword.
#include <jolv/jolv_text.h>

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
