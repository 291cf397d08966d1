/*
 * Checks whether an object passes filters on name, type and release status. The regular expression
 * functions search within a value and the plain filter compares it whole; both first rule out
 * objects that are only stubs. The answer comes through an output flag and the status through the
 * return value, so most tests preset the flag to the opposite of what they expect. Log lines and
 * call counters show which reads and comparisons took place.
 */
#include <jolv/jolv_filters.h>

#include <string>

#include "status_objects.hpp"

namespace {

class FilterTest : public jolvtest::StatusObjectsTest {
protected:
    // JOLV_ApplyRegExpFilterExt with the status pattern only, escaping off.
    bool status_fits(tag_t obj, const char* pattern, bool latest_only) {
        bool match = false;
        EXPECT_EQ(JOLV_ApplyRegExpFilterExt(obj, nullptr, nullptr, pattern, &match, false, latest_only), 0);
        return match;
    }
    int count_in_log(const std::string& text) const {
        const std::string all = log();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
};

// Empty text and null both mean no condition, so nothing is read and the object passes.
TEST_F(FilterTest, EmptyPatternsLetEveryLoadableObjectPass) {
    tag_t obj = object_with_statuses({"Released"});
    bool match = false;
    EXPECT_EQ(JOLV_ApplyRegExpFilterExt2(obj, "", nullptr, "", &match, false, false, nullptr, nullptr), 0);
    EXPECT_TRUE(match);
    EXPECT_EQ(VT_call_count("PRV_ask_value_string"), 0) << "no pattern, no read";
}

// The flag starts as true and no pattern is given, so the stub alone must turn it to false. Being
// a stub is no error: the status stays 0, and a caller sees a plain mismatch.
TEST_F(FilterTest, AStubNeverMatches) {
    tag_t obj = object_with_statuses({"Released"});
    VT_set_stub(obj, true);
    bool match = true;
    EXPECT_EQ(JOLV_ApplyRegExpFilterExt2(obj, nullptr, nullptr, nullptr, &match, false, false, nullptr, nullptr), 0);
    EXPECT_FALSE(match);
    match = true;
    EXPECT_EQ(JOLV_ApplyFilter(obj, nullptr, nullptr, &match, false), 0);
    EXPECT_FALSE(match);
    bool not_stub = true;
    EXPECT_EQ(EnsureNotStub(obj, &not_stub), 0);
    EXPECT_FALSE(not_stub);
}

struct NameTypeCase {
    const char* name_pattern;
    const char* type_pattern;
    bool escape;
    bool expected;
};

// Patterns are searched for, so an unanchored one fits a part of the value. With escaping on, the
// same text is taken literally: "part1." is found in "part1.a", but "^My" would need a real caret
// in the type.
TEST_F(FilterTest, NameAndTypePatterns) {
    tag_t obj = object_with_statuses({}, "part1.a", "MyItemRevision");
    const NameTypeCase cases[] = {
        {nullptr, "ItemRevision", false, true},  // search: a type that contains the name
        {nullptr, "^ItemRevision$", false, false},
        {nullptr, "^MyItemRevision$", false, true},
        {"^part1", "Item", false, true},
        {"part2", "Item", false, false},
        {"part1.a", nullptr, true, true},
        {"part1xa", nullptr, false, false},
        {"part1.", "^My", true, false},  // escaped caret is literal
    };
    for (const NameTypeCase& c : cases) {
        bool match = !c.expected;
        EXPECT_EQ(JOLV_ApplyRegExpFilterExt(obj, c.name_pattern, c.type_pattern, nullptr, &match, c.escape, false), 0);
        EXPECT_EQ(match, c.expected) << (c.name_pattern ? c.name_pattern : "-") << " / "
                                     << (c.type_pattern ? c.type_pattern : "-");
    }
    bool match = true;
    EXPECT_EQ(JOLV_ApplyRegExpFilter(obj, "part1.a", "Revision", &match), 0);
    EXPECT_TRUE(match);
    // As an expression "Rev." would fit the "Revi" in MyItemRevision; taken literally it needs a
    // point there, so the object fails.
    EXPECT_EQ(JOLV_ApplyRegExpFilter(obj, "part1.", "Rev.", &match), 0);
    EXPECT_FALSE(match) << "the short form takes its patterns literally";
}

TEST_F(FilterTest, GivenAttributesReplaceNameAndType) {
    tag_t obj = object_with_statuses({}, "part1");
    VT_set_prop_string(obj, "item_id", "4711");
    VT_set_prop_string(obj, "object_desc", "Bracket");
    bool match = false;
    EXPECT_EQ(JOLV_ApplyRegExpFilterExt2(obj, "^47", "^Brack", nullptr, &match, false, false, "item_id", "object_desc"),
              0);
    EXPECT_TRUE(match);
    // "^part1$" would fit the object name, but it is tested against item_id, which is 4711.
    EXPECT_EQ(JOLV_ApplyRegExpFilterExt2(obj, "^part1$", nullptr, nullptr, &match, false, false, "item_id", nullptr),
              0);
    EXPECT_FALSE(match);
}

// A property without a value isn't compared, so even a pattern that fits nothing lets the object
// pass. The same call fails as soon as a value is there. Statuses differ: an object without any is
// compared as empty text.
TEST_F(FilterTest, AnAttributeWithoutValuePassesItsPattern) {
    tag_t obj = object_with_statuses({}, "part1");
    bool match = false;
    EXPECT_EQ(JOLV_ApplyRegExpFilterExt2(obj, nullptr, "^never$", nullptr, &match, false, false, nullptr, "object_desc"),
              0);
    EXPECT_TRUE(match) << "object_desc holds no value";
    VT_set_prop_string(obj, "object_desc", "Bracket");
    EXPECT_EQ(JOLV_ApplyRegExpFilterExt2(obj, nullptr, "^never$", nullptr, &match, false, false, nullptr, "object_desc"),
              0);
    EXPECT_FALSE(match);
}

// The last status in the list is the latest, here Obsolete. With latest_only false, an ordinary
// pattern needs one fitting status, while a negative one needs all to fit: Released alone passes
// "^(?!Obsolete).*$", but Obsolete beside it spoils the match. Without statuses the pattern meets
// empty text, so "^$" and the negative pattern fit and "Released" doesn't.
TEST_F(FilterTest, StatusPatternsLatestOnlyAndAllStatuses) {
    tag_t both = object_with_statuses({"Released", "Obsolete"});
    tag_t released = object_with_statuses({"Released"});
    tag_t none = object_with_statuses({});

    EXPECT_FALSE(status_fits(both, "Released", true));
    EXPECT_TRUE(status_fits(both, "Released", false)) << "found on the way down";
    EXPECT_FALSE(status_fits(both, "^(?!Obsolete).*$", false)) << "a negative pattern must fit every status";
    EXPECT_TRUE(status_fits(released, "^(?!Obsolete).*$", false));
    EXPECT_TRUE(status_fits(none, "^$", false));
    EXPECT_TRUE(status_fits(none, "^(?!Released).*$", false));
    EXPECT_FALSE(status_fits(none, "Released", false));

    // The local string hides the method of the same name, so the call needs this->.
    std::string log = this->log();
    // With latest_only the trace counts the one status looked at, not the two the object has.
    EXPECT_NE(log.find("NO Match for latest status <Released> (1 statuses)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("inx=0, status=Released\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Match for status <Released> (2 statuses)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("NOT ALL Match for status <^(?!Obsolete).*$> (2 statuses)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("NO Match for status <Released> (0 statuses)\n"), std::string::npos) << log;
}

TEST_F(FilterTest, AllThreePatternsMustFit) {
    tag_t obj = object_with_statuses({"Released"}, "part1");
    bool match = false;
    EXPECT_EQ(JOLV_ApplyRegExpFilterExt(obj, "part1", "Item", "Released", &match, false, true), 0);
    EXPECT_TRUE(match);
    EXPECT_EQ(JOLV_ApplyRegExpFilterExt(obj, "part1", "Item", "Obsolete", &match, false, true), 0);
    EXPECT_FALSE(match);
    EXPECT_EQ(JOLV_ApplyRegExpFilterExt(obj, "part2", "Item", "Released", &match, false, true), 0);
    EXPECT_FALSE(match);
}

// Fails the first property read. The injected status comes back as it is, no second value is read
// and the status list isn't asked for, so a false flag here says nothing about the patterns;
// callers must look at the status first.
TEST_F(FilterTest, FailingReadReturnsItsStatusAndSkipsTheRest) {
    tag_t obj = object_with_statuses({"Released"}, "part1");
    VT_fail_call("PRV_ask_value_string", 1, 515010);
    bool match = false;
    EXPECT_EQ(JOLV_ApplyRegExpFilterExt(obj, "^never$", "^never$", "Released", &match, false, false), 515010);
    EXPECT_FALSE(match) << "the status pattern was never evaluated";
    EXPECT_EQ(VT_call_count("PRV_ask_value_string"), 1);
    EXPECT_EQ(VT_call_count("PRV_ask_value_tags"), 0);
}

TEST_F(FilterTest, ToolkitCallsGoThroughTheCallCheck) {
    tag_t obj = object_with_statuses({"Released"}, "part1");
    bool match = false;
    EXPECT_EQ(JOLV_ApplyRegExpFilterExt(obj, "part1", "Item", "Released", &match, false, false), 0);
    EXPECT_TRUE(match);
    EXPECT_EQ(count_in_log("Funktion:EnsureNotStub("), 1) << log();
    // The number depends on the test data: three patterns and one status make three comparisons.
    EXPECT_EQ(count_in_log("Funktion:ApplyRegexToString("), 3) << log();  // type, name and one status
}

struct ExactCase {
    const char* object_name;
    const char* name;
    const char* type;
    bool expected;
    const char* trace;
};

// "part10" would pass a search for "part1" but isn't equal to it, and "item" differs from "Item"
// by case. An empty name or a null type sets no condition.
TEST_F(FilterTest, ApplyFilterComparesExactly) {
    const ExactCase cases[] = {
        {"part1", "part1", "Item", true, nullptr},
        {"part10", "part1", "Item", false, "No Match for name <part1>.\n"},
        {"part1", "part1", "item", false, "No Match for type <item>.\n"},
        {"part1", "", nullptr, true, nullptr},
    };
    for (const ExactCase& c : cases) {
        tag_t obj = object_with_statuses({}, c.object_name, "Item");
        bool match = !c.expected;
        EXPECT_EQ(JOLV_ApplyFilter(obj, c.name, c.type, &match, true), 0);
        EXPECT_EQ(match, c.expected) << c.object_name << " vs " << c.name << "/" << (c.type ? c.type : "-");
        if (c.trace) {
            // Searches the whole log, which works because each expected text occurs in one case
            // only.
            EXPECT_NE(log().find(c.trace), std::string::npos) << c.trace;
        }
    }
}

// Name and type both differ from the object's, yet the flag comes back true along with the error.
// Unlike the failing read in the expression filter, the flag alone would let the object through,
// so the status must be checked before it.
TEST_F(FilterTest, ApplyFilterWithFailingDescribeAnswersTrueAndReturnsTheStatus) {
    tag_t obj = object_with_statuses({}, "part1", "Item");
    VT_fail_call("ELM_describe", 1, 515020);
    bool match = false;
    EXPECT_EQ(JOLV_ApplyFilter(obj, "other", "Other", &match, false), 515020);
    EXPECT_TRUE(match);
}

}  // namespace
