// The resulting quantity and unit through libjolv and the host: quantities of unpacked and packed BOM
// lines in the unit each and in other units, the configured attribute names, the temporary window,
// and the unit of items, revisions and BOM lines.
#include <jolv/jolv_profile.h>

#include <velmora/asb.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "property_fixture.hpp"

namespace {

// One occurrence of the child under the parent: its quantity and its alternative quantity (null: the
// occurrence has no such attribute).
struct Occurrence {
    const char* quantity;
    const char* alternative;
};

class ResultingQuantity : public jolvtest::PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        VT_define_item_type("Widget", "Item", "WidgetRevision", "Widget Master", "WidgetRevision Master");
        view_type = VT_define_view_type("view");
        VT_set_default_view_type(view_type);
        kg = VT_create_unit("kg");
    }
    int bind_all(const std::string& more_ini = "") {
        return bind({{"BOMLine", "q", "string", "JOLV_RTP_jolv_resquant", ""},
                     {"BOMLine", "u", "string", "JOLV_RTP_res_uom_bomline", ""},
                     {"WidgetRevision", "u", "string", "JOLV_RTP_res_uom", ""},
                     {"Widget", "u", "string", "JOLV_RTP_res_uom", ""}},
                    more_ini);
    }
    // A new parent with the occurrences of one new child (all at find number 10, under the attribute
    // name), its window open; the child's first line, packed when asked.
    tag_t line_of(const std::vector<Occurrence>& occurrences, bool pack, tag_t unit = NULLTAG,
                  const char* attribute = "JOLV_ALTQUANT") {
        const std::string n = std::to_string(++built_);
        VT_item_t parent = VT_build_item("Widget", ("P-" + n).c_str(), "Parent", "A");
        VT_item_t child = VT_build_item("Widget", ("C-" + n).c_str(), "Child", "A");
        VT_set_unit_of_measure(child.item, unit);
        tag_t bvr = VT_create_bvr(VT_create_bom_view(parent.item, view_type), parent.revs[0], true);
        for (const Occurrence& o : occurrences) {
            tag_t occ = VT_add_occurrence(bvr, child.revs[0], "10", o.quantity);
            if (o.alternative) VT_set_occurrence_attribute(occ, attribute, o.alternative);
        }
        tag_t window = NULLTAG;
        tag_t top = VT_open_window(parent.revs[0], NULLTAG, &window);
        tag_t line = VT_child_line(top, 0);
        EXPECT_NE(line, NULLTAG);
        if (pack) {
            EXPECT_EQ(ASB_line_pack(line), 0);
        }
        return line;
    }
    jolvtest::TextValue ask(const char* prop, tag_t object, const char* type = "BOMLine") {
        jolvtest::TextValue v = ask_text(type, prop, object);
        EXPECT_EQ(VT_live_hpa_blocks(), live()) << prop;
        return v;
    }
    void runtime_rows(std::vector<const char*> rows) {
        VT_set_preference("JOLV_RunTimeProperties", static_cast<int>(rows.size()), rows.data());
    }
    tag_t kg = NULLTAG, view_type = NULLTAG;
    int built_ = 0;
};

TEST_F(ResultingQuantity, UnpackedAndPackedLines) {
    ASSERT_EQ(bind_all(), 0);
    struct Case {
        const char* what;
        std::vector<Occurrence> occurrences;
        bool pack;
        bool each;
        int status;
        const char* shown;  // null: no value
    };
    const Case cases[] = {
        {"whole quantity", {{"3", ""}}, false, true, 0, "3"},
        {"part quantity", {{"0.5", ""}}, false, true, 0, "1"},
        {"no quantity", {{"", ""}}, false, true, 0, "1"},
        {"alternative, each", {{"3", "2.5"}}, false, true, 0, "2.5"},
        {"alternative, kg", {{"3", "2.5"}}, false, false, 0, "2.5"},
        {"kg without alternative", {{"0.5", ""}}, false, false, 0, "0.5"},
        {"no alternative attribute", {{"3", nullptr}}, false, true, 38015, nullptr},
        {"packed whole", {{"1", "3"}, {"1", "1"}, {"1", "2"}}, true, true, 0, "6"},
        {"packed with a point", {{"1", "3"}, {"1", "1.5"}, {"1", "2"}}, true, true, 0, "6.500000"},
        {"packed kg, all empty", {{"2.5", ""}, {"2.5", ""}}, true, false, 0, "2.5"},
        {"packed kg", {{"1", "2"}, {"1", "0.25"}}, true, false, 0, "2.250000"},
        {"packed each, all empty", {{"4", ""}, {"4", ""}}, true, true, 0, "4"},
        {"packed each, sum 0, no quantity", {{"", ""}, {"", ""}}, true, true, 0, "1"},
        {"packed each, sum 0, quantity 0", {{"0", "0"}, {"0", ""}}, true, true, 0, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tag_t line = line_of(c.occurrences, c.pack, c.each ? NULLTAG : kg);
        int windows = VT_open_window_count();
        jolvtest::TextValue v = ask("q", line);
        EXPECT_EQ(v.status, c.status);
        EXPECT_EQ(v.has_text, c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(v.text, c.shown);
        }
        EXPECT_EQ(VT_open_window_count(), windows) << "the temporary window is closed";
    }
    EXPECT_TRUE(logged("The BOMLine has <2> packed lines\n"));
}

// A child packed at two find numbers, after another item packed at the second of them: item and find number
// together pick the line whose occurrences are summed.
TEST_F(ResultingQuantity, PackedChildAtTwoFindNumbers) {
    ASSERT_EQ(bind_all(), 0);
    VT_item_t parent = VT_build_item("Widget", "P-two", "Parent", "A");
    VT_item_t other = VT_build_item("Widget", "X-two", "Other", "A");
    VT_item_t child = VT_build_item("Widget", "C-two", "Child", "A");
    tag_t bvr = VT_create_bvr(VT_create_bom_view(parent.item, view_type), parent.revs[0], true);
    struct Row {
        tag_t revision;
        const char* seq;
        const char* alternative;
    } rows[] = {{other.revs[0], "20", "100"}, {other.revs[0], "20", "200"}, {child.revs[0], "10", "1"},
                {child.revs[0], "10", "2"},   {child.revs[0], "20", "4"},   {child.revs[0], "20", "8"}};
    for (const Row& r : rows)
        VT_set_occurrence_attribute(VT_add_occurrence(bvr, r.revision, r.seq, "1"), "JOLV_ALTQUANT", r.alternative);
    tag_t top = VT_open_window(parent.revs[0], NULLTAG, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(ASB_line_pack(VT_child_line(top, i)), 0);
    ASSERT_EQ(VT_child_line_count(top), 3);
    const char* sums[] = {"300", "3", "12"};  // X at 20, C at 10, C at 20
    for (int i = 0; i < 3; ++i) {
        jolvtest::TextValue v = ask("q", VT_child_line(top, i));
        EXPECT_EQ(v.status, 0) << i;
        EXPECT_EQ(v.text, sums[i]) << "line " << i;
    }
}

// The type keys win over the plain key; a key with an empty value leaves the property empty; the
// temporary window is closed after a failure; a large sum is printed whole.
TEST_F(ResultingQuantity, AttributeKeysWindowAndLargeSums) {
    JOLV_SetDisableLocPrefCache(true);
    ASSERT_EQ(bind_all(), 0);
    runtime_rows({"Prop_ALTQUANT=A", "Widget_Prop_ALTQUANT=B", "Widget.Prop_ALTQUANT=C"});
    tag_t line = line_of({{"1", "7"}}, false, NULLTAG, "C");
    EXPECT_EQ(ask("q", line).text, "7");
    runtime_rows({"Prop_ALTQUANT=A", "Widget_Prop_ALTQUANT=B"});
    EXPECT_EQ(ask("q", line_of({{"1", "8"}}, false, NULLTAG, "B")).text, "8");

    runtime_rows({"Prop_ALTQUANT="});
    jolvtest::TextValue none = ask("q", line_of({{"1", "2"}}, false));
    EXPECT_EQ(none.status, 0);
    EXPECT_FALSE(none.has_text);
    EXPECT_TRUE(logged("JOLV_RTP_jolv_resquant Prop not def\n"));

    runtime_rows({"Prop_ALTQUANT=JOLV_ALTQUANT"});
    tag_t packed = line_of({{"1", "1"}, {"1", "2"}}, true);
    int windows = VT_open_window_count();
    VT_fail_call("ASB_line_ask_packed_lines", 1, 46002);
    EXPECT_EQ(ask("q", packed).status, 46002);
    EXPECT_EQ(VT_open_window_count(), windows);
    VT_clear_failures();

    EXPECT_EQ(ask("q", line_of({{"1", "1e30"}, {"1", "0"}}, true, kg)).text,
              "1000000000000000019884624838656.000000");
    EXPECT_EQ(ask("q", line_of({{"1", "1e30"}, {"1", "0"}}, true)).text, "1000000000000000019884624838656");
    JOLV_SetDisableLocPrefCache(false);
}

TEST_F(ResultingQuantity, UnitOfItemsRevisionsAndLines) {
    JOLV_SetDisableLocPrefCache(true);
    ASSERT_EQ(bind_all(), 0);
    VT_item_t widget = VT_build_item("Widget", "W-1", "Widget", "A");
    struct Case {
        const char* what;
        tag_t unit;
        const char* form_text;  // on the item's master form
        const char* shown;
    };
    const Case cases[] = {
        {"blank in kg", kg, " ", "kg"},
        {"empty in kg", kg, "", "kg"},
        {"text in kg", kg, "pcs", "pcs"},
        {"empty in each", NULLTAG, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VT_set_unit_of_measure(widget.item, c.unit);
        VT_set_prop_string(widget.item_master, "JOLV_string_06", c.form_text);
        for (const auto& object : {std::make_pair("WidgetRevision", widget.revs[0]), std::make_pair("Widget", widget.item)}) {
            jolvtest::TextValue v = ask("u", object.second, object.first);
            EXPECT_EQ(v.status, 0);
            EXPECT_EQ(v.text, c.shown);
        }
    }
    EXPECT_TRUE(logged("resuom [kg]\n"));

    // A business kind beginning with "p" reads the attribute on the item, not on its master form.
    VT_set_prop_string(widget.item, "JOLV_string_06", "on-item");
    VT_set_prop_string(widget.item_master, "JOLV_string_06", "on-form");
    VT_set_preference("JOLV_BusinessObjectType", 1, std::vector<const char*>{"Widget=part"}.data());
    VT_reset_call_counts();
    EXPECT_EQ(ask("u", widget.revs[0], "WidgetRevision").text, "on-item");
    EXPECT_EQ(VT_call_count("LNK_list_secondary_objects_only"), 0) << "no master form asked for";
    VT_remove_preference("JOLV_BusinessObjectType");
    VT_reset_call_counts();
    EXPECT_EQ(ask("u", widget.revs[0], "WidgetRevision").text, "on-form");
    EXPECT_EQ(VT_call_count("LNK_list_secondary_objects_only"), 1);

    // A BOM line reads its item's unit (its master form's attribute empty).
    VT_define_property("Widget Master", "JOLV_string_06", PRV_string, false);
    tag_t line = line_of({{"1", ""}}, false, kg);
    EXPECT_EQ(ask("u", line).text, "kg");

    // Without a master form the unit is empty and the getter returns 0.
    VT_item_t bare = VT_build_item("Widget", "W-2", "Bare", "A");
    VT_delete_object(bare.item_master);
    jolvtest::TextValue none = ask("u", bare.revs[0], "WidgetRevision");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.text, "");

    runtime_rows({"Prop_RESUOM="});
    EXPECT_FALSE(ask("u", widget.revs[0], "WidgetRevision").has_text);
    EXPECT_TRUE(logged("JOLV_RTP_res_uom Prop not def\n"));
    JOLV_SetDisableLocPrefCache(false);
}

}  // namespace
