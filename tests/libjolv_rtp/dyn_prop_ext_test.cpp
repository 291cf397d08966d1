// Extended dynamic properties through libjolv and the host: the values along the rows of
// JOLV_RTP_DYN_PROP_SOURCES joined by the row's keywords, the format and regex rows, classification
// values, the array getter and the configuration's lifetime. The configuration lives as long as the
// process: each case here is a process of its own, and a case sets every row before its first read.
#include <velmora/testing.h>
#include <velmora/testing_objects.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "address_limit.hpp"
#include "turkish_case.hpp"
#include "widget_properties.hpp"

namespace {

using jolvtest::kRevType;
using jolvtest::set_rows;
const char* const kGetter = "JOLV_RTP_dyn_prop_ext_ask";
const char* const kArrayGetter = "JOLV_RTP_dyn_prop_ext_ask_array";

// A source row of the property that reads field v of the forms related by ROMB_specification.
std::string forms_row(const std::string& prop, const std::string& final) {
    return prop + ";PRIM2SEC:ROMB_specification->FINALPROP:" + final;
}

class DynPropExt : public jolvtest::WidgetPropertyTest {
protected:
    void SetUp() override {
        WidgetPropertyTest::SetUp();
        const char* w[] = {"w"};
        VT_define_form_type("F2", 1, w, nullptr);
    }
    // A new revision with one F1 form per value (field v), related in this order.
    tag_t revision_with(const std::vector<std::string>& values) {
        std::string id = "W-" + std::to_string(++items_);
        tag_t rev = VT_build_item("Widget", id.c_str(), id.c_str(), "A").revs[0];
        for (const std::string& value : values) {
            tag_t form = VT_create_workspace_object("F1", value.c_str());
            VT_set_prop_string(form, "v", value.c_str());
            VT_relate(rev, form, "ROMB_specification");
        }
        return rev;
    }
    // Binds the text and the array properties on the revision type with the source rows.
    void configure(const std::vector<std::string>& texts, const std::vector<std::string>& arrays,
                   const std::vector<std::string>& sources) {
        set_rows("JOLV_RTP_DYN_PROP_SOURCES", sources);
        std::vector<jolvtest::PropertyRow> rows;
        for (const std::string& p : texts) rows.push_back({kRevType, p, "string", kGetter, ""});
        for (const std::string& p : arrays) rows.push_back({kRevType, p, "strings", kArrayGetter, ""});
        ASSERT_EQ(bind(rows), 0) << log();
    }
    // The text the getter shows (<none> for no text); the status must be 0 and every block freed
    // but the configuration the first call read.
    std::string ask(const std::string& prop, tag_t object) {
        jolvtest::TextValue v = ask_text(kRevType, prop, object);
        EXPECT_EQ(v.status, 0) << prop;
        settle(prop);
        return v.has_text ? v.text : "<none>";
    }
    std::vector<std::string> ask_array(const std::string& prop, tag_t object) {
        jolvtest::TextsValue v = ask_texts(kRevType, prop, object);
        EXPECT_EQ(v.status, 0) << prop;
        settle(prop);
        return v.texts;
    }
    void settle(const std::string& prop) {
        if (!first_call_done_) count_kept_blocks();
        first_call_done_ = true;
        EXPECT_EQ(VT_live_hpa_blocks(), live()) << prop;
    }
    int items_ = 0;
    bool first_call_done_ = false;
};

struct Case {
    std::string prop;
    std::vector<std::string> values;  // of the forms the rows reach
    std::string expected;
};

TEST_F(DynPropExt, KeywordsCombineTheValuesOfTheRow) {
    const std::vector<std::string> abc = {"a", "b", "c"};
    const std::vector<Case> cases = {
        {"all", abc, "a / b / c"},      {"allmax2", abc, "a / b"},  {"none", abc, "a"},
        {"first", abc, "a"},            {"last2", abc, "a"},        {"index1", abc, "a"},
        {"latest", abc, "c"},           {"dflt", {}, "none"},       {"dfltafter", {"a"}, "a"},
        {"len5", {"abcdefg", "hij"}, "abcde"}, {"delim", abc, "a,b,c"}, {"nothing", {}, "<none>"},
    };
    std::vector<std::string> sources = {
        forms_row("all", "ALL:SEP / :v"), forms_row("allmax2", "ALLMAX2:SEP / :v"), forms_row("none", "v"),
        forms_row("first", "FIRST:v"), forms_row("last2", "LAST2:v"), forms_row("index1", "INDEX1:v"),
        forms_row("latest", "LATEST:v"),
        // DEFAULT: its text when the rows before found nothing; the revision itself is the object it reaches.
        forms_row("dflt", "v"), "dflt;OBJ->FINALPROP:DEFAULT:none", forms_row("dfltafter", "v"),
        "dfltafter;OBJ->FINALPROP:DEFAULT:none", forms_row("len5", "ALL:LEN5:v"),
        // Without SEP the delimiter joins; an F2 form has no v and adds nothing.
        "delim;PRIM2SEC:ROMB_reference->FINALPROP:ALL:v", forms_row("delim", "ALL:v"),
        // A row without "->FINALPROP:" names no property: its objects show nothing.
        "nothing;PRIM2SEC:ROMB_specification", "NOTHING;PRIM2SEC:ROMB_specification->FINALPROP:v"};
    std::vector<std::string> props;
    for (const Case& c : cases) props.push_back(c.prop);
    configure(props, {}, sources);
    for (const Case& c : cases) {
        tag_t rev = revision_with(c.values.empty() && c.prop == "nothing" ? abc : c.values);
        if (c.prop == "delim") VT_relate(rev, VT_create_workspace_object("F2", "no v"), "ROMB_reference");
        EXPECT_EQ(ask(c.prop, rev), c.expected) << c.prop << "\n" << log();
    }
    EXPECT_EQ(VT_error_count(), 0) << "38015 of the form without v is cleared";
}

TEST_F(DynPropExt, FormatRowsShapeTheValue) {
    const std::vector<Case> cases = {
        {"int", {"42"}, "00042"},
        {"intbad", {"4a2"}, "4a2"},
        {"intafterblank", {"EUR 42"}, "00042"},
        {"float", {"3,14159"}, "3,14"},
        {"date", {"2015-12-31"}, "31.12.2015"},
        {"date", {"x"}, "-"},
        {"datenoempty", {"x"}, "<none>"},  // no empty-date text: the value is dropped
        {"text", {"abc"}, "<abc>"},
        {"nokind", {"42"}, "42"},
        {"upper", {"MiXed"}, "MIXED"},
        {"lower", {"MiXed"}, "mixed"},
        {"both", {"MiXed"}, "MIXED"},
        {"cased", {"42"}, "00042"},  // the row "CASED" serves "cased"
        // Formats that would read an argument that is not there are dropped: the value stays.
        {"twoconv", {"42"}, "42"},
        {"twotexts", {"ab"}, "ab"},
        {"store", {"42"}, "42"},
        {"otherconv", {"42"}, "42"},
        {"percent", {"42"}, "00042%"},
        // A text's precision counts bytes but never ends inside a character: one character less.
        {"short", {"Äö1"}, "<Ä>"},
        {"padded", {"Äöü"}, "  Äö"},
    };
    set_rows("JOLV_RTP_DYN_PROP_FORMATS",
             {"int;%05d", "intbad;%05d", "intafterblank;%05d", "float;%.2f;,", "date;%d.%m.%Y;%Y-%m-%d;-",
              "datenoempty;%d.%m.%Y;%Y-%m-%d", "text;<%s>", "nokind;abc", "upper;%s;_UPPER_", "lower;%s;_LOWER_",
              "both;%s;_LOWER_;_UPPER_", "CASED;%05d", "twoconv;%d %s", "twotexts;%s%s", "store;%d%n",
              "otherconv;%5d%x", "percent;%05d%%", "short;<%.3s>", "padded;%6.5s"});
    std::vector<std::string> props, sources;
    for (const Case& c : cases) {
        if (props.empty() || props.back() != c.prop) props.push_back(c.prop);
        sources.push_back(forms_row(c.prop, "v"));
    }
    configure(props, {}, sources);
    for (const Case& c : cases) EXPECT_EQ(ask(c.prop, revision_with(c.values)), c.expected) << c.prop;
    EXPECT_TRUE(logged("Skipping non-numeric value\n"));
    for (const char* row : {"twoconv;%d %s", "twotexts;%s%s", "store;%d%n", "otherconv;%5d%x"})
        EXPECT_TRUE(logged(std::string("Format row <") + row + "> dropped")) << row;
    EXPECT_FALSE(logged("Format row <percent;%05d%%> dropped"));
}

// On a Turkish server, where the C library takes "I" and "i" for two letters, the case options convert as
// in ASCII ("dial" became "DiAL"), a format row serves its property in any case and the path's keywords
// are read in any case.
TEST_F(DynPropExt, CaseIsASCIIsUnderATurkishLocale) {
    JOLVTEST_TURKISH_CASE(turkish);
    const std::vector<Case> cases = {
        {"upper", {"dial-gauge"}, "DIAL-GAUGE"},
        {"lower", {"DIAL-GAUGE INFO"}, "dial-gauge info"},
        {"idmixed", {"Dial"}, "DIAL"},            // the row "IDMIXED" serves "idmixed"
        {"keywords", {"i1", "i2"}, "I1+I2"},      // "prim2sec:", "all:" and "sep" in lower case
    };
    set_rows("JOLV_RTP_DYN_PROP_FORMATS", {"upper;%s;_UPPER_", "lower;%s;_LOWER_", "IDMIXED;%s;_UPPER_",
                                           "keywords;%s;_UPPER_"});
    configure({"upper", "lower", "idmixed", "keywords"}, {},
              {forms_row("upper", "v"), forms_row("lower", "v"), forms_row("idmixed", "v"),
               "keywords;prim2sec:ROMB_specification->FINALPROP:all:sep+:v"});
    for (const Case& c : cases) EXPECT_EQ(ask(c.prop, revision_with(c.values)), c.expected) << c.prop << "\n" << log();
}

// A width or precision above 128 drops the row when it is read, before anything is formatted: the value
// stays as it is. The reads run where the address space is 1 GB ("%.949142841f" alone would take gigabytes
// and half a minute to print); fields up to 128 print as they always did.
TEST_F(DynPropExt, FormatFieldsAbove128AreRefusedBeforeAnythingIsFormatted) {
    struct FieldCase {
        const char* prop;
        const char* row;
        const char* value;
        std::string expected;
        bool dropped;
    };
    const std::vector<FieldCase> cases = {
        {"huge", "huge;%.949142841f", "3.5", "3.5", true},
        {"wide", "wide;%2000d", "42", "42", true},
        {"precise", "precise;%.500f", "3.5", "3.5", true},
        {"widetext", "widetext;<%129s>", "abc", "abc", true},
        {"widedate", "widedate;%200Y;%Y-%m-%d;-", "2015-12-31", "2015-12-31", true},
        {"padded", "padded;%05d", "42", "00042", false},
        {"twoplaces", "twoplaces;%.2f", "3.14159", "3.14", false},
        {"most", "most;%.128f", "0.5", "0.5" + std::string(127, '0'), false},
        {"widest", "widest;%128d", "7", std::string(127, ' ') + "7", false},
    };
    std::vector<std::string> rows, props, sources;
    for (const FieldCase& c : cases) {
        rows.push_back(c.row);
        props.push_back(c.prop);
        sources.push_back(forms_row(c.prop, "v"));
        VT_set_max_string_length(kRevType, c.prop, 200);
    }
    set_rows("JOLV_RTP_DYN_PROP_FORMATS", rows);
    configure(props, {}, sources);
    std::vector<tag_t> revisions;
    for (const FieldCase& c : cases) revisions.push_back(revision_with({c.value}));
    std::string failures = jolvtest::run_with_address_limit(jolvtest::kOneGigabyte, [&] {
        std::string out;
        for (size_t i = 0; i < cases.size(); ++i) {
            jolvtest::TextValue v = ask_text(kRevType, cases[i].prop, revisions[i]);
            if (v.status != 0 || v.text != cases[i].expected)
                out += std::string(cases[i].row) + " gave <" + v.text + ">\n";
        }
        return out;
    });
    EXPECT_EQ(failures, "") << log();
    for (const FieldCase& c : cases)
        EXPECT_EQ(logged(std::string("Format row <") + c.row + "> dropped"), c.dropped) << c.row;
}

TEST_F(DynPropExt, RegexRowsBuildTheValueFromTheGroups) {
    const char* pattern = "^([0-9]+)-(.*)$";
    set_rows("JOLV_RTP_DYN_PROP_FORMATS", {"any;%s;_REGEX_", "rev;%s;_REGEX_", "parent;%s;_REGEX_",
                                           "other;%s;_REGEX_", "broken;%s;_REGEX_", "loose;%s;_REGEX_",
                                           "nomarker;%s"});
    set_rows("JOLV_RTP_DYN_PROP_REGEX",
             {std::string("any;*;") + pattern + ";%3\\1d-%\\2s", std::string("rev;WidgetRevision;") + pattern +
              ";%\\2s", std::string("parent;ItemRevision;") + pattern + ";%\\1s",
              std::string("other;Gadget;") + pattern + ";%\\1s", "broken;*;(unclosed;%\\1s",
              std::string("loose;;") + pattern + ";[%\\2s]%q%%%5\\1s", std::string("nomarker;*;") + pattern + ";%\\1s",
              "ANY;*;^7;never"});
    const std::vector<Case> cases = {
        {"any", {"7-x"}, "007-x"},   {"any", {"no match"}, "no match"}, {"rev", {"7-x"}, "x"},
        {"parent", {"7-x"}, "7"},    {"other", {"7-x"}, "7-x"},         {"broken", {"7-x"}, "7-x"},
        {"loose", {"12-ab"}, "[ab]%q%   12"}, {"nomarker", {"7-x"}, "7-x"},
    };
    std::vector<std::string> props, sources;
    for (const Case& c : cases) {
        if (std::find(props.begin(), props.end(), c.prop) == props.end()) props.push_back(c.prop);
        sources.push_back(forms_row(c.prop, "v"));
    }
    configure(props, {}, sources);
    for (const Case& c : cases) EXPECT_EQ(ask(c.prop, revision_with(c.values)), c.expected) << c.prop;
    EXPECT_TRUE(logged("Regex row <broken;*;(unclosed;%\\1s> dropped")) << log();
}

TEST_F(DynPropExt, ClassificationAttributesShowTheirValue) {
    tag_t ico = VT_create_classification_object("C-1");
    const char* raw[] = {"k2", "k1"};
    VT_set_classification_values(ico, 1001, 1, raw);
    const char* english[] = {"Steel", "Iron"};
    VT_set_classification_localized(ico, 1001, "en_US", 2, english);
    const char* german[] = {"Stahl"};
    VT_set_classification_localized(ico, 1001, "de_DE", 1, german);
    VT_set_classification_values(ico, 1002, 2, raw);
    VT_set_unct_format(1002, -7);
    const char* keys[] = {"k1", "k2"};
    const char* shown[] = {"One", "Two"};
    VT_set_popup_definition(-7, 2, keys, shown);
    VT_set_classification_values(ico, 1003, 2, raw);
    VT_set_unct_format(1003, 4);
    VT_set_classification_values(ico, 1004, 0, nullptr);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1001", "Steel"}, {"1002", "Two"}, {"1003", "k2"}, {"1004", "<none>"}, {"0", "<none>"}, {"1999", "<none>"}};
    std::vector<std::string> props, sources;
    for (const auto& c : cases) {
        props.push_back("a" + c.first);
        sources.push_back("a" + c.first + ";PRIM2SEC:ROMB_reference->FINALPROP:" + c.first);
    }
    configure(props, {}, sources);
    tag_t rev = revision_with({});
    VT_relate(rev, ico, "ROMB_reference");
    for (const auto& c : cases) EXPECT_EQ(ask("a" + c.first, rev), c.second) << c.first;
    EXPECT_TRUE(logged("UNCT=1001: Value count =1\n"));
    EXPECT_TRUE(logged("Localizable=1\n"));
}

TEST_F(DynPropExt, TheLocaleIsTheDefaultLanguage) {
    const char* language = "de_DE";
    VT_set_preference("VL_language_default", 1, &language);
    tag_t ico = VT_create_classification_object("C-1");
    const char* raw[] = {"raw"};
    VT_set_classification_values(ico, 1001, 1, raw);
    const char* german[] = {"Stahl"};
    VT_set_classification_localized(ico, 1001, "de_DE", 1, german);
    VT_set_classification_localized(ico, 1002, "en_US", 1, german);
    VT_set_classification_values(ico, 1002, 1, raw);
    configure({"loc", "elsewhere"}, {},
              {"loc;PRIM2SEC:ROMB_reference->FINALPROP:1001", "elsewhere;PRIM2SEC:ROMB_reference->FINALPROP:1002"});
    tag_t rev = revision_with({});
    VT_relate(rev, ico, "ROMB_reference");
    EXPECT_EQ(ask("loc", rev), "Stahl");
    EXPECT_EQ(ask("elsewhere", rev), "raw") << "localizable without a value in the locale: the raw value";
}

TEST_F(DynPropExt, ArraysAreShapedByTheirRowAndCutToTheLongestText) {
    set_rows("JOLV_RTP_DYN_PROP_ARRAY_CONFIG", {"filled;5;4;-", "cut;0;2", "ONLYUPPER;5", "short"});
    VT_set_max_string_length(kRevType, "cuttext", 3);
    VT_set_max_string_length(kRevType, "cutarray", 2);
    configure({"cuttext"}, {"filled", "cut", "onlyupper", "short", "plain", "cutarray", "empty"},
              {forms_row("filled", "v"), forms_row("cut", "v"), forms_row("onlyupper", "v"), forms_row("short", "v"),
               forms_row("plain", "LATEST:v"), forms_row("cutarray", "v"), forms_row("cuttext", "ALL:v"),
               forms_row("empty", "v")});
    tag_t rev = revision_with({"a", "b", "c"});
    using Texts = std::vector<std::string>;
    EXPECT_EQ(ask_array("filled", rev), (Texts{"a", "b", "c", "-", "-"}));
    EXPECT_EQ(ask_array("cut", rev), (Texts{"a", "b"}));
    EXPECT_EQ(ask_array("onlyupper", rev), (Texts{"a", "b", "c"}));
    EXPECT_EQ(ask_array("short", rev), (Texts{"a", "b", "c"})) << "a row of one field does not count";
    EXPECT_EQ(ask_array("plain", rev), (Texts{"a", "b", "c"})) << "every value, whatever the keyword";
    EXPECT_EQ(ask_array("empty", revision_with({})), Texts{});
    tag_t longer = revision_with({"abcdefg", "hij"});
    EXPECT_EQ(ask_array("cutarray", longer), (Texts{"ab", "hi"}));
    EXPECT_EQ(ask("cuttext", longer), "abc");
    EXPECT_TRUE(logged("Array configuration found: filled;5;4;-\n"));
}

TEST_F(DynPropExt, TheConfigurationIsReadOncePerProcess) {
    set_rows("JOLV_RTP_DYN_PROP_FORMATS", {"p;[%s]"});
    configure({"p"}, {"q"}, {forms_row("p", "v"), forms_row("q", "v")});
    tag_t rev = revision_with({"a"});
    EXPECT_EQ(ask("p", rev), "[a]");
    EXPECT_EQ(ask_array("q", rev), std::vector<std::string>{"a"});
    VT_reset_call_counts();
    set_rows("JOLV_RTP_DYN_PROP_FORMATS", {"p;(%s)"});
    EXPECT_EQ(ask("p", rev), "[a]");
    EXPECT_EQ(ask_array("q", rev), std::vector<std::string>{"a"});
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 0);
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), 0);
}

TEST_F(DynPropExt, WithoutTheLocalCacheEveryCallReadsTheConfiguration) {
    const char* global = "DisableLocPrefCache=1";
    VT_set_preference("JOLV_Global", 1, &global);
    set_rows("JOLV_RTP_DYN_PROP_FORMATS", {"p;[%s]"});
    set_rows("JOLV_RTP_DYN_PROP_ARRAY_CONFIG", {"q;2"});
    configure({"p"}, {"q"}, {forms_row("p", "v"), forms_row("q", "v")});
    tag_t rev = revision_with({"a"});
    EXPECT_EQ(ask("p", rev), "[a]");
    EXPECT_EQ(ask_array("q", rev), (std::vector<std::string>{"a", ""}));
    set_rows("JOLV_RTP_DYN_PROP_FORMATS", {"p;(%s)"});
    set_rows("JOLV_RTP_DYN_PROP_ARRAY_CONFIG", {"q;3;0;x"});
    set_rows("JOLV_RTP_DYN_PROP_SOURCES", {forms_row("p", "LATEST:v"), forms_row("q", "v")});
    tag_t two = revision_with({"a", "b"});
    EXPECT_EQ(ask("p", two), "(b)");
    EXPECT_EQ(ask_array("q", two), (std::vector<std::string>{"a", "b", "x"}));
}

TEST_F(DynPropExt, FailuresKeepWhatWasCollected) {
    configure({"p"}, {"q"}, {forms_row("p", "ALL:v"), forms_row("q", "v")});
    tag_t rev = revision_with({"a", "b", "c"});
    EXPECT_EQ(ask("p", rev), "a,b,c");  // the rows are read
    VT_reset_call_counts();
    VT_fail_call("PRV_UIF_ask_value", 2, 515001);
    EXPECT_EQ(ask("p", rev), "a");
    VT_clear_failures();
    VT_fail_call("PRV_UIF_ask_value", 1, 515001);
    EXPECT_EQ(ask_array("q", rev), std::vector<std::string>{});
    VT_clear_failures();
    // A failing call of the engine: no objects, no value.
    VT_fail_call("LNK_list_secondary_objects_only", 1, 515001);
    EXPECT_EQ(ask("p", rev), "<none>");
    VT_clear_failures();
    // A failing type test ends collecting.
    VT_fail_call("KND_ask_object_type", 1, 515001);
    EXPECT_EQ(ask("p", rev), "<none>");
}

}  // namespace

namespace {

// The list of values kept for one format is that format's only: two formats asked in one process, each
// after the other, show each its own values for the same key.
TEST_F(DynPropExt, EachFormatShowsItsOwnListOfValues) {
    tag_t ico = VT_create_classification_object("C-1");
    const char* raw[] = {"k2"};
    const char* keys[] = {"k1", "k2"};
    const char* seven[] = {"One", "Two"};
    const char* eight[] = {"Eins", "Zwei"};
    VT_set_classification_values(ico, 1002, 1, raw);
    VT_set_unct_format(1002, -7);
    VT_set_popup_definition(-7, 2, keys, seven);
    VT_set_classification_values(ico, 1005, 1, raw);
    VT_set_unct_format(1005, -8);
    VT_set_popup_definition(-8, 2, keys, eight);
    configure({"a1002", "a1005"}, {},
              {"a1002;PRIM2SEC:ROMB_reference->FINALPROP:1002", "a1005;PRIM2SEC:ROMB_reference->FINALPROP:1005"});
    tag_t rev = revision_with({});
    VT_relate(rev, ico, "ROMB_reference");
    const std::vector<std::pair<std::string, std::string>> asked = {
        {"a1002", "Two"}, {"a1005", "Zwei"}, {"a1002", "Two"}, {"a1002", "Two"}, {"a1005", "Zwei"}};
    for (size_t i = 0; i < asked.size(); ++i)
        EXPECT_EQ(ask(asked[i].first, rev), asked[i].second) << "ask " << i << ": " << asked[i].first;
}

// The bounds at one character: LEN1 cuts each value and the joined result, LEN0 cuts nothing, and a
// property whose longest text is 1 shows one character.
TEST_F(DynPropExt, TheBoundsCutAtOneCharacter) {
    const std::vector<std::string> two = {"ab", "cd"};
    const std::vector<Case> cases = {
        {"len1first", two, "a"}, {"len1latest", two, "c"}, {"len1all", two, "a"},
        {"len0", two, "ab"},     {"max1", two, "a"},        {"max1one", {"x"}, "x"},
    };
    VT_set_max_string_length(kRevType, "max1", 1);
    VT_set_max_string_length(kRevType, "max1one", 1);
    std::vector<std::string> props;
    for (const Case& c : cases) props.push_back(c.prop);
    configure(props, {},
              {forms_row("len1first", "LEN1:v"), forms_row("len1latest", "LATEST:LEN1:v"),
               forms_row("len1all", "ALL:LEN1:SEP / :v"), forms_row("len0", "LEN0:v"), forms_row("max1", "ALL:v"),
               forms_row("max1one", "v")});
    for (const Case& c : cases) EXPECT_EQ(ask(c.prop, revision_with(c.values)), c.expected) << c.prop << "\n" << log();
}

}  // namespace
