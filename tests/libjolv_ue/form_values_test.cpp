// Typed default values on a form of the fields a, b, ab1, ab2, d (texts) and t (a date), with a
// held present time; what was written is read from the stand-in's record of property writes.
#include <jolv/jolv_fct_copyrev.h>
#include <jolv/jolv_item.h>

#include <velmora/frm.h>
#include <velmora/prv.h>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hpa_text.hpp"
#include "ue_fixture.hpp"
#include "write_record.hpp"

namespace {

using jolvtest::writes_since;

// Each test hands a form and a source object to JOLV_SetFormValue_byType and compares the property
// writes it causes with the expected text. The fixture fixes the clock first, so date kinds give
// the same text in each run. The tests take the write count after the form is made and before the
// call, which keeps the set-up's own writes out of the comparison. The month of date_s counts from
// 0, so the 2 here is March and the default format gives 07.03.2026.
void held_time(date_s* now) { *now = date_s{2026, 2, 7, 8, 9, 10}; }

class FormValues : public jolvtest::UserExitTest {
protected:
    void SetUp() override {
        UserExitTest::SetUp();
        const char* fields[] = {"a", "b", "ab1", "ab2", "d", "t"};
        // Runs parallel to the field names; t is the one date, so the other five accept plain
        // text.
        const int types[] = {PRV_string, PRV_string, PRV_string, PRV_string, PRV_string, PRV_date};
        VT_define_form_type("Defaults", 6, fields, types);
        // Its name is what the Prop kind copies: a=object_name ends as "a=the source".
        source = VT_create_workspace_object("Folder", "the source");
        jolv::item::set_time_source(held_time);
    }
    void TearDown() override { jolv::item::set_time_source(nullptr); }
    // A new form, locked, with every text field "old" and d "dval" (t empty).
    tag_t new_form() {
        tag_t form = VT_create_workspace_object("Defaults", "f");
        for (const char* f : {"a", "b", "ab1", "ab2"}) VT_set_prop_string(form, f, "old");
        VT_set_prop_string(form, "d", "dval");
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(PRV_refresh(form, true), 0);
        return form;
    }
    static std::string shown(tag_t object, const char* prop) {
        char* v = nullptr;
        // A read that fails must not look like an empty property, which some tests expect as "".
        if (PRV_UIF_ask_value(object, prop, &v) != 0) return "(error)";
        return jolvtest::take_text(v);
    }
    tag_t source = NULLTAG;
};

// A field without "=" gets the empty text, text after a second "=" is dropped, and an empty entry
// ends the list: "a=x;;b=y" writes a alone. Prop reads from the source and PropMF from the form
// itself, where d holds "dval". The kind is matched by case, so "value" writes nothing and still
// answers 0.
TEST_F(FormValues, EachKindWritesItsValue) {
    struct Case {
        const char* fields;
        const char* kind;
        bool onlyIfEmpty;
        const char* writes;
    } cases[] = {
        {"a=x;b", "Value", false, "a=x b="},
        {"a=x=y", "Value", false, "a=x"},
        {"a=x;;b=y", "Value", false, "a=x"},
        {"", "Value", false, ""},
        {"a=object_name", "Prop", false, "a=the source"},
        {"a=d", "PropMF", false, "a=dval"},
        {"a", "UserId", false, "a=anna"},
        {"a", "UserName", false, "a=Anna"},
        {"a", "Group", false, "a=eng"},
        {"d=", "Str_Date", false, "d=07.03.2026"},
        {"d=%Y-%m-%d %H:%M", "Str_Date", false, "d=2026-03-07 08:09"},
        {"t", "Date_Date", false, "t=2026-03-07 08:09:10"},
        {"a;b", "value", false, ""},
        {"ab*=z", "Value", false, "ab1=z ab2=z"},
        {"a=x;b=y", "Value", true, ""},
    };
    for (const Case& c : cases) {
        // A fresh form for each case: the onlyIfEmpty row relies on a and b still holding "old".
        tag_t form = new_form();
        const int from = VT_write_count();
        const int rc = JOLV_SetFormValue_byType(form, source, c.fields, c.kind, c.onlyIfEmpty);
        EXPECT_EQ(rc, 0) << c.fields << " " << c.kind;
        EXPECT_EQ(writes_since(from), c.writes) << c.fields << " " << c.kind;
        EXPECT_EQ(VT_live_hpa_blocks(), 0) << c.fields;
    }
    // The message comes once for each field: the single "value" case lists a and b, which makes
    // two.
    EXPECT_EQ(count_in_log("Wrong ConfigType value\n"), 2) << log();
}

TEST_F(FormValues, AStarAloneWritesEveryFormPropertyInTheListedOrder) {
    tag_t form = new_form();
    int count = 0;
    char** names = nullptr;
    ASSERT_EQ(FRM_ask_prop_names(form, &count, &names), 0);
    std::string listed;
    // Builds "name=" entries joined by one blank, the shape writes_since returns for empty values.
    for (int i = 0; i < count; ++i) listed += std::string(listed.empty() ? "" : " ") + names[i] + "=";
    HPA_free(names);
    const int from = VT_write_count();
    EXPECT_EQ(JOLV_SetFormValue_byType(form, source, "*", "Value", false), 0) << "the empty text, every property";
    EXPECT_EQ(writes_since(from), listed);
    // Without this check an empty listing would equal an empty write record and the test would
    // pass with nothing written.
    EXPECT_NE(listed.find("a= b= ab1= ab2= d= t="), std::string::npos) << listed;
}

// With no profile the same "d=" gives 07.03.2026, as in the case table; here the profile's format
// takes over.
TEST_F(FormValues, TheProfilesDateFormatServesAnEmptyFormat) {
    const char* rows[] = {"DateFormat=%Y/%m/%d"};
    JOLV_CreateProfileFromPref("JOLV_DateFormat", 1, rows, JOLV_PREF_PROFILE_NAME, false);
    tag_t form = new_form();
    EXPECT_EQ(JOLV_SetFormValue_byType(form, source, "d=", "Str_Date", false), 0);
    EXPECT_EQ(shown(form, "d"), "2026/03/07");
}

TEST_F(FormValues, ADateFormatWithAFieldWiderThan128GivesWayToDayMonthYear) {
    const char* rows[] = {"DateFormat=%300Y"};
    JOLV_CreateProfileFromPref("JOLV_DateFormat", 1, rows, JOLV_PREF_PROFILE_NAME, false);
    tag_t form = new_form();
    // "d=" falls to the profile's width of 300 and the second entry has its own precision of 500,
    // so both end as 07.03.2026. The third has a usable format, which wins over the profile's:
    // 2026/03.
    for (const char* field : {"d=", "d=%Y%.500m", "d=%Y/%m"}) {
        EXPECT_EQ(JOLV_SetFormValue_byType(form, source, field, "Str_Date", false), 0) << field;
        EXPECT_EQ(shown(form, "d"), std::string(field) == "d=%Y/%m" ? "2026/03" : "07.03.2026") << field;
    }
}

TEST_F(FormValues, OnlyIfEmptyKeepsFilledPropertiesButNotTheNullDate) {
    tag_t form = new_form();
    VT_set_prop_string(form, "b", "");
    EXPECT_EQ(JOLV_SetFormValue_byType(form, source, "a=x;b=y", "Value", true), 0);
    EXPECT_EQ(shown(form, "a"), "old");
    EXPECT_EQ(shown(form, "b"), "y");
    EXPECT_EQ(JOLV_SetFormValue_byType(form, source, "t", "Date_Date", true), 0);
    EXPECT_EQ(shown(form, "t"), "2026-03-07 08:09:10") << "empty: written";
    // With the held clock gone, a second write would show the current time, so the unchanged text
    // proves that t was kept.
    jolv::item::set_time_source(nullptr);
    EXPECT_EQ(JOLV_SetFormValue_byType(form, source, "t", "Date_Date", true), 0);
    EXPECT_EQ(shown(form, "t"), "2026-03-07 08:09:10") << "filled: kept";
    EXPECT_EQ(JOLV_SetFormValue_byType(form, source, "t", "Del_Date", true), 0);
    EXPECT_EQ(shown(form, "t"), "") << "the null date is written all the same";
    const int from = VT_write_count();
    EXPECT_EQ(JOLV_SetFormValue_byType(form, source, "ab*=x", "Value", true), KND_property_not_found)
        << "read under its name with the star";
    EXPECT_EQ(writes_since(from), "");
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(FormValues, AFailingWriteEndsTheList) {
    tag_t form = new_form();
    const int from = VT_write_count();
    // The second write is the one for b: a is already written, and d is never tried.
    VT_fail_call("PRV_UIF_set_value", 2, 919666);
    EXPECT_EQ(JOLV_SetFormValue_byType(form, source, "a=1;b=2;d=3", "Value", false), 919666);
    EXPECT_EQ(writes_since(from), "a=1");
    EXPECT_EQ(shown(form, "d"), "dval");
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

// One source, two builds: libjolv_se exports its own copy.
TEST_F(FormValues, TheServerExitsLibraryWritesTheSameValues) {
    void* se = VLH_load_library("libjolv_se");
    ASSERT_NE(se, nullptr);
    // dlsym returns an untyped pointer, so this signature must match the exported function's
    // exactly; the compiler cannot check it.
    auto* exported = reinterpret_cast<int (*)(tag_t, tag_t, const char*, const char*, bool)>(
        dlsym(se, "JOLV_SetFormValue_byType"));
    ASSERT_NE(exported, nullptr);
    // If both names led to the same function, the comparison below would test it against itself.
    EXPECT_NE(reinterpret_cast<void*>(exported), reinterpret_cast<void*>(&JOLV_SetFormValue_byType));
    tag_t ue_form = new_form(), se_form = new_form();
    // Covers a plain field, a star and an empty value; under the Value kind "d=" clears d and is
    // no date format.
    const char* fields = "a=x;ab*=y;d=";
    EXPECT_EQ(JOLV_SetFormValue_byType(ue_form, source, fields, "Value", false), 0);
    EXPECT_EQ(exported(se_form, source, fields, "Value", false), 0);
    for (const char* f : {"a", "b", "ab1", "ab2", "d"}) EXPECT_EQ(shown(se_form, f), shown(ue_form, f)) << f;
}

}  // namespace
