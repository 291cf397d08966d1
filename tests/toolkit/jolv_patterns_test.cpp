/*
 * Checks the helpers that match strings against patterns, escape characters and copy sub-matches.
 * Status and answer travel apart: ApplyRegexToString and EscapeInString return 0 even when nothing
 * matches or an input is null, and deliver their result through a pointer, so several tests
 * preload its target to tell a written answer from a leftover one. With the escape flag set,
 * ApplyRegexToString sends the pattern through EscapeInString first, which the trace log makes
 * visible. Strings handed out by EscapeInString and regmatch_dup belong to the caller, who
 * releases them with HPA_free.
 */
#include <jolv/jolv_patterns.h>

#include <velmora/hpa.h>

#include <string>

#include "objects_fixture.hpp"

namespace {

using PatternTest = jolvtest::ObjectsTest;

struct RegexCase {
    const char* subject;
    const char* pattern;
    bool escape;
    bool expected;
};

TEST_F(PatternTest, ApplyRegexToStringTable) {
    const RegexCase cases[] = {
        {"Frozen", "^(?!Released).*$", false, true},        // negative look-ahead through PCRE
        {"Released X", "^(?!Released).*$", false, false},
        {"", "^(?!Released).*$", false, true},
        {"a.b", "a.b", true, true},                          // escaped: the point is literal
        {"axb", "a.b", true, false},
        {"axb", "a.b", false, true},                         // unescaped: the point is any character
        {"b", "a|b", true, true},                            // the bar is not in the escape set
        {"a^b$", "^b$", true, true},                         // escaped anchors are literal
        {"x[1]", "[1]", true, true},
        {"x1", "[1]", true, false},
        {"xaby", "ab", false, true},                         // search, not full match
        {"xaby", "^ab$", false, false},
        {"ab", "^ab$", false, true},
        {"released", "Released", false, false},              // case-sensitive
        {"ItemRevision", "([", false, false},                // does not compile: no match
        {"x", "(?!", false, false},                          // PCRE compile failure: no match
    };
    for (const RegexCase& c : cases) {
        // Starting from the opposite of the expected answer makes a call that does not write
        // `match` fail its case.
        bool match = !c.expected;
        EXPECT_EQ(ApplyRegexToString(c.subject, c.pattern, c.escape, &match), 0);
        EXPECT_EQ(match, c.expected) << "subject <" << c.subject << "> pattern <" << c.pattern << "> escape "
                                     << c.escape;
    }
}

TEST_F(PatternTest, TraceShowsTheWorkingPatternAndTheAnswer) {
    bool match = false;
    ApplyRegexToString("a.b", "a.b", true, &match);
    ApplyRegexToString("ItemRevision", "([", false, &match);
    std::string log = this->log();
    // The escaped pattern is a, backslash, point, b: length 4 from an input of three characters.
    EXPECT_NE(log.find("Result: a\\.b (length=4) \n"), std::string::npos) << log;
    EXPECT_NE(log.find("Match for filter <a\\.b> on string <a.b>.\n"), std::string::npos) << log;
    // "Match for filter" is also the tail of "NO Match for filter", so the check above would pass
    // on a negative answer too; this one rules that out.
    EXPECT_EQ(log.find("NO Match for filter <a\\.b>"), std::string::npos) << log;
    EXPECT_NE(log.find("NO Match for filter <([> on string <ItemRevision>.\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" ->EscapeInString(pattern, kEscapeSet, &working, '\\\\')"), std::string::npos) << log;
}

TEST_F(PatternTest, NullSubjectOrPatternGivesNoMatchWithoutTrace) {
    bool match = true;
    EXPECT_EQ(ApplyRegexToString(nullptr, "a", false, &match), 0);
    EXPECT_FALSE(match);
    match = true;
    EXPECT_EQ(ApplyRegexToString("a", nullptr, true, &match), 0);
    EXPECT_FALSE(match);
    // The searched text would also be found inside a "NO Match for filter" line, so its absence
    // excludes both outcomes.
    EXPECT_EQ(log().find("Match for filter"), std::string::npos);
}

TEST_F(PatternTest, EscapeInStringEscapesTheEscapeCharacterItself) {
    char* result = nullptr;
    // The backslash is both the escape character and a member of the set, so the one in the
    // subject comes out doubled.
    EXPECT_EQ(EscapeInString("a\\b", "*.+[]{}^$\\", &result, '\\'), 0);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "a\\\\b");
    HPA_free(result);

    // Two escapes added to five characters give the length 7 that the log check at the end
    // expects.
    EXPECT_EQ(EscapeInString("x.y*z", ".*", &result, '#'), 0);
    EXPECT_STREQ(result, "x#.y#*z");
    HPA_free(result);

    EXPECT_EQ(EscapeInString("", ".", &result, '\\'), 0);
    EXPECT_STREQ(result, "");
    HPA_free(result);
    EXPECT_NE(log().find("Result: x#.y#*z (length=7) \n"), std::string::npos);
}

TEST_F(PatternTest, EscapeInStringLeavesTheResultAloneForNullInput) {
    // EXPECT_EQ on char pointers compares addresses, so the checks prove that `result` still
    // points at this local array, which must not go to HPA_free.
    char marker[] = "untouched";
    char* result = marker;
    EXPECT_EQ(EscapeInString(nullptr, ".", &result, '\\'), 0);
    EXPECT_EQ(result, marker);
    EXPECT_EQ(EscapeInString("a", nullptr, &result, '\\'), 0);
    EXPECT_EQ(result, marker);
}

TEST_F(PatternTest, MatchPatternRunsACompiledPattern) {
    regex_t compiled;
    ASSERT_EQ(regcomp(&compiled, "^[0-9]+$", REG_EXTENDED), 0);
    EXPECT_TRUE(MatchPattern(compiled, "0815"));
    EXPECT_FALSE(MatchPattern(compiled, "08a15"));
    regfree(&compiled);
}

TEST_F(PatternTest, RegmatchDupCopiesOneSubMatch) {
    const char* text = "AB-1234-X";
    regex_t compiled;
    // In this text group 1 spans offsets 3 to 7, while the optional group 2 takes no part and is
    // reported with offsets of -1.
    ASSERT_EQ(regcomp(&compiled, "-([0-9]+)(Z)?", REG_EXTENDED), 0);
    regmatch_t groups[3];
    ASSERT_EQ(regexec(&compiled, text, 3, groups, 0), 0);
    // The groups hold offsets into `text`, not pointers into the compiled pattern, so they stay
    // usable after this.
    regfree(&compiled);

    char* number = regmatch_dup(&groups[1], text);
    EXPECT_STREQ(number, "1234");
    HPA_free(number);
    EXPECT_EQ(regmatch_dup(&groups[2], text), nullptr) << "a group that took no part";

    // Start equal to end is a valid match of length zero: it gives an allocated empty string,
    // whereas an end before the start gives null.
    regmatch_t empty{2, 2};
    char* nothing = regmatch_dup(&empty, text);
    EXPECT_STREQ(nothing, "");
    HPA_free(nothing);

    regmatch_t reversed{4, 2};
    EXPECT_EQ(regmatch_dup(&reversed, text), nullptr);
    EXPECT_EQ(regmatch_dup(nullptr, text), nullptr);
    EXPECT_EQ(regmatch_dup(&empty, nullptr), nullptr);
}

}  // namespace
