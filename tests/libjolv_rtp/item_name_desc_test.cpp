// The item name and description property through libjolv and the host: the settings read on every
// call, the joined text or the error text, and what a failing call leaves.
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <string>

#include "property_fixture.hpp"

namespace {

// A marker outside the lengths under test. It cannot be -1 or 0, since both are tested as real
// preference values.
constexpr int kUnset = INT_MIN;

// Binds the property once per test; each test then sets the preferences, creates an object and
// asks for its text. Changed settings take effect without a new binding because the property reads
// them on every call.
class ItemNameDesc : public jolvtest::PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        ASSERT_EQ(bind({{"Folder", "nd", "string", "JOLV_RTP_item_name_desc", ""}}), 0);
    }
    tag_t object(const std::string& name, const std::string& description) {
        tag_t o = VT_create_workspace_object("Folder", name.c_str());
        VT_set_prop_string(o, "object_desc", description.c_str());
        return o;
    }
    // The three settings: null or kUnset leaves the preference undefined.
    void settings(const char* separator, int length, const char* errorText) {
        // Old values are removed first, since a null argument means undefined and not unchanged.
        // The last row of the table, for example, passes no separator right after a row that set "
        // / ".
        VT_remove_preference("JOLV_RTP_itemNameDesc_separator");
        VT_remove_preference("JOLV_RTP_itemNameDesc_length");
        VT_remove_preference("JOLV_RTP_itemNameDesc_error_text");
        if (separator) VT_set_preference("JOLV_RTP_itemNameDesc_separator", 1, &separator);
        // The preference takes text, and the pointer below points into this string, so the string
        // has to live until the preference is set.
        std::string number = std::to_string(length);
        const char* text = number.c_str();
        if (length != kUnset) VT_set_preference("JOLV_RTP_itemNameDesc_length", 1, &text);
        if (errorText) VT_set_preference("JOLV_RTP_itemNameDesc_error_text", 1, &errorText);
    }
    jolvtest::TextValue ask(tag_t o) {
        jolvtest::TextValue v = ask_text("Folder", "nd", o);
        // Checked after every read, so a block that was not freed fails in the case that lost it.
        EXPECT_EQ(VT_live_hpa_blocks(), live());
        return v;
    }
};

TEST_F(ItemNameDesc, JoinedTextOrErrorText) {
    // The lengths sit on the border: 20 + 1 for the space + 19 = 40 still fits into 40, while one
    // more character makes 41 and gives the error text.
    const std::string twenty(20, 'n'), nineteen(19, 'd');
    struct Case {
        std::string name, description;
        const char* separator;
        int length;
        const char* errorText;
        const char* shown;
    };
    // A length of -1 behaves like 40: 12 characters pass, 41 do not. A length of 0 is a real limit
    // that "abcd x" exceeds. In the description \r and \n each become "_", while a line break in
    // the name stays.
    const Case cases[] = {
        {"abcd", "efghijk", nullptr, kUnset, nullptr, "abcd efghijk"},
        {twenty, nineteen, nullptr, 40, nullptr, "nnnnnnnnnnnnnnnnnnnn ddddddddddddddddddd"},
        {twenty, nineteen + "d", nullptr, 40, nullptr, "Error-Text"},
        {"abcd", "x", nullptr, 0, nullptr, "Error-Text"},
        {"abcd", "efghijk", nullptr, -1, nullptr, "abcd efghijk"},
        {twenty, nineteen + "d", nullptr, -1, nullptr, "Error-Text"},
        {"abcd", "efghijk", "", kUnset, nullptr, "abcdefghijk"},
        {"n", "l1\r\nl2", nullptr, kUnset, nullptr, "n l1__l2"},
        {"a\nb", "c", " / ", kUnset, nullptr, "a\nb / c"},
        {"abcd", "efghijk", nullptr, 3, "zu lang", "zu lang"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + "|" + c.description);
        settings(c.separator, c.length, c.errorText);
        jolvtest::TextValue v = ask(object(c.name, c.description));
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.text, c.shown);
    }
    // The limit of 3 and the text "zu lang" from the last row must go before the next call.
    // Without an object the answer is a fixed text with status 0, not an error.
    settings(nullptr, kUnset, nullptr);
    jolvtest::TextValue none = ask(NULLTAG);
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.text, "No obj found");
    // The log covers the whole test, so these lines come from different rows: the 40 from those
    // with -1, the separator from the row with " / ", the 3 and "zu lang" from the last one.
    EXPECT_TRUE(logged("iRtpLength was -1. Set to 40\n")) << log();
    EXPECT_TRUE(logged("of_szSeparator < / >\n"));
    EXPECT_TRUE(logged("iRtpLength <3>\n"));
    EXPECT_TRUE(logged("of_szErrorText <zu lang>\n"));
    // The entry line must be followed by a line ending in the source file and a line number. The
    // number is left open, so edits to that source do not break the test.
    EXPECT_TRUE(std::regex_search(log(), std::regex(R"(->JOLV_RTP_item_name_desc\n[^\n]*jolv_rtp_item_name_desc\.cpp:\d+\n)")));
}

// Each failure is set for one call and used up by the ask that follows, so the three parts do not
// disturb one another. No preferences are set, which leaves the separator a space.
TEST_F(ItemNameDesc, FailingCalls) {
    tag_t o = object("abcd", "efghijk");
    // A failing preference call: no later preference is read, "No obj found" and its status.
    VT_reset_call_counts();
    VT_fail_call("CFG_ask_value_count", 1, 1700);
    jolvtest::TextValue failed = ask(o);
    EXPECT_EQ(failed.status, 1700);
    EXPECT_EQ(failed.text, "No obj found");
    // One count call and no integer read show that the getter stopped at the first preference.
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), 1);
    EXPECT_EQ(VT_call_count("CFG_ask_int_value"), 0);
    // The description fails: the joined text with an empty description, and its status.
    VT_fail_call("ELM_ask_description", 1, 7017);
    jolvtest::TextValue noDescription = ask(o);
    EXPECT_EQ(noDescription.status, 7017);
    EXPECT_EQ(noDescription.text, "abcd ");
    // The name fails: only logged.
    VT_fail_call("ELM_ask_name", 1, 7017);
    // A failing name differs from a failing description: the status stays 0. The separator is
    // still written, so the text starts with a space.
    jolvtest::TextValue noName = ask(o);
    EXPECT_EQ(noName.status, 0);
    EXPECT_EQ(noName.text, " efghijk");
}

}  // namespace
