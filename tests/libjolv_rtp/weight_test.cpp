// The weight properties through libjolv and the host: the numbers of each attribute type and format, the
// configuration errors, the routes of the configuration and the lifetime of the format settings. The
// format settings and the ini path live as long as the process: each case here is a process of its own.
#include <jolv/jolv_profile.h>

#include <velmora/dsk.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_structure.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "property_fixture.hpp"
#include "saved_on_windows.hpp"

namespace {

constexpr const char* kRevType = "WidgetRevision";

class Weight : public jolvtest::PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        VT_define_item_type("Widget", "Item", kRevType, "Widget Master", "WidgetRevMaster");
        const char* fields[] = {"mf_weight"};
        VT_define_form_type("WeightForm", 1, fields, nullptr);
        const char* refs[] = {"Text"};
        VT_define_dataset_type("CadPart", nullptr, NULLTAG, 1, refs);
    }
    // Binds the revision getter and the BOM-line getter of each property (more_ini: further ini text).
    void bind_properties(const std::vector<std::string>& names, const std::string& more_ini = "") {
        std::vector<jolvtest::PropertyRow> rows;
        for (const std::string& n : names) {
            rows.push_back({kRevType, n, "string", "JOLV_RTP_weight", ""});
            rows.push_back({"BOMLine", n, "string", "JOLV_RTP_weight_bomline", ""});
        }
        ASSERT_EQ(bind(rows, more_ini), 0) << log();
    }
    void conf(const std::string& prop, std::vector<const char*> values) {
        std::string name = "JOLV_RTP_CONF_" + prop + "_" + kRevType;
        VT_set_preference(name.c_str(), static_cast<int>(values.size()), values.data());
    }
    // The setting as one value, or undefined (null).
    void setting(const char* name, const char* value) { VT_set_preference(name, value ? 1 : 0, &value); }
    void ini(const std::string& text) { jolvtest::write_file(dir.file("__jolv_gewicht.ini"), text); }
    // The value (empty: none); both getters answer 0 and leave nothing behind.
    std::string ask(const std::string& prop, tag_t object, const char* type = kRevType) {
        jolvtest::TextValue v = ask_text(type, prop, object);
        EXPECT_EQ(v.status, 0) << prop;
        EXPECT_EQ(VT_live_hpa_blocks(), live()) << prop;
        return v.has_text ? v.text : "<none>";
    }
    tag_t revision() {
        return VT_build_item("Widget", ("W-" + std::to_string(++items_)).c_str(), "Widget", "A").revs[0];
    }
    tag_t line_of(tag_t rev) {
        tag_t window = NULLTAG;
        return VT_open_window(rev, NULLTAG, &window);
    }
    int items_ = 0;
};

TEST_F(Weight, AttributesPrintWithTheConfiguredFormat) {
    conf("ws", {"Revision", "weight", "string"});
    conf("wi", {"Revision", "weight", "int"});
    conf("wd", {"Revision", "weight", "double"});
    bind_properties({"ws", "wi", "wd"});
    // Settings longer than their 255-character fields: cut, a valid format never made of an invalid one.
    const std::string longFormat = "8.3" + std::string(1000, '0');
    const std::string longSymbol = "," + std::string(1000, '#');
    struct Case {
        const char* prop;
        const char* text;  // string attributes
        double number;     // int and double attributes
        const char* numberFormat;   // null: not defined
        const char* decimalSymbol;  // null: not defined
        const char* value;  // null: 1e300 printed whole
    };
    const Case cases[] = {
        {"ws", " 12,5", 0, nullptr, nullptr, "12.500"},
        {"ws", " 12,5", 0, nullptr, ",", "12,500"},
        {"ws", "word 3.2", 0, nullptr, nullptr, "3.200"},
        {"ws", "12.5 kg", 0, nullptr, nullptr, "0.000"},
        {"ws", "1,234.5", 0, nullptr, nullptr, "1.000"},
        {"ws", "", 0, nullptr, nullptr, "0.000"},
        {"wi", nullptr, 7, nullptr, nullptr, "7.000"},
        {"wi", nullptr, 7, "5.1", nullptr, "7.0"},
        {"wd", nullptr, 2.25, nullptr, nullptr, "2.250"},
        {"wd", nullptr, 2.25, nullptr, "", "2.250"},  // an empty symbol keeps the point
        {"wd", nullptr, 2.25, "8", nullptr, "2.250000"},
        {"wd", nullptr, 2.25, ".2", nullptr, "2.25"},
        {"wd", nullptr, 2.25, "10.2", "#", "2#25"},
        // Refused formats print with 8.3; none reaches the printer.
        {"wd", nullptr, 2.25, "%s", nullptr, "2.250"},
        {"wd", nullptr, 2.25, "8.3f%n", nullptr, "2.250"},
        {"wd", nullptr, 2.25, "123", nullptr, "2.250"},
        {"wd", nullptr, 2.25, "8.333", nullptr, "2.250"},
        {"wd", nullptr, 1e300, "99.99", nullptr, nullptr},  // longer than any fixed buffer: printed whole
        {"wd", nullptr, 2.25, longFormat.c_str(), nullptr, "2.250"},
        {"wd", nullptr, 2.25, "5.1", longSymbol.c_str(), "2,2"},
    };
    JOLV_SetDisableLocPrefCache(true);  // the format settings are read at every call
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prop) + " " + (c.text ? c.text : std::to_string(c.number)) + " " +
                     (c.numberFormat ? c.numberFormat : "-"));
        tag_t rev = revision();
        if (c.text) VT_set_prop_string(rev, "weight", c.text);
        else if (std::string(c.prop) == "wi") VT_set_prop_int(rev, "weight", static_cast<int>(c.number));
        else VT_set_prop_double(rev, "weight", c.number);
        setting("JOLV_RTP_CONF_NumberFormat", c.numberFormat);
        setting("JOLV_RTP_CONF_DecimalSymbol", c.decimalSymbol);
        std::string value = ask(c.prop, rev);
        if (!c.value) {
            EXPECT_EQ(value.size(), 301u + 1u + 99u);
            EXPECT_EQ(value.substr(0, 1), "1");
        } else {
            EXPECT_EQ(value, c.value);
        }
    }
    JOLV_SetDisableLocPrefCache(false);
    for (const char* refused : {"%s", "8.3f%n", "123", "8.333"})
        EXPECT_EQ(count_in_log(std::string("NumberFormat <") + refused + "> not valid, using 8.3\n"), 1) << refused;
    EXPECT_EQ(count_in_log("NumberFormat <" + longFormat.substr(0, 255) + "> not valid, using 8.3\n"), 1);
    for (const char* accepted : {"8", ".2", "10.2", "5.1", "99.99"})
        EXPECT_EQ(count_in_log(std::string("NumberFormat <") + accepted + ">"), 0) << accepted;
}

TEST_F(Weight, ConfigurationErrorsLeaveTheValueEmpty) {
    conf("wf4", {"Form", "ROMB_specification", "WeightForm", "w"});
    conf("witem", {"Item", "weight", "string"});
    conf("wfloat", {"Revision", "weight", "float"});
    conf("wds", {"Dataset", "ROMB_reference", "CadPart", "Text", "w", "string"});
    conf("wread", {"Revision", "weight", "double"});
    conf("good", {"Revision", "weight", "int"});
    setting("JOLV_RTP_CONF_NumberFormat", "5.1");
    bind_properties({"wf4", "witem", "wfloat", "wds", "wread", "none", "good"});
    tag_t rev = revision();
    VT_set_prop_string(rev, "weight", "3");
    tag_t part = VT_create_workspace_object("CadPart", "part");
    VT_relate(rev, part, "ROMB_reference");
    // A missing configuration first: the format settings it loads serve the later calls unchanged.
    EXPECT_EQ(ask("none", rev), "<none>");
    EXPECT_TRUE(logged("missing parameters for runtime property none\n")) << log();
    EXPECT_EQ(ask("wf4", rev), "<none>");
    EXPECT_TRUE(logged("No. of values (4) wrong for preference JOLV_RTP_CONF_wf4_WidgetRevision\n")) << log();
    EXPECT_TRUE(logged("missing parameters for runtime property wf4\n"));
    EXPECT_EQ(ask("witem", rev), "<none>");
    EXPECT_TRUE(logged("Source type must be one of Form, Dataset, Revision): Item\n"));
    EXPECT_TRUE(logged("missing parameters for runtime property witem\n"));
    EXPECT_EQ(ask("wfloat", rev), "<none>");
    EXPECT_TRUE(
        logged("\nERROR: Only attribute-types <double>, <string> and <int> supported for attribute source!\n"));
    EXPECT_EQ(ask("wds", rev), "<none>");
    EXPECT_TRUE(logged("No valid source object found!\n"));
    tag_t read = revision();
    VT_set_prop_double(read, "weight", 1.5);
    VT_fail_call("PRV_ask_value_double", 1, 38015);
    EXPECT_EQ(ask("wread", read), "<none>");
    tag_t good = revision();
    VT_set_prop_int(good, "weight", 7);
    EXPECT_EQ(ask("good", good), "7.0");
    EXPECT_EQ(count_in_log("looking for preference JOLV_RTP_CONF_NumberFormat\n"), 1);
    EXPECT_TRUE(logged("ini already in memory\n"));
}

TEST_F(Weight, SourcesAndRoutesOfTheConfiguration) {
    VT_define_item_type("Gizmo", "Item", "GizmoRevision", "Gizmo Master", "GizmoRevMaster");
    ini("[Revisions]\nWidgetRevision=cad_weight\n[Forms]\nGizmoRevMaster=mf_weight\n[General]\nNumberFormat=4.1\n");
    conf("bl", {"Revision", "weight", "string"});
    conf("form", {"Form", "ROMB_specification", "WeightForm", "w", "string"});
    conf("ds", {"Dataset", "ROMB_reference", "CadPart", "Text", "w", "double"});
    setting("JOLV_RTP_CONF_NumberFormat", "5.2");
    std::string arguments =
        "[Prop_arguments_WidgetRevision]\n"
        "a5.1.type=string\na5.1.value=Form\na5.2.type=string\na5.2.value=ROMB_specification\n"
        "a5.3.type=string\na5.3.value=WeightForm\na5.4.type=string\na5.4.value=w\na5.5.type=string\na5.5.value=string\n"
        "a6.1.type=string\na6.1.value=Dataset\na6.2.type=string\na6.2.value=ROMB_reference\n"
        "a6.3.type=string\na6.3.value=CadPart\na6.4.type=string\na6.4.value=Text\n"
        "a6.5.type=string\na6.5.value=w\na6.6.type=string\na6.6.value=double\n";
    bind_properties({"bl", "form", "ds", "a5", "a6"}, arguments);
    for (const char* type : {"GizmoRevision"})
        VT_define_property(type, "bl", PRV_string, false);
    tag_t rev = revision();
    VT_set_prop_string(rev, "weight", "9");
    VT_set_prop_string(rev, "cad_weight", "4.5");
    tag_t form = VT_create_workspace_object("WeightForm", "weights");
    VT_set_prop_string(form, "w", "2.5");
    VT_relate(rev, VT_create_workspace_object("WeightForm", "other type first"), "ROMB_reference");
    VT_relate(rev, form, "ROMB_specification");
    tag_t part = VT_create_workspace_object("CadPart", "part");
    tag_t held = VT_create_workspace_object("WeightForm", "held");
    VT_set_prop_double(held, "w", 1.25);
    VT_add_dataset_ref(part, "Text", DSK_PART_OF, held);
    VT_relate(rev, part, "ROMB_reference");
    VT_set_loaded(held, false);

    // [General] NumberFormat overrides the preference.
    EXPECT_EQ(ask("bl", rev), "9.0");
    EXPECT_EQ(ask("form", rev), "2.5");
    EXPECT_EQ(ask("ds", rev), "1.2");
    EXPECT_EQ(ask("a5", rev), "2.5");
    EXPECT_EQ(ask("a6", rev), "1.2");
    EXPECT_EQ(count_in_log("\nreading configuration from registration-time arguments (deprecated)\n"), 2) << log();
    // A BOM line of a revision type the ini file names reads that attribute, without the preference.
    tag_t line = line_of(rev);
    VT_reset_call_counts();
    EXPECT_EQ(ask("bl", line, "BOMLine"), "4.5");
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 0);
    // A revision type without key: its master form's type in [Forms].
    tag_t gizmo = VT_build_item("Gizmo", "G-1", "Gizmo", "A").revs[0];
    tag_t master = NULLTAG;
    const tag_t* masters = nullptr;
    if (VT_secondary_objects(gizmo, "ROMB_master_form", &masters) > 0) master = masters[0];
    ASSERT_NE(master, NULLTAG);
    VT_set_prop_string(master, "mf_weight", "kg 1.5");
    EXPECT_EQ(ask("bl", line_of(gizmo), "BOMLine"), "1.5");
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 0);
    // A line without revision has no value.
    tag_t bare = line_of(revision());
    VT_set_prop_tag(bare, "bl_revision", NULLTAG);
    EXPECT_EQ(ask("bl", bare, "BOMLine"), "<none>");
}

// The weight ini file saved on Windows names the attribute as the file as written does: a byte-order mark
// before [Revisions] made the BOM line fall back to the preference's attribute.
TEST_F(Weight, AnIniFileSavedOnWindowsIsRead) {
    setenv("JOLV_DISABLE_PROPFILE_CACHE", "1", 1);  // each form is read anew
    conf("bl", {"Revision", "weight", "string"});
    bind_properties({"bl"});
    tag_t rev = revision();
    VT_set_prop_string(rev, "weight", "9");
    VT_set_prop_string(rev, "cad_weight", "4.5");
    tag_t line = line_of(rev);
    std::string written;
    for (const auto& form : jolvtest::saved_forms()) {
        SCOPED_TRACE(form.name);
        ini(jolvtest::saved_as(form, "[Revisions]\nWidgetRevision=cad_weight\n[Forms]\nWidgetRevMaster=mf_weight\n"));
        const std::string value = ask("bl", line, "BOMLine");
        if (written.empty()) written = value;
        EXPECT_EQ(value, written);
    }
    EXPECT_EQ(written.substr(0, 1), "4") << written << ": the attribute the ini file names, not the preference's";
    unsetenv("JOLV_DISABLE_PROPFILE_CACHE");
}

TEST_F(Weight, FormatSettingsAreReadOncePerProcess) {
    conf("w", {"Revision", "weight", "double"});
    setting("JOLV_RTP_CONF_DecimalSymbol", ",");
    bind_properties({"w"});
    tag_t rev = revision();
    VT_set_prop_double(rev, "weight", 0.5);
    EXPECT_EQ(ask("w", rev), "0,500");
    setting("JOLV_RTP_CONF_DecimalSymbol", "#");
    EXPECT_EQ(ask("w", rev), "0,500");
    EXPECT_EQ(count_in_log("looking for preference JOLV_RTP_CONF_DecimalSymbol\n"), 1);
    JOLV_SetDisableLocPrefCache(true);
    EXPECT_EQ(ask("w", rev), "0,500");  // cleared at the end of this call
    EXPECT_EQ(ask("w", rev), "0#500");
    JOLV_SetDisableLocPrefCache(false);
    EXPECT_EQ(count_in_log("looking for preference JOLV_RTP_CONF_DecimalSymbol\n"), 2);
}

// With only JOLV_LIBUXHOOKS_INI set the configuration directory is the temporary one: a weight ini file
// there is not read.
class WeightInTemporaryDirectory : public Weight {
protected:
    void SetUp() override {
        Weight::SetUp();
        unsetenv("JOLV_CONFIG");
        setenv("JOLV_LIBUXHOOKS_INI", dir.file("libuxhooks.ini").c_str(), 1);
    }
};

TEST_F(WeightInTemporaryDirectory, IniFileIsNotRead) {
    ini("[Revisions]\nWidgetRevision=cad_weight\n[General]\nNumberFormat=4.1\n");
    conf("bl", {"Revision", "weight", "string"});
    bind_properties({"bl"});
    tag_t rev = revision();
    VT_set_prop_string(rev, "weight", "9");
    VT_set_prop_string(rev, "cad_weight", "4.5");
    EXPECT_EQ(ask("bl", line_of(rev), "BOMLine"), "9.000") << log();
    // The file stands where the ini route looks: in the configuration directory, the temporary one.
    EXPECT_TRUE(logged("\nreading configuration from " + dir.file("__jolv_gewicht.ini") + " (deprecated)\n"));
}

}  // namespace
