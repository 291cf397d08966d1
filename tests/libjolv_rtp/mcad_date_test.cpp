// The date properties through libjolv and the host: the site's date settings, the object keywords of
// the item, revision and dataset getters, where the configuration comes from, and a site without the
// master-form relation type.
#include <jolv/jolv_profile.h>

#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "property_fixture.hpp"

namespace {

// Months count from 0, so 11 is December and this date shows as "31.12.15". The time of day does
// not appear in the formats used here.
const date_s kLastDay2015 = {2015, 11, 31, 10, 30, 0};
// The all-zero date stands for "no date" and is shown through the DateConversion_NullDate setting
// instead of the date format.
const date_s kNullDate = {0, 0, 0, 0, 0, 0};

// Compared literally with the log, so it must match the getter's message to the letter, line end
// included.
const char* const kWrongRevisionKeyword = "ERROR: For ItemRevision only Prop of Objects Item, Rev, IM and IRM supported!\n";

// Gives one widget, its revision and both master forms a made_on date of their own, and drives the
// getters through two preferences: one per property and type that names the object and attribute
// to read, and one for the whole site that holds the display formats.
class DateProperty : public jolvtest::PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        VT_define_item_type("Widget", "Item", "WidgetRevision", "Widget Master", "WidgetRevision Master");
        for (const char* type : {"Widget", "WidgetRevision", "Widget Master", "WidgetRevision Master"})
            VT_define_property(type, "made_on", PRV_date, false);
        // A string attribute on the revision, for the case where the configured name exists but is
        // not a date.
        VT_define_property("WidgetRevision", "label", PRV_string, false);
        const char* refs[] = {"sheet"};
        VT_define_dataset_type("Drawing", nullptr, 0, 1, refs);
        VT_define_property("Drawing", "made_on", PRV_date, false);
        widget = VT_build_item("Widget", "W-1", "Widget", "A");
        // Each place holds a date of its own, so a read shows where it came from.
        VT_set_prop_date(widget.item, "made_on", date_s{2015, 11, 31, 0, 0, 0});
        VT_set_prop_date(widget.revs[0], "made_on", date_s{2016, 0, 2, 0, 0, 0});
        // With the zero-based month, {2017, 1, 3} shows as "03.02.17". The tests below rely on
        // these four dates being different.
        VT_set_prop_date(widget.item_master, "made_on", date_s{2017, 1, 3, 0, 0, 0});
        VT_set_prop_date(widget.rev_masters[0], "made_on", date_s{2018, 2, 4, 0, 0, 0});
        VT_set_prop_string(widget.revs[0], "label", "not a date");
    }
    // d2 and d3 use the same revision getter as d. They are separate names so that registration
    // arguments can be given to them while d keeps relying on its preference.
    int bind_dates(const std::string& more_ini = "") {
        return bind({{"Widget", "d", "string", "JOLV_RTP_mcad_date_item", ""},
                     {"WidgetRevision", "d", "string", "JOLV_RTP_mcad_date_revision", ""},
                     {"WidgetRevision", "d2", "string", "JOLV_RTP_mcad_date_revision", ""},
                     {"WidgetRevision", "d3", "string", "JOLV_RTP_mcad_date_revision", ""},
                     {"Drawing", "d", "string", "JOLV_RTP_mcad_date_dataset", ""}},
                    more_ini);
    }
    // Writes the preference that belongs to one property of one type; "d" and "WidgetRevision"
    // give JOLV_RTP_CONF_d_WidgetRevision. A valid setting has two values, the object keyword and
    // then the attribute name.
    void configure(const char* prop, const char* type, std::vector<const char*> values) {
        VT_set_preference(("JOLV_RTP_CONF_" + std::string(prop) + "_" + type).c_str(), static_cast<int>(values.size()),
                          values.data());
    }
    // An empty list removes the preference altogether, which is a different case from a row with
    // nothing after its equals sign.
    void site_settings(std::vector<const char*> rows) {
        if (rows.empty()) VT_remove_preference("JOLV_RunTimeProperties");
        else VT_set_preference("JOLV_RunTimeProperties", static_cast<int>(rows.size()), rows.data());
    }
    jolvtest::TextValue ask(const char* type, tag_t object, const char* prop = "d") {
        jolvtest::TextValue v = ask_text(type, prop, object);
        // Each read is also a leak check, including the reads that end without a value.
        EXPECT_EQ(VT_live_hpa_blocks(), live()) << prop;
        return v;
    }
    VT_item_t widget{};
};

// Without settings a date shows as "%d.%m.%y" and the empty date as one blank; the settings are read
// once per process.
TEST_F(DateProperty, DefaultSettingsAreKeptForTheProcess) {
    ASSERT_EQ(bind_dates(), 0);
    configure("d", "WidgetRevision", {"ItemRevision", "made_on"});
    VT_set_prop_date(widget.revs[0], "made_on", kLastDay2015);
    // This first read fixes the settings for the rest of the process, so it has to come before the
    // preference is set below.
    jolvtest::TextValue v = ask("WidgetRevision", widget.revs[0]);
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.text, "31.12.15");
    VT_set_prop_date(widget.revs[0], "made_on", kNullDate);
    EXPECT_EQ(ask("WidgetRevision", widget.revs[0]).text, " ");
    site_settings({"DateConversion_DateFormat=%Y-%m-%d"});
    // The date goes back to a real one, since the null date would not show which format is in use.
    VT_set_prop_date(widget.revs[0], "made_on", kLastDay2015);
    EXPECT_EQ(ask("WidgetRevision", widget.revs[0]).text, "31.12.15") << "read once per process";
    EXPECT_TRUE(logged("pref already in memory\n"));
}

TEST_F(DateProperty, SettingsAreReadAtEveryCallWithoutTheLocalCache) {
    // Switched on before the first read, so that no settings kept in memory can answer for the
    // cases below.
    JOLV_SetDisableLocPrefCache(true);
    ASSERT_EQ(bind_dates(), 0);
    configure("d", "WidgetRevision", {"ItemRevision", "made_on"});
    struct Case {
        std::vector<const char*> rows;
        date_s date;
        const char* shown;
    };
    // An empty setting falls back to its default: one blank for the null date, "%d.%m.%y" for the
    // format. The two cases with "--" share their rows and differ only in the date, which shows
    // that each setting acts on its own kind of date.
    const Case cases[] = {
        {{"DateConversion_DateFormat=%Y-%m-%d"}, kLastDay2015, "2015-12-31"},
        {{"DateConversion_NullDate="}, kNullDate, " "},
        {{"DateConversion_NullDate=--", "DateConversion_DateFormat=%d/%m/%Y"}, kNullDate, "--"},
        {{"DateConversion_NullDate=--", "DateConversion_DateFormat=%d/%m/%Y"}, kLastDay2015, "31/12/2015"},
        {{"DateConversion_DateFormat="}, kLastDay2015, "31.12.15"},
        {{}, kLastDay2015, "31.12.15"},
        // A field wider than 128 is refused when the setting is read: the default format serves.
        {{"DateConversion_DateFormat=%2000Y"}, kLastDay2015, "31.12.15"},
        {{"DateConversion_DateFormat=%d.%m.%.500Y"}, kLastDay2015, "31.12.15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Replaces the rows of the case before, so no setting carries over from one case to the
        // next.
        site_settings(c.rows);
        VT_set_prop_date(widget.revs[0], "made_on", c.date);
        jolvtest::TextValue v = ask("WidgetRevision", widget.revs[0]);
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.text, c.shown);
    }
    // This line would be logged if any of the reads had been answered from memory.
    EXPECT_FALSE(logged("pref already in memory\n"));
    EXPECT_TRUE(logged("Format <%2000Y> of DateConversion_DateFormat refused")) << log();
    // The switch is not part of the fixture, so the test puts it back itself.
    JOLV_SetDisableLocPrefCache(false);
}

TEST_F(DateProperty, ObjectKeywordsOfTheRevisionGetter) {
    ASSERT_EQ(bind_dates(), 0);
    struct Case {
        const char* keyword;
        const char* shown;  // null: no value
    };
    // The keywords lead from the revision to its item, itself, the item's master form and the
    // revision's master form. They are case-sensitive: "item" and "Im" are refused.
    const Case cases[] = {
        {"Item", "31.12.15"}, {"ItemRevision", "02.01.16"}, {"IM", "03.02.17"}, {"IRM", "04.03.18"},
        {"item", nullptr},    {"Im", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        configure("d", "WidgetRevision", {c.keyword, "made_on"});
        // The log grows over the cases and two of them write the same message, so the test
        // compares counts instead of asking whether the line is there.
        int wrong_before = count_in_log(kWrongRevisionKeyword);
        jolvtest::TextValue v = ask("WidgetRevision", widget.revs[0]);
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.has_text, c.shown != nullptr);
        // The text may only be compared when one is expected, because comparing a string with a
        // null pointer is undefined.
        if (c.shown) {
            EXPECT_EQ(v.text, c.shown);
        }
        EXPECT_EQ(count_in_log(kWrongRevisionKeyword), wrong_before + (c.shown ? 0 : 1));
    }
}

TEST_F(DateProperty, ObjectKeywordsOfTheItemGetter) {
    ASSERT_EQ(bind_dates(), 0);
    // The empty revision list gives an item without any revision, which leaves IRM nothing to
    // start from.
    VT_item_t bare = VT_build_item("Widget", "W-0", "Bare", "");
    struct Case {
        const char* keyword;
        tag_t item;
        const char* shown;
    };
    // Seen from the item, IRM goes through its revision to that revision's form. The plain
    // revision is not on offer here, so "ItemRevision" gives no value although the revision getter
    // accepts it.
    const Case cases[] = {
        {"Item", widget.item, "31.12.15"},
        {"IM", widget.item, "03.02.17"},
        {"IRM", widget.item, "04.03.18"},
        {"ItemRevision", widget.item, nullptr},
        {"IRM", bare.item, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        configure("d", "Widget", {c.keyword, "made_on"});
        jolvtest::TextValue v = ask("Widget", c.item);
        // The status is checked only where a value is expected; for the other cases the test asks
        // no more than that nothing is shown.
        EXPECT_EQ(v.has_text, c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(v.status, 0);
            EXPECT_EQ(v.text, c.shown);
        }
    }
    EXPECT_TRUE(logged("ERROR: For Item: Only Prop of object Item, IM and IRM supported!\n"));
    // The item without revision is logged and the getter goes on to the revision's master form.
    EXPECT_TRUE(logged("An Item with name <Bare> has no revision\n"));
    EXPECT_LT(log().find("An Item with name <Bare> has no revision\n"), log().rfind("count <0>\n"));
}

// "Dataset" reads the dataset; another keyword names references, and the last of that name stands.
TEST_F(DateProperty, DatasetAndItsNamedReferences) {
    ASSERT_EQ(bind_dates(), 0);
    tag_t dataset = VT_create_workspace_object("Drawing", "drw");
    VT_set_prop_date(dataset, "made_on", kLastDay2015);
    // This form type has made_on from SetUp, while the Folder below has no such attribute. That
    // makes the two references easy to tell apart.
    tag_t dated = VT_create_workspace_object("WidgetRevision Master", "dated");
    VT_set_prop_date(dated, "made_on", date_s{2019, 4, 6, 0, 0, 0});
    tag_t undated = VT_create_workspace_object("Folder", "undated");
    VT_add_dataset_ref(dataset, "sheet", 0, dated);
    VT_add_dataset_ref(dataset, "other", 0, dated);
    // The order of adding matters: in this dataset the undated object is the last "sheet", in the
    // second one the dated object is. Only the order differs, so the result shows that position
    // decides and not which reference has a date.
    VT_add_dataset_ref(dataset, "sheet", 0, undated);
    tag_t second = VT_create_workspace_object("Drawing", "drw2");
    VT_add_dataset_ref(second, "sheet", 0, undated);
    VT_add_dataset_ref(second, "sheet", 0, dated);
    struct Case {
        tag_t dataset;
        const char* keyword;
        const char* shown;
    };
    const Case cases[] = {
        {dataset, "Dataset", "31.12.15"},
        {dataset, "other", "06.05.19"},
        {dataset, "sheet", nullptr},  // the last "sheet" has no such attribute
        {second, "sheet", "06.05.19"},
        {dataset, "missing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        configure("d", "Drawing", {c.keyword, "made_on"});
        jolvtest::TextValue v = ask("Drawing", c.dataset);
        // A reference name that is not found and a reference without the attribute both count as
        // "no value", not as errors.
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.has_text, c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(v.text, c.shown);
        }
    }
    EXPECT_TRUE(logged("3 Named References for dataset \n"));
    // K counts from 0, so K=2 is the third reference, the second one named "sheet".
    EXPECT_TRUE(logged("    K=2, ref_name=sheet \n"));
}

// Two string registration arguments win over the preference, three are passed over; the preference
// must hold two values; only a date attribute named exactly shows.
TEST_F(DateProperty, WhereTheConfigurationComesFrom) {
    // d2 gets two arguments and d3 three. Both ask for IRM, while the preferences set below ask
    // for ItemRevision, so the date tells the source: "04.03.18" comes from the arguments,
    // "02.01.16" from the preference.
    ASSERT_EQ(bind_dates("[Prop_arguments_WidgetRevision]\n"
                         "d2.1.type=string\nd2.1.value=IRM\nd2.2.type=string\nd2.2.value=made_on\n"
                         "d3.1.type=string\nd3.1.value=IRM\nd3.2.type=string\nd3.2.value=made_on\n"
                         "d3.3.type=string\nd3.3.value=x\n"),
              0);
    configure("d2", "WidgetRevision", {"ItemRevision", "made_on"});
    configure("d3", "WidgetRevision", {"ItemRevision", "made_on"});
    EXPECT_EQ(ask("WidgetRevision", widget.revs[0], "d2").text, "04.03.18");
    EXPECT_TRUE(logged("\nreading configuration from RTP parameters\n"));
    EXPECT_EQ(ask("WidgetRevision", widget.revs[0], "d3").text, "02.01.16");
    EXPECT_TRUE(logged("looking for preference JOLV_RTP_CONF_d3_WidgetRevision\n"));

    struct Case {
        std::vector<const char*> values;
        const char* logged_line;
    };
    // The first two cases fail on the number of values, where a missing preference counts like a
    // wrong number. The last two are well formed and fail at the attribute.
    const Case cases[] = {
        {{"ItemRevision", "made_on", "x"}, "No. of values wrong for preference JOLV_RTP_CONF_d_WidgetRevision\n"},
        {{}, "No. of values wrong for preference JOLV_RTP_CONF_d_WidgetRevision\n"},
        {{"ItemRevision", "label"},
         "property not found, Check libuxhooks.ini for rtp mcad_datumsmapping and/or IRM/IM.\n"},
        {{"ItemRevision", "Made_On"}, "prop name found\n"},  // not logged: the name differs in case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged_line);
        if (c.values.empty()) VT_remove_preference("JOLV_RTP_CONF_d_WidgetRevision");
        else configure("d", "WidgetRevision", c.values);
        int before = count_in_log(c.logged_line);
        jolvtest::TextValue v = ask("WidgetRevision", widget.revs[0]);
        EXPECT_EQ(v.status, 0);
        EXPECT_FALSE(v.has_text);
        // The last case is turned round: its line must not appear, so the count has to stay as it
        // was.
        bool found_name = std::string(c.logged_line) == "prop name found\n";
        EXPECT_EQ(count_in_log(c.logged_line), before + (found_name ? 0 : 1));
    }
    // One for each of the two cases with a wrong number of values; the two attribute cases get
    // past this check.
    EXPECT_EQ(count_in_log("missing parameters for runtime property d\n"), 2);

    configure("d", "WidgetRevision", {"ItemRevision", "made_on"});
    // The configuration is valid again, so the failure comes from reading the date itself. That
    // error code reaches the caller, unlike the configuration mistakes above, which end with
    // status 0.
    VT_fail_call("PRV_ask_value_date", 1, 38015);
    jolvtest::TextValue failed = ask("WidgetRevision", widget.revs[0]);
    EXPECT_EQ(failed.status, 38015);
    EXPECT_FALSE(failed.has_text);
}

// A site without the master-form relation type: the error is reported and nothing is listed.
TEST_F(DateProperty, SiteWithoutTheMasterFormRelationType) {
    ASSERT_EQ(bind_dates(), 0);
    // IM is reached through the master-form relation, so this keyword needs the type that is
    // removed next.
    configure("d", "WidgetRevision", {"IM", "made_on"});
    VT_remove_type("ROMB_master_form");
    VT_reset_call_counts();
    // The capture is kept to the single read, so the text checked below comes from this call.
    testing::internal::CaptureStderr();
    jolvtest::TextValue v = ask("WidgetRevision", widget.revs[0]);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(v.status, 0);
    EXPECT_FALSE(v.has_text);
    EXPECT_NE(err.find("ERROR: unknown relation type ROMB_master_form\n"), std::string::npos) << err;
    // Stops the test when the error list is empty, as the index of the last entry would then be
    // -1.
    ASSERT_GE(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), 35004);
    EXPECT_EQ(VT_error_severity(VT_error_count() - 1), 3);
    // The getter gives up before listing anything, so it does not go on with a relation type it
    // could not find.
    EXPECT_EQ(VT_call_count("LNK_list_secondary_objects_only"), 0);
}

}  // namespace
