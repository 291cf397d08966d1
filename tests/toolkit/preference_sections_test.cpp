// The one conversion of a preference into its section of the preference profile
// (jolv::convert_preference_section) and the one enquiry id (jolv::enquiry_id) with its two forms.
#include <jolv/jolv_enquiry_id.h>
#include <jolv/jolv_preference_sections.h>
#include <jolv/jolv_profile.h>

#include <velmora/testing.h>
#include <velmora/testing_session.h>

#include <gtest/gtest.h>

#include <string>

#include "toolkit_fixture.hpp"

namespace {

class PreferenceSection : public jolvtest::ToolkitTest {
protected:
    // Reads one key back from the profile. The default "(none)" marks a missing key or section,
    // which an empty string could not tell from an empty value. No buffer size is passed, so the
    // buffer has to hold whatever the read writes.
    static std::string value(const char* section, const char* key) {
        char out[1025] = "";
        JOLV_GetIniString(section, key, out, "(none)");
        return out;
    }
    static void set(const char* name, std::initializer_list<const char*> rows) {
        VT_set_preference(name, static_cast<int>(rows.size()), rows.begin());
    }
};

TEST_F(PreferenceSection, RowsBecomeTheSectionAndAConvertedSectionIsKept) {
    for (jolv::PreferenceRead read : {jolv::PreferenceRead::traced, jolv::PreferenceRead::plain}) {
        // Each read kind needs a section name of its own: a converted section is kept, so with a
        // shared name the second round would still see the first round's rows.
        const char* section = read == jolv::PreferenceRead::traced ? "STEPS_Traced" : "STEPS_Plain";
        set(section, {"Colour=red", "Size=4"});
        jolv::convert_preference_section(section, false, read);
        EXPECT_EQ(value(section, "Colour"), "red") << section;
        EXPECT_EQ(value(section, "Size"), "4") << section;
        set(section, {"Colour=blue"});
        jolv::convert_preference_section(section, true, read);
        EXPECT_EQ(value(section, "Colour"), "red") << section << ": a converted section is kept";
    }
}

// With the cache off, the second argument (force) decides what happens to the profile. The first
// unforced call leaves STEPS_First, the forced one adds STEPS_Second beside it, and the last
// unforced one empties the profile before reading, so STEPS_First turns blue and STEPS_Second is
// gone.
TEST_F(PreferenceSection, WithoutTheCacheAConversionWithoutForceStartsTheProfileAfresh) {
    JOLV_SetDisableLocPrefCache(true);
    set("STEPS_First", {"Colour=red"});
    set("STEPS_Second", {"Shape=round"});
    jolv::convert_preference_section("STEPS_First", false);
    jolv::convert_preference_section("STEPS_Second", true);
    EXPECT_EQ(value("STEPS_First", "Colour"), "red");
    EXPECT_EQ(value("STEPS_Second", "Shape"), "round") << "force adds to the profile as it is";
    set("STEPS_First", {"Colour=blue"});
    jolv::convert_preference_section("STEPS_First", false, jolv::PreferenceRead::plain);
    EXPECT_EQ(value("STEPS_First", "Colour"), "blue") << "read again into a fresh profile";
    EXPECT_EQ(value("STEPS_Second", "Shape"), "(none)");
    // The switch belongs to no object and would outlast the test. The checks above are all EXPECT,
    // so this line is reached even when one of them fails.
    JOLV_SetDisableLocPrefCache(false);
}

TEST_F(PreferenceSection, OnlyTheTracedReadIsTraced) {
    set("STEPS_Quiet", {"Colour=red"});
    jolv::convert_preference_section("STEPS_Quiet", false, jolv::PreferenceRead::plain);
    EXPECT_EQ(count_in_log("JOLV_GetPreferenceArray(preference, &count, &values)"), 0);
    // Forced, because the plain read has already converted the section. The trace shows that a
    // forced conversion still reads the preference, although the section itself is kept.
    jolv::convert_preference_section("STEPS_Quiet", true, jolv::PreferenceRead::traced);
    EXPECT_GT(count_in_log("JOLV_GetPreferenceArray(preference, &count, &values)"), 0);
}

TEST_F(PreferenceSection, APreferenceWithoutValuesOrAFailedReadConvertsNothing) {
    jolv::convert_preference_section("STEPS_Unset", false);
    EXPECT_EQ(value("STEPS_Unset", "Colour"), "(none)");
    set("STEPS_Unreadable", {"Colour=red"});
    // The preference does have a row here, so "(none)" can only come from the failed count query.
    // The failure does not reach the caller as a status.
    VT_fail_call("CFG_ask_value_count", 1, 1700);
    jolv::convert_preference_section("STEPS_Unreadable", false);
    EXPECT_EQ(value("STEPS_Unreadable", "Colour"), "(none)");
}

class EnquiryId : public jolvtest::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        VT_add_user("anna", "Anna", nullptr, false, "dba");
        VT_login("anna", nullptr);
        // With the clock set, the two ids of the serial test belong to one second, and the serial
        // has to tell them apart.
        VT_set_clock(1767268800000LL);  // 2026-01-01 12:00:00 UTC
    }
};

TEST_F(EnquiryId, TheProjectFoldersFormCutsTheNameAndAddsNothing) {
    VT_set_os_user_name("anna", "a-very-long-operating-system-account-name");
    std::string id;
    ASSERT_EQ(jolv::enquiry_id(&id, jolv::EnquiryIdForm::cut_name), 0);
    // The 41-character account name is cut to 32, so the stamp starts at index 32. Taking
    // everything from there and finding 14 digits shows that nothing follows the stamp. The ASSERT
    // above matters, as substr throws on a shorter id.
    const std::string stamp = id.substr(32);
    EXPECT_EQ(id.substr(0, 32), std::string("a-very-long-operating-system-account-name").substr(0, 32));
    EXPECT_EQ(stamp.size(), 14u) << id;
    EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << id;
    std::string again = "kept";
    VT_fail_call("URG_ask_current_groupmember", 1, 4711);
    EXPECT_EQ(jolv::enquiry_id(&again, jolv::EnquiryIdForm::cut_name), 4711);
    EXPECT_EQ(again, "kept") << "a failed step leaves the id";
}

TEST_F(EnquiryId, TheJobRequestsFormAddsThePidAndASerial) {
    VT_set_os_user_name("anna", "anna_os");
    std::string first, second;
    ASSERT_EQ(jolv::enquiry_id(&first, jolv::EnquiryIdForm::pid_and_serial), 0);
    ASSERT_EQ(jolv::enquiry_id(&second, jolv::EnquiryIdForm::pid_and_serial), 0);
    // The name anna_os has 7 characters and the stamp 14, so this piece starts at index 21. For a
    // pid of 1234 it is "_1234_", 6 characters long, and the serial starts at index 27.
    const std::string pid = "_" + std::to_string(getpid()) + "_";
    ASSERT_EQ(first.compare(0, 7, "anna_os"), 0) << first;
    EXPECT_EQ(first.substr(7 + 14, pid.size()), pid) << first;
    EXPECT_NE(first, second) << "two enquiries of one second never share an id";
    EXPECT_EQ(std::stoul(second.substr(7 + 14 + pid.size())), std::stoul(first.substr(7 + 14 + pid.size())) + 1);
    std::string failed;
    VT_fail_call("URG_ask_os_user_name2", 1, 4711);
    EXPECT_EQ(jolv::enquiry_id(&failed, jolv::EnquiryIdForm::pid_and_serial), 4711);
    // Unlike the cut form, this one writes an id despite the error. It begins with the underscore
    // that precedes the pid, so both the name and the stamp are left out.
    EXPECT_EQ(failed.compare(0, 1, "_"), 0) << "made even after a failed step: " << failed;
}

}  // namespace
