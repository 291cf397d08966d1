// The master-form, previous-revision and argument properties through libjolv and the host.
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>

#include <gtest/gtest.h>

#include <string>

#include "property_fixture.hpp"

namespace {

// Sets up a Widget item type whose two master forms carry the same string fields, so a test can
// tell which form a getter chose by the value that comes back.
class MasterFormProperty : public jolvtest::PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        VT_define_item_type("Widget", "Item", "WidgetRevision", "Widget Master", "WidgetRevision Master");
        for (const char* form : {"Widget Master", "WidgetRevision Master"})
            for (const char* field : {"f", "weight", "x_rp_mf_w", "w", "last_rp"}) VT_define_property(form, field, PRV_string, false);
    }
    // The property name selects the field: rp_mf_f, rp_im_f and rp_irm_f lead to field f once the
    // prefix is taken off, while weight and last_rp are looked up under their full names. Extra
    // ini text, such as registration arguments, goes in through more_ini.
    int bind_all(const std::string& more_ini = "") {
        return bind({{"Widget", "rp_mf_f", "string", "JOLV_AskStringByMasterForm", ""},
                     {"Widget", "weight", "string", "JOLV_AskStringByMasterForm", ""},
                     {"Widget", "x_rp_mf_w", "string", "JOLV_AskStringByMasterForm", ""},
                     {"Widget", "last_rp", "string", "JOLV_AskStringByLastRevMasterForm", ""},
                     {"BOMLine", "rp_irm_f", "string", "JOLV_BomLineToRevMasterForm", ""},
                     {"BOMLine", "rp_im_f", "string", "JOLV_BomLineToMasterForm", ""},
                     {"WidgetRevision", "prevref_object_desc", "string", "JOLV_PrevRevProp", ""},
                     {"WidgetRevision", "desc", "string", "JOLV_PrevRevProp", ""},
                     {"WidgetRevision", "args", "string", "JOLV_TestArguments", ""},
                     {"WidgetRevision", "no_args", "string", "JOLV_TestArguments", ""},
                     {"WidgetRevision", "long_args", "string", "JOLV_TestArguments", ""}},
                    more_ini);
    }
    jolvtest::TextValue ask(const char* prop, tag_t object, const char* type = "Widget") {
        jolvtest::TextValue v = ask_text(type, prop, object);
        // Checked after every read, so a getter that keeps a block fails under the name of its
        // property.
        EXPECT_EQ(VT_live_hpa_blocks(), live()) << prop;
        return v;
    }
    // Builds revisions A and B at index 0 and 1 and marks the three forms apart. With "fa" the
    // item's form holds "fa" and the revisions' forms hold "fa/A" and "fa/B".
    VT_item_t widget(const char* id, const char* field_value) {
        VT_item_t w = VT_build_item("Widget", id, id, "A,B");
        VT_set_prop_string(w.item_master, "f", field_value);
        VT_set_prop_string(w.rev_masters[0], "f", (std::string(field_value) + "/A").c_str());
        VT_set_prop_string(w.rev_masters[1], "f", (std::string(field_value) + "/B").c_str());
        return w;
    }
};

// Without an object in a fresh process the initial cache answers: no form.
TEST_F(MasterFormProperty, NoObjectMeetsTheEmptyCache) {
    ASSERT_EQ(bind_all(), 0);
    jolvtest::TextValue v = ask("rp_mf_f", NULLTAG);
    // A missing form is no error for the caller: the status stays 0, and only the absent text and
    // the log line tell of it.
    EXPECT_EQ(v.status, 0);
    EXPECT_FALSE(v.has_text);
    EXPECT_TRUE(logged("JOLV_AskStringByMasterForm  MasterForm not found\n"));
}

TEST_F(MasterFormProperty, CachesAndFieldNames) {
    ASSERT_EQ(bind_all(), 0);
    VT_item_t a = widget("A-1", "fa"), b = widget("B-1", "fb");
    // Counting starts after the widgets are built, so the number below covers the getter calls
    // alone.
    VT_reset_call_counts();
    EXPECT_EQ(ask("rp_mf_f", a.item).text, "fa");
    EXPECT_EQ(ask("rp_mf_f", b.item).text, "fb");
    EXPECT_EQ(ask("rp_mf_f", a.item).text, "fa");
    // The cache holds one item. B displaces A, so the third read has to look A up again; a cache
    // of two entries would give 2 here.
    EXPECT_EQ(VT_call_count("LNK_list_secondary_objects_only"), 3) << "A, B, A: three lookups";
    VT_reset_call_counts();
    EXPECT_EQ(ask("rp_mf_f", a.item).text, "fa");
    EXPECT_EQ(VT_call_count("LNK_list_secondary_objects_only"), 0) << "A again: none";

    // Two master forms: 919499, and the cache still answers for A.
    VT_item_t twice = widget("T-1", "ft");
    // The built item already has its master form, so this relation gives it a second one.
    VT_relate(twice.item, VT_create_workspace_object("Widget Master", "second"), "ROMB_master_form");
    EXPECT_EQ(ask("rp_mf_f", twice.item).status, 919499);
    VT_reset_call_counts();
    // The refused item must not displace the cached one: A is still answered without a lookup.
    EXPECT_EQ(ask("rp_mf_f", a.item).text, "fa");
    EXPECT_EQ(VT_call_count("LNK_list_secondary_objects_only"), 0);

    // The prefix counts only where it leads the name; an empty field gives no value.
    VT_set_prop_string(a.item_master, "weight", "12");
    VT_set_prop_string(a.item_master, "x_rp_mf_w", "whole");
    // If the prefix were cut out of the middle of the name, x_rp_mf_w would be read from this
    // field and show "cut" instead of "whole".
    VT_set_prop_string(a.item_master, "w", "cut");
    EXPECT_EQ(ask("weight", a.item).text, "12");
    EXPECT_EQ(ask("x_rp_mf_w", a.item).text, "whole");
    // A's form is still cached at this point, yet the new content shows. The cache keeps the form,
    // not the value of its field.
    VT_set_prop_string(a.item_master, "f", "");
    jolvtest::TextValue empty = ask("rp_mf_f", a.item);
    EXPECT_EQ(empty.status, 0);
    EXPECT_FALSE(empty.has_text);

    // The latest revision's master form of an item (the name without prefix is the field).
    VT_set_prop_string(b.rev_masters[1], "last_rp", "fb/B");
    EXPECT_EQ(ask("last_rp", b.item).text, "fb/B");
}

// A BOM line's revision is read at every call: a line that shows another revision now reads its form.
TEST_F(MasterFormProperty, BomLinesFollowTheRevisionTheyShow) {
    ASSERT_EQ(bind_all(), 0);
    VT_item_t a = widget("A-1", "fa");
    tag_t window = NULLTAG;
    tag_t line = VT_open_window(a.revs[0], NULLTAG, &window);
    EXPECT_EQ(ask("rp_irm_f", line, "BOMLine").text, "fa/A");
    EXPECT_EQ(ask("rp_im_f", line, "BOMLine").text, "fa");
    // The line keeps its tag and changes its revision, so a result cached by line would still show
    // "fa/A" below.
    VT_set_prop_tag(line, "bl_revision", a.revs[1]);  // the window configures the line anew
    EXPECT_EQ(ask("rp_irm_f", line, "BOMLine").text, "fa/B");
    // The log line gives the property name, the field left after the prefix, and the value read.
    EXPECT_TRUE(logged("JOLV_BomLineToRevMasterForm2 >rp_irm_f:f=fa/B<\n"));
    EXPECT_TRUE(logged("JOLV_BomLineToRevMasterForm2 >rp_im_f:f=fa<\n"));
}

TEST_F(MasterFormProperty, PreviousRevisionAndArguments) {
    std::string long_args;
    // Thirty numbered arguments whose values run from a10000001 to a10000030. The large base keeps
    // them all nine characters long.
    for (int i = 1; i <= 30; ++i)
        long_args += "long_args." + std::to_string(i) + ".type=string\nlong_args." + std::to_string(i) +
                     ".value=a" + std::to_string(10000000 + i) + "\n";
    ASSERT_EQ(bind_all("[Prop_arguments_WidgetRevision]\nargs.1.type=int\nargs.1.value=5\n"
                       "args.2.type=string\nargs.2.value=abc\n" +
                       long_args),
              0);
    VT_item_t w = widget("W-1", "fw");
    VT_set_prop_string(w.revs[0], "object_desc", "first");
    VT_set_prop_string(w.revs[1], "object_desc", "second");
    jolvtest::TextValue previous = ask("prevref_object_desc", w.revs[1], "WidgetRevision");
    EXPECT_EQ(previous.status, 0);
    EXPECT_EQ(previous.text, "first");
    // Revision A has no predecessor, which gives no value but still status 0.
    jolvtest::TextValue first = ask("prevref_object_desc", w.revs[0], "WidgetRevision");
    EXPECT_EQ(first.status, 0);
    EXPECT_FALSE(first.has_text);
    // "desc" is bound to the same getter but lacks the prevref_ prefix, so it is refused with a
    // log line and not with an error status.
    jolvtest::TextValue refused = ask("desc", w.revs[1], "WidgetRevision");
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.has_text);
    EXPECT_TRUE(logged("Invalid PropName:desc (need prevref_...)\n"));

    // The arguments are joined in the order of their numbers with a colon before each, the first
    // included; the int appears as plain text.
    EXPECT_EQ(ask("args", w.revs[0], "WidgetRevision").text, ":5:abc");
    EXPECT_FALSE(ask("no_args", w.revs[0], "WidgetRevision").has_text);
    std::string all;
    for (int i = 1; i <= 30; ++i) all += ":a" + std::to_string(10000000 + i);
    // Checks the expected string itself: 30 arguments of nine characters and a colon each make
    // 300.
    EXPECT_EQ(all.size(), 300u);
    EXPECT_EQ(ask("long_args", w.revs[0], "WidgetRevision").text, all);
}

}  // namespace
