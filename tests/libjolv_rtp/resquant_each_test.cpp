// The resulting quantity of an unpacked BOM line in the unit each without an alternative quantity: the
// whole number of its bl_quantity, and 1 where that is 0, not a number or cannot be read.
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>

#include <gtest/gtest.h>

#include <string>

#include "property_fixture.hpp"

namespace {

constexpr int kInjected = 515170;

class EachQuantity : public jolvtest::PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        VT_define_item_type("Widget", "Item", "WidgetRevision", "Widget Master", "WidgetRevision Master");
        view_type = VT_define_view_type("view");
        VT_set_default_view_type(view_type);
        ASSERT_EQ(bind({{"BOMLine", "q", "string", "JOLV_RTP_jolv_resquant", ""}}), 0);
    }
    // The line of one occurrence of a new child in the unit each, with an empty alternative quantity.
    tag_t line_with(const char* quantity) {
        const std::string n = std::to_string(++built);
        VT_item_t parent = VT_build_item("Widget", ("P-" + n).c_str(), "Parent", "A");
        VT_item_t child = VT_build_item("Widget", ("C-" + n).c_str(), "Child", "A");
        tag_t bvr = VT_create_bvr(VT_create_bom_view(parent.item, view_type), parent.revs[0], true);
        VT_set_occurrence_attribute(VT_add_occurrence(bvr, child.revs[0], "10", quantity), "JOLV_ALTQUANT", "");
        tag_t line = VT_child_line(VT_open_window(parent.revs[0], NULLTAG, nullptr), 0);
        EXPECT_NE(line, NULLTAG);
        return line;
    }
    tag_t view_type = NULLTAG;
    int built = 0;
};

TEST_F(EachQuantity, TheWholeNumberOfTheQuantityElseOne) {
    const struct {
        const char* quantity;
        const char* shown;
    } cases[] = {{"0", "1"}, {"", "1"}, {"0.9", "1"}, {"abc", "1"}, {"1", "1"}, {"2", "2"}, {"12.7", "12"},
                 {"7 pcs", "7"}};
    for (const auto& c : cases) {
        jolvtest::TextValue v = ask_text("BOMLine", "q", line_with(c.quantity));
        EXPECT_EQ(v.status, 0) << "[" << c.quantity << "]";
        EXPECT_TRUE(v.has_text) << "[" << c.quantity << "]";
        EXPECT_EQ(v.text, c.shown) << "[" << c.quantity << "]";
    }
    EXPECT_TRUE(logged("B.\n"));
}

// A quantity that cannot be read counts as missing: the value is 1 and the read's status is returned.
TEST_F(EachQuantity, AQuantityThatCannotBeReadGivesOneAndItsStatus) {
    tag_t line = line_with("5");
    VT_reset_call_counts();
    ASSERT_EQ(ask_text("BOMLine", "q", line).text, "5");
    const long reads = VT_call_count("PRV_ask_value_string");  // bl_quantity is the last text read
    ASSERT_GE(reads, 3);
    VT_fail_call("PRV_ask_value_string", reads, kInjected);
    jolvtest::TextValue v = ask_text("BOMLine", "q", line);
    EXPECT_EQ(v.status, kInjected);
    EXPECT_TRUE(v.has_text);
    EXPECT_EQ(v.text, "1");
}

}  // namespace
