// Dynamic properties by configured relation, read and written through libjolv and the
// stand-in server as the platform calls them: the configuration per property and type, the
// base object (a BOM line stands for its revision), the target at the relation and the cache.
#include <velmora/dsk.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "property_fixture.hpp"

namespace {

const char* const kGetter = "JOLV_RTP_dyn_prop_ask";
const char* const kSetter = "JOLV_RTP_dyn_prop_set";
const char* const kRevType = "WidgetRevision";

void set_config(const std::string& prop, const std::string& type, std::vector<const char*> values) {
    VT_set_preference(("JOLV_RTP_CONF_" + prop + "_" + type).c_str(), static_cast<int>(values.size()), values.data());
}

class DynProp : public jolvtest::PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        VT_define_item_type("Widget", "Item", kRevType, "Widget Master", "WidgetRevision Master");
        const char* fields[] = {"f"};
        VT_define_form_type("F1", 1, fields, nullptr);
        VT_define_type("F1Sub", "F1", "Form");
        const char* refs[] = {"Text"};
        VT_define_dataset_type("Sheet", nullptr, NULLTAG, 1, refs);
        widget = VT_build_item("Widget", "W-1", "Widget", "A,B");
        rev = widget.revs[0];
    }
    // A saved form of the type with its field f, related to the object.
    tag_t form_on(tag_t object, const char* type, const char* value, const char* relation = "ROMB_specification") {
        tag_t form = VT_create_workspace_object(type, value);
        VT_set_prop_string(form, "f", value);
        VT_relate(object, form, relation);
        return form;
    }
    // Binds the getter (and setter) of the properties on the revision type, the item type and BOM lines.
    void bind_all(const std::vector<std::string>& props) {
        std::vector<jolvtest::PropertyRow> rows;
        for (const char* type : {kRevType, "Widget", "BOMLine"})
            for (const std::string& p : props) rows.push_back({type, p, "string", kGetter, kSetter});
        ASSERT_EQ(bind(rows), 0) << log();
    }
    jolvtest::TextValue ask(const std::string& prop, tag_t object, const char* type = kRevType) {
        jolvtest::TextValue v = ask_text(type, prop, object);
        EXPECT_EQ(VT_live_hpa_blocks(), live()) << prop;
        return v;
    }
    VT_item_t widget{};
    tag_t rev = NULLTAG;
};

TEST_F(DynProp, ConfiguredRelationsGiveTheTargetsValue) {
    bind_all({"p", "cased", "fromitem", "rev", "nr", "nrmissing", "ofitem"});
    form_on(rev, "F1", "v1");
    set_config("p", kRevType, {"Form", "ItemRevision", "ROMB_specification", "F1", "", "f"});
    set_config("cased", kRevType, {"form", "ITEMREVISION", "ROMB_specification", "F1", "", "f"});
    // An item with the primary kind ItemRevision reads its latest revision.
    form_on(widget.revs[1], "F1", "latest");
    set_config("fromitem", "Widget", {"Form", "ItemRevision", "ROMB_specification", "F1", "", "f"});
    set_config("rev", kRevType, {"Form", "Rev", "ROMB_specification", "F1", "", "f"});
    // A revision with a primary kind Item reads its item's forms.
    form_on(widget.item, "F1", "on item");
    set_config("ofitem", kRevType, {"FORM", "item", "ROMB_specification", "F1", "", "f"});
    // Only the exact type counts: a form of a subtype is not used; of two forms the first listed.
    VT_item_t second = VT_build_item("Widget", "W-2", "Second", "A,B");
    tag_t subOnly = second.revs[0];
    form_on(subOnly, "F1Sub", "subtype");
    tag_t twoForms = second.revs[1];
    form_on(twoForms, "F1Sub", "subtype");
    form_on(twoForms, "F1", "first");
    form_on(twoForms, "F1", "second");
    // The form a dataset holds as its named reference "Text".
    tag_t sheet = VT_create_workspace_object("Sheet", "sheet");
    VT_relate(rev, sheet, "ROMB_reference");
    tag_t referenced = VT_create_workspace_object("F1", "ref");
    VT_set_prop_string(referenced, "f", "referenced");
    VT_add_dataset_ref(sheet, "Text", DSK_PART_OF, referenced);
    set_config("nr", kRevType, {"DatasetNR", "ItemRevision", "ROMB_reference", "Sheet", "Text", "f"});
    set_config("nrmissing", kRevType, {"DatasetNR", "ItemRevision", "ROMB_reference", "Sheet", "Other", "f"});

    struct Case {
        const char* prop;
        tag_t object;
        const char* type;
        int status;
        const char* value;  // null: none
    };
    const Case cases[] = {
        {"p", rev, kRevType, 0, "v1"},
        {"cased", rev, kRevType, 0, "v1"},
        {"fromitem", widget.item, "Widget", 0, "latest"},
        {"ofitem", rev, kRevType, 0, "on item"},
        {"rev", rev, kRevType, -1, nullptr},
        {"p", subOnly, kRevType, 0, nullptr},
        {"p", twoForms, kRevType, 0, "first"},
        {"nr", rev, kRevType, 0, "referenced"},
        {"nrmissing", rev, kRevType, 9037, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prop);
        jolvtest::TextValue v = ask(c.prop, c.object, c.type);
        EXPECT_EQ(v.status, c.status);
        EXPECT_EQ(v.has_text, c.value != nullptr);
        if (c.value) {
            EXPECT_EQ(v.text, c.value);
        }
    }
    // A BOM line of the revision shows the value of the revision type's configuration.
    tag_t window = NULLTAG;
    tag_t line = VT_open_window(rev, NULLTAG, &window);
    VT_reset_call_counts();
    jolvtest::TextValue v = ask("p", line, "BOMLine");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.text, "v1");
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 0) << "the revision type's entry is cached";
    // The unknown primary word caches nothing: the preference is read at every call.
    VT_reset_call_counts();
    EXPECT_EQ(ask("rev", rev).status, -1);
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 1);
    EXPECT_TRUE(logged("Built preference name: <JOLV_RTP_CONF_p_WidgetRevision>\n")) << log();
    EXPECT_TRUE(logged("Primary object of path is the Item Revision (use latest one)\n"));
    EXPECT_TRUE(logged("comparing <F1Sub> to <F1>\n"));
    EXPECT_TRUE(logged("Secondary object identified as named ref of a dataset\n"));
}

TEST_F(DynProp, WithoutUsableConfigurationNoValueAndTheNextCallReadsAgain) {
    bind_all({"five", "seven", "none", "failing", "norel", "nosec"});
    form_on(rev, "F1", "v1");
    set_config("five", kRevType, {"Form", "ItemRevision", "ROMB_specification", "F1", ""});
    set_config("seven", kRevType, {"Form", "ItemRevision", "ROMB_specification", "F1", "", "f", "x"});
    set_config("failing", kRevType, {"Form", "ItemRevision", "ROMB_specification", "F1", "", "f"});
    // A relation or object type no type has: the configuration is unusable and nothing is cached.
    set_config("norel", kRevType, {"Form", "ItemRevision", "no_such_relation", "F1", "", "f"});
    set_config("nosec", kRevType, {"Form", "ItemRevision", "ROMB_specification", "NoSuchForm", "", "f"});
    struct Case {
        const char* prop;
        int status;
    };
    const Case cases[] = {{"five", 0}, {"seven", 0}, {"none", 0}, {"norel", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prop);
        VT_reset_call_counts();
        for (int call = 0; call < 2; ++call) {
            jolvtest::TextValue v = ask(c.prop, rev);
            EXPECT_EQ(v.status, c.status);
            EXPECT_FALSE(v.has_text);
        }
        EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 2);
    }
    VT_reset_call_counts();
    EXPECT_NE(ask("nosec", rev).status, 0);
    EXPECT_NE(ask("nosec", rev).status, 0);
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 2);
    // A failing read of the preference: its status, no value; the next call reads it and caches.
    VT_fail_call("CFG_ask_char_values", 1, 1700);
    jolvtest::TextValue failed = ask("failing", rev);
    EXPECT_EQ(failed.status, 1700);
    EXPECT_FALSE(failed.has_text);
    EXPECT_EQ(ask("failing", rev).text, "v1");
    EXPECT_TRUE(logged("found 5 Entries\n")) << log();
    EXPECT_TRUE(logged("  -> 6. x\n"));
}

TEST_F(DynProp, SetterWritesTheTargetWithoutLockOrSave) {
    bind_all({"p", "none"});
    tag_t form = form_on(rev, "F1", "old");
    set_config("p", kRevType, {"Form", "ItemRevision", "ROMB_specification", "F1", "", "f"});
    const std::string text = "new value";  // the platform's text: never the setter's to free
    // The caller holds no lock: the platform refuses the write and the setter passes its status on.
    EXPECT_NE(set_text(kRevType, "p", rev, text.c_str()), 0);
    EXPECT_STREQ(VT_get_prop_string(form, "f"), "old");
    // The caller (the client's session) holds the form's lock; the setter neither locks nor saves.
    ASSERT_EQ(PRV_lock(form), 0);
    VT_reset_call_counts();
    EXPECT_EQ(set_text(kRevType, "p", rev, text.c_str()), 0) << log();
    EXPECT_STREQ(VT_get_prop_string(form, "f"), "new value");
    EXPECT_STREQ(VT_get_saved_prop_string(form, "f"), "old");
    EXPECT_EQ(VT_call_count("PRV_UIF_set_value"), 1);
    EXPECT_EQ(VT_call_count("PRV_save"), 0);
    EXPECT_EQ(VT_call_count("PRV_lock"), 0);
    EXPECT_EQ(VT_call_count("PRV_refresh"), 0);
    EXPECT_EQ(VT_lock_holder(form), 1);
    EXPECT_EQ(VT_live_hpa_blocks(), live());
    // Without configuration nothing is written.
    VT_reset_call_counts();
    EXPECT_EQ(set_text(kRevType, "none", rev, text.c_str()), 0);
    EXPECT_EQ(VT_call_count("PRV_UIF_set_value"), 0);
    EXPECT_EQ(ask("p", rev).text, "new value");
}

TEST_F(DynProp, CacheHoldsOneHundredPairsAndPropertyNamesIgnoreCase) {
    std::vector<std::string> props = {"p", "P"};
    for (int i = 1; i <= 100; ++i) props.push_back("q" + std::to_string(i));
    std::vector<jolvtest::PropertyRow> rows;
    for (const std::string& p : props) rows.push_back({kRevType, p, "string", kGetter, ""});
    ASSERT_EQ(bind(rows), 0);
    form_on(rev, "F1", "v1");
    set_config("p", kRevType, {"Form", "ItemRevision", "ROMB_specification", "F1", "", "f"});
    for (int i = 1; i <= 100; ++i)
        set_config("q" + std::to_string(i), kRevType, {"Form", "ItemRevision", "ROMB_specification", "F1", "", "f"});
    EXPECT_EQ(ask("p", rev).text, "v1");
    VT_reset_call_counts();
    EXPECT_EQ(ask("P", rev).text, "v1");
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 0) << "\"P\" uses the entry of \"p\"";
    for (int i = 1; i <= 99; ++i) ASSERT_EQ(ask("q" + std::to_string(i), rev).text, "v1") << i;
    jolvtest::TextValue full = ask("q100", rev);
    EXPECT_EQ(full.status, 1023);
    EXPECT_FALSE(full.has_text);
    EXPECT_TRUE(logged("  -> Error: Config cache size too small \n"));
    EXPECT_EQ(ask("q1", rev).text, "v1");
    EXPECT_EQ(ask("p", rev).text, "v1");
}

}  // namespace

namespace {

// An item base object with the primary kind Item starts the path at the item itself (not its latest
// revision), and the source kind Dataset reads the related dataset itself.
TEST_F(DynProp, AnItemStartsAtItselfAndADatasetIsReadItself) {
    bind_all({"itemitem", "ds"});
    form_on(widget.item, "F1", "on item");
    form_on(widget.revs[1], "F1", "latest");
    set_config("itemitem", "Widget", {"Form", "Item", "ROMB_specification", "F1", "", "f"});
    tag_t sheet = VT_create_workspace_object("Sheet", "the sheet");
    VT_relate(rev, sheet, "ROMB_reference");
    set_config("ds", kRevType, {"Dataset", "ItemRevision", "ROMB_reference", "Sheet", "", "object_name"});
    const struct {
        const char* prop;
        tag_t object;
        const char* type;
        const char* value;
    } cases[] = {{"itemitem", widget.item, "Widget", "on item"}, {"ds", rev, kRevType, "the sheet"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prop);
        jolvtest::TextValue v = ask(c.prop, c.object, c.type);
        EXPECT_EQ(v.status, 0);
        EXPECT_TRUE(v.has_text);
        EXPECT_EQ(v.text, c.value);
    }
    EXPECT_TRUE(logged("Primary object of path is the Item\n"));
    EXPECT_TRUE(logged("Secondary object identified as a dataset\n"));
}

}  // namespace
