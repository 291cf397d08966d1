// Form fields filled by kind from a ";"-list: JOLV_SetFormValue_byType as libjolv_se exports it and its
// status manager writes form defaults with it (libjolv_ue builds the same source).
#include <jolv/jolv_fct_copyrev.h>

#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "objects_fixture.hpp"

namespace {

// Checks how a list such as "a=1;b=2" is written into a form's fields, depending on the kind
// passed with it. SetUp logs a user in and makes a locked form with five text fields and a date,
// and a source object that some kinds read from. Each test calls JOLV_SetFormValue_byType and then
// reads the fields back, since its status alone does not tell what was written.
class FormValues : public jolvtest::ObjectsTest {
protected:
    // The order matters: the group exists before its user, the user before the login, and the form
    // type before the form. The kinds UserId, UserName and Group take their values from this
    // login.
    void SetUp() override {
        ObjectsTest::SetUp();
        VT_add_group("dba");
        VT_add_user("anna", "Anna Smith", "pw", false, "dba");
        VT_login("anna", nullptr);
        // Runs parallel to the types below, and the 6 passed on has to match both. ab1 and ab2
        // share a prefix for the "ab*" entry, and d is the only date field.
        const char* fields[] = {"a", "b", "ab1", "ab2", "d", "t"};
        const int types[] = {PRV_string, PRV_string, PRV_string, PRV_string, PRV_date, PRV_string};
        VT_define_form_type("Sheet", 6, fields, types);
        form = VT_create_workspace_object("Sheet", "sheet");
        source = VT_create_workspace_object("Folder", "the source");
        PRV_refresh(form, true);  // the caller locks the form
        // Taken last, so that the blocks the setup itself uses are already counted in.
        live_ = VT_live_hpa_blocks();
    }
    std::string value(const char* field) {
        const char* v = VT_get_prop_string(form, field);
        // A null must not reach std::string, and "<null>" keeps a missing value apart from an
        // empty one.
        return v ? v : "<null>";
    }
    // Local time, as text: "%d.%m.%Y" on the last day of 2015 gives "31.12.2015".
    static std::string today(const char* format) {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char text[64] = "";
        std::strftime(text, sizeof text, format, &tm);
        return text;
    }
    tag_t form = 0, source = 0;
};

TEST_F(FormValues, EachKindWritesItsValue) {
    struct Case {
        const char* kind;
        const char* values;
        const char* field;
        const char* expected;  // for a date of today, its format
        bool today = false;
    };
    // Prop and PropMF name the same property but read different objects: the source gives "the
    // source", the form itself gives "sheet".
    const Case cases[] = {
        {"Value", "a=1;b=2", "b", "2"},
        {"Value", "a=1;;b=2", "b", ""},  // the empty entry ends the list
        {"Prop", "a=object_name", "a", "the source"},
        {"PropMF", "b=object_name", "b", "sheet"},
        {"UserId", "a", "a", "anna"},
        {"UserName", "a", "a", "Anna Smith"},
        {"Group", "a", "a", "dba"},
        {"Value", "ab*=x", "ab2", "x"},
        {"Str_Date", "t=%Y", "t", "%Y", true},
        {"Str_Date", "t=", "t", "%d.%m.%Y", true},  // the default format
    };
    for (const Case& c : cases) {
        // Empties what earlier rounds wrote, so a value found below comes from this call. d is
        // left out because it is a date field.
        for (const char* f : {"a", "b", "ab1", "ab2", "t"}) VT_set_prop_string(form, f, "");
        // A date of today is that of the clock before or after the call (a day may end in between).
        const std::string before = c.today ? today(c.expected) : c.expected;
        EXPECT_EQ(JOLV_SetFormValue_byType(form, source, c.values, c.kind, false), 0) << c.kind << " " << c.values;
        const std::string after = c.today ? today(c.expected) : c.expected;
        const std::string written = value(c.field);
        // Without a date both texts equal the expected one, and this is a plain comparison.
        EXPECT_TRUE(written == before || written == after) << c.kind << " " << c.values << ": " << written;
    }
    EXPECT_EQ(value("ab1"), "") << "only the last case's fields";
}

TEST_F(FormValues, OnlyIfEmptyDatesAndUnknownKinds) {
    VT_set_prop_string(form, "a", "kept");
    VT_set_prop_string(form, "b", "");
    // The last argument limits writing to empty fields: a holds "kept" and stays, b is empty and
    // gets "new".
    EXPECT_EQ(JOLV_SetFormValue_byType(form, source, "a=new;b=new", "Value", true), 0);
    EXPECT_EQ(value("a"), "kept");
    EXPECT_EQ(value("b"), "new");

    // The entry is a bare field name with no "=", as this kind needs no value. Days count from 1,
    // so a day of 0 means that no date is set.
    EXPECT_EQ(JOLV_SetFormValue_byType(form, source, "d", "Date_Date", false), 0);
    date_s d{};
    PRV_ask_value_date(form, "d", &d);
    EXPECT_NE(d.day, 0);
    EXPECT_EQ(JOLV_SetFormValue_byType(form, source, "d", "Del_Date", true), 0) << "Del_Date always clears";
    PRV_ask_value_date(form, "d", &d);
    EXPECT_EQ(d.day, 0);

    // An unknown kind is no error for the caller: the answer is 0, nothing is written, and each of
    // the two entries leaves a log line.
    EXPECT_EQ(JOLV_SetFormValue_byType(form, source, "a=x;b=y", "Bogus", false), 0);
    EXPECT_EQ(count_in_log("Wrong ConfigType Bogus\n"), 2);
    EXPECT_EQ(value("a"), "kept");

    // The write of a fails, so the list ends there and b keeps the "new" from above. The code
    // comes back unchanged.
    VT_fail_call("PRV_UIF_set_value", 1, 515146);
    EXPECT_EQ(JOLV_SetFormValue_byType(form, source, "a=1;b=2", "Value", false), 515146);
    EXPECT_EQ(value("b"), "new") << "the entries after a failure are not written";
    EXPECT_EQ(JOLV_SetFormValue_byType(form, source, "", "Value", false), 0);
}

}  // namespace
