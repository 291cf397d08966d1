// The column properties through libjolv and the host: splitting and picking a column, the object
// keywords, and where the configuration comes from for items, revisions and BOM lines.
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "property_fixture.hpp"

namespace {

// These texts are matched literally against the log, so their spelling must stay as the getters
// write it.
const char* const kColumnWarning =
    "WARNING: Columnnumber to show > existing Columnnumber!\ncheck libuxhooks.ini for rtp mcol and value of attibute!\n";
const char* const kNoValue = "No value set! Check libuxhooks.ini for rtp mcoll and/or IRM/IM.\n";
// Contains the property name c, so it does not match a message about c4.
const char* const kMissing = "missing parameters for runtime property c\n";

// Gives the item, the revision and their master forms a two-column text each, so that one word
// shows both the object and the column: "irm2" is column 2 of the revision's master form.
class ColumnProperty : public jolvtest::PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        VT_define_item_type("Widget", "Item", "WidgetRevision", "Widget Master", "WidgetRevision Master");
        for (const char* type : {"Widget", "WidgetRevision", "Widget Master", "WidgetRevision Master"})
            VT_define_property(type, "codes", PRV_string, false);
        widget = VT_build_item("Widget", "W-1", "Widget", "A");
        VT_set_prop_string(widget.item, "codes", "item1;item2");
        VT_set_prop_string(widget.revs[0], "codes", "rev1;rev2");
        VT_set_prop_string(widget.item_master, "codes", "im1;im2");
        VT_set_prop_string(widget.rev_masters[0], "codes", "irm1;irm2");
    }
    // c4 shares the getter of c and exists so that registration arguments can be tried without
    // touching c.
    int bind_columns(const std::string& more_ini = "") {
        return bind({{"Widget", "c", "string", "JOLV_RTP_mcoll_item", ""},
                     {"WidgetRevision", "c", "string", "JOLV_RTP_mcoll_revision", ""},
                     {"WidgetRevision", "c4", "string", "JOLV_RTP_mcoll_revision", ""},
                     {"BOMLine", "c", "string", "JOLV_RTP_mcoll_bom", ""}},
                    more_ini);
    }
    // A valid setting has four values: object keyword, attribute, separator characters and the
    // column number counted from 1.
    void configure(const char* type, std::vector<const char*> values, const char* prop = "c") {
        VT_set_preference(("JOLV_RTP_CONF_" + std::string(prop) + "_" + type).c_str(), static_cast<int>(values.size()),
                          values.data());
    }
    jolvtest::TextValue ask(const char* type, tag_t object, const char* prop = "c") {
        jolvtest::TextValue v = ask_text(type, prop, object);
        // As the status never tells of a failure, the tests go by the presence of a text and by
        // the log.
        EXPECT_EQ(v.status, 0) << "a column getter always returns 0";
        EXPECT_EQ(VT_live_hpa_blocks(), live()) << prop;
        return v;
    }
    VT_item_t widget{};
};

TEST_F(ColumnProperty, SplitAndPickTheColumn) {
    ASSERT_EQ(bind_columns(), 0);
    struct Case {
        const char* text;
        const char* separators;
        const char* column;
        const char* shown;        // null: no value
        const char* logged_line;  // logged once more by the call, or null
    };
    // Every character of the separator string splits by itself, so "a,b;c" with ";," has three
    // columns. Blanks around a column are dropped, and quotes protect a separator but stay in the
    // text. An empty column is still a value, while column 4 of 3 is none. A column of 0, -1 or
    // "x" and an empty separator string count as missing parameters.
    const Case cases[] = {
        {"a;b;c", ";", "2", "b", nullptr},
        {"a;b;c", ";", "3", "c", nullptr},
        {"a;b;c", ";", "4", nullptr, kColumnWarning},
        {"a;;c", ";", "2", "", nullptr},
        {"  x  ;y", ";", "1", "x", nullptr},
        {"a,b;c", ";,", "2", "b", nullptr},
        {"a,b;c", ";,", "3", "c", nullptr},
        {"\"a;b\";c", ";", "1", "\"a;b\"", nullptr},
        {"a;b;c", ";", "0", nullptr, kMissing},
        {"a;b;c", ";", "-1", nullptr, kMissing},
        {"a;b;c", ";", "x", nullptr, kMissing},
        {"a;b;c", "", "1", nullptr, kMissing},
        {"", ";", "1", nullptr, kNoValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " column " + c.column);
        VT_set_prop_string(widget.revs[0], "codes", c.text);
        configure("WidgetRevision", {"REV", "codes", c.separators, c.column});
        // Several cases share one message, so only the increase shows that this call wrote it.
        int before = c.logged_line ? count_in_log(c.logged_line) : 0;
        jolvtest::TextValue v = ask("WidgetRevision", widget.revs[0]);
        // Tells the empty column of "a;;c", which has a text of length 0, from no value at all.
        EXPECT_EQ(v.has_text, c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(v.text, c.shown);
        }
        if (c.logged_line) {
            EXPECT_EQ(count_in_log(c.logged_line), before + 1);
        }
    }
}

TEST_F(ColumnProperty, ObjectKeywords) {
    ASSERT_EQ(bind_columns(), 0);
    struct Case {
        const char* keyword;
        const char* type;
        tag_t object;
        const char* shown;
    };
    // The keywords ignore case, as "irm", "Rev" and "im" show, but must match as a whole: "REVX"
    // is refused although it begins with REV.
    const Case cases[] = {
        {"ITEM", "WidgetRevision", widget.revs[0], "item2"}, {"REV", "WidgetRevision", widget.revs[0], "rev2"},
        {"IM", "WidgetRevision", widget.revs[0], "im2"},     {"IRM", "WidgetRevision", widget.revs[0], "irm2"},
        {"irm", "WidgetRevision", widget.revs[0], "irm2"},   {"Rev", "Widget", widget.item, "rev2"},
        {"im", "Widget", widget.item, "im2"},                {"REVX", "Widget", widget.item, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        configure(c.type, {c.keyword, "codes", ";", "2"});
        jolvtest::TextValue v = ask(c.type, c.object);
        EXPECT_EQ(v.has_text, c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(v.text, c.shown);
        }
    }
    EXPECT_TRUE(logged("ERROR: Only ITEM, REV, IM, IRM supported! Configured: <REVX>\n"));
}

// Four registration arguments are the deprecated route; the preference needs four values; a BOM line
// reads its revision and item; without the latest revision an item getter shows nothing at all.
TEST_F(ColumnProperty, WhereTheConfigurationAndTheObjectsComeFrom) {
    // The fourth argument, the column, is registered as an int and the other three as strings.
    ASSERT_EQ(bind_columns("[Prop_arguments_WidgetRevision]\n"
                           "c4.1.type=string\nc4.1.value=IRM\nc4.2.type=string\nc4.2.value=codes\n"
                           "c4.3.type=string\nc4.3.value=;\nc4.4.type=int\nc4.4.value=1\n"),
              0);
    // Differs from the arguments in object and column, so "irm1" shows that the arguments won; the
    // preference would give "rev2".
    configure("WidgetRevision", {"REV", "codes", ";", "2"}, "c4");
    EXPECT_EQ(ask("WidgetRevision", widget.revs[0], "c4").text, "irm1");

    // The separator is there but the column number is missing, so the whole setting is dropped and
    // no default column is assumed.
    configure("WidgetRevision", {"REV", "codes", ";"});
    EXPECT_FALSE(ask("WidgetRevision", widget.revs[0]).has_text);
    EXPECT_TRUE(logged("Preference missing or number of values (3) wrong for preference JOLV_RTP_CONF_c_WidgetRevision\n"));
    EXPECT_TRUE(logged(kMissing));

    tag_t window = NULLTAG;
    // The line stands for revision A. From it the getter reaches the revision, the item and both
    // master forms.
    tag_t line = VT_open_window(widget.revs[0], NULLTAG, &window);
    const std::pair<const char*, const char*> line_cases[] = {
        {"REV", "rev1"}, {"ITEM", "item1"}, {"IRM", "irm1"}, {"IM", "im1"}};
    for (const auto& c : line_cases) {
        SCOPED_TRACE(c.first);
        configure("BOMLine", {c.first, "codes", ";", "1"});
        EXPECT_EQ(ask("BOMLine", line).text, c.second);
    }

    // ITEM and IM do not read from the revision, yet they show nothing either when the latest
    // revision cannot be found.
    for (const char* keyword : {"ITEM", "IM", "REV"}) {
        SCOPED_TRACE(keyword);
        configure("Widget", {keyword, "codes", ";", "1"});
        VT_fail_call("ART_ask_latest_rev", 1, 46001);
        EXPECT_FALSE(ask("Widget", widget.item).has_text);
        // Clears the prepared failure so that it cannot reach a later call.
        VT_clear_failures();
    }
}

}  // namespace
