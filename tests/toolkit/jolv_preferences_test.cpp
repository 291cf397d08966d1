/*
 * Checks the functions that read preferences as arrays, single values, flags and yes/no answers.
 * Each test stores values through the test library, calls a reader and then looks at status,
 * result, call counts and log. The readers differ in how they initialize: the value and array
 * reads do it until it has succeeded once, each with its own flag, JOLV_run_modul does it on every
 * call, and JOLV_check_preference not at all. Values and arrays handed out are freed by the caller
 * with HPA_free, defaults included.
 */
#include <jolv/jolv_preferences.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/vl.h>

#include <gtest/gtest.h>

#include <string>

#include "toolkit_fixture.hpp"

namespace {

class PreferenceAccess : public jolvtest::ToolkitTest {
protected:
    // An empty list is passed on as a count of 0, and a null element as a slot without a value;
    // the tests rely on the difference.
    void set(const char* name, std::initializer_list<const char*> values) {
        std::vector<const char*> v(values);
        VT_set_preference(name, static_cast<int>(v.size()), v.data());
    }
};

TEST_F(PreferenceAccess, ArrayDropsNullEntriesAndKeepsTheSlots) {
    set("P", {"a", nullptr, "c"});
    int count = -1;
    char** values = nullptr;
    ASSERT_EQ(JOLV_GetPreferenceArray("P", &count, &values), 0);
    ASSERT_EQ(count, 2);
    ASSERT_NE(values, nullptr);
    EXPECT_STREQ(values[0], "a");
    EXPECT_STREQ(values[1], "c");
    // Three slots were read and two survive, with "c" moved down to index 1. The array is not
    // shrunk, so index 2 can still be read and holds null.
    EXPECT_EQ(values[2], nullptr);
    for (int i = 0; i < count; ++i) HPA_free(values[i]);
    HPA_free(values);
}

TEST_F(PreferenceAccess, NoValues) {
    set("Empty", {});
    int count = -1;
    // An invalid non-null address, never dereferenced: only a call that really writes null can
    // pass the check below.
    char** values = reinterpret_cast<char**>(1);
    EXPECT_EQ(JOLV_GetPreferenceArray("Empty", &count, &values, VL_preference_site), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(values, nullptr);
    // With a count of 0 the reader must not go on to ask for values.
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 0);

    char* value = nullptr;
    // The default comes back as memory the caller frees, not as the literal that was passed in.
    EXPECT_EQ(JOLV_GetPreferenceValue("Empty", &value, "dflt"), 0);
    EXPECT_STREQ(value, "dflt");
    HPA_free(value);
    EXPECT_EQ(JOLV_GetPreferenceValue("Empty", &value, nullptr), 0);
    EXPECT_EQ(value, nullptr);
    // The site variant passes a null default, so an unknown preference yields null with status 0.
    EXPECT_EQ(JOLV_getSitePreference("Unknown", &value), 0);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(VT_error_count(), 0);
}

TEST_F(PreferenceAccess, ArrayFailureHandsOutNothing) {
    set("P", {"a", "b"});
    // The first value read fails. The caller gets the error code, a count of 0 and no array, so
    // there is nothing to free on this path.
    VT_fail_call("CFG_ask_char_values", 1, 4711);
    int count = -1;
    char** values = nullptr;
    EXPECT_EQ(JOLV_GetPreferenceArray("P", &count, &values), 4711);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(values, nullptr);
}

TEST_F(PreferenceAccess, InitializedOnceAndAgainAfterAFailure) {
    set("P", {"v"});
    VT_fail_call("CFG_initialize", 1, 4711);
    char* value = nullptr;
    EXPECT_EQ(JOLV_GetPreferenceValue("P", &value, "d"), 4711);
    EXPECT_STREQ(value, "d") << "a failed read hands out the default";
    HPA_free(value);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(JOLV_GetPreferenceValue("P", &value, "d"), 0);
        EXPECT_STREQ(value, "v");
        HPA_free(value);
    }
    // Three reads, two initializations: the failed one did not set the flag, the second read set
    // it, and the third skipped the call.
    EXPECT_EQ(VT_call_count("CFG_initialize"), 2);
    for (int i = 0; i < 2; ++i) {
        int count = 0;
        char** values = nullptr;
        EXPECT_EQ(JOLV_GetPreferenceArray("P", &count, &values), 0);
        ASSERT_EQ(count, 1);
        HPA_free(values[0]);
        HPA_free(values);
    }
    // Two array reads add just one call to the two counted above.
    EXPECT_EQ(VT_call_count("CFG_initialize"), 3) << "the array read has a flag of its own";
}

TEST_F(PreferenceAccess, LogicalAndStringDefaults) {
    set("Flag", {"true"});
    set("Text", {"hello"});
    bool flag = false;
    EXPECT_EQ(JOLV_get_logical_pref(VL_preference_site, "Flag", &flag, false), 0);
    EXPECT_TRUE(flag);
    // `flag` is true from the read before, so the false checked below was written by this call.
    EXPECT_EQ(JOLV_get_logical_pref(VL_preference_site, "Missing", &flag, false), 0)
        << "an unreadable preference still answers the initialization's status";
    EXPECT_FALSE(flag);
    EXPECT_EQ(count_in_log("Preference [Missing] = [FALSE]\n"), 1);

    char* text = nullptr;
    EXPECT_EQ(JOLV_get_string_pref(VL_preference_site, "Text", &text, "d"), 0);
    EXPECT_STREQ(text, "hello");
    HPA_free(text);
    EXPECT_EQ(JOLV_get_string_pref(VL_preference_site, "Missing", &text, "d"), 0);
    EXPECT_STREQ(text, "d");
    HPA_free(text);

    // Clears the calls made by the reads above, so that the sum checked below covers the
    // null-default call alone.
    VT_reset_call_counts();
    char keep[] = "caller's";
    text = keep;
    EXPECT_EQ(JOLV_get_string_pref(VL_preference_site, "Text", &text, nullptr), 0);
    // The address is compared, not the text: a null default returns before the output is touched,
    // and a caller must not free what it finds there.
    EXPECT_EQ(text, keep);
    EXPECT_EQ(VT_call_count("CFG_initialize") + VT_call_count("CFG_ask_char_value"), 0);
    EXPECT_EQ(count_in_log("JOLV_get_string_pref default=NULL\n"), 1);
    // The two entry lines come from the earlier reads of "Text" and "Missing".
    EXPECT_EQ(count_in_log(" ->JOLV_get_string_pref"), 2) << "no entry line for a null default";

    VT_fail_call("CFG_initialize", 1, 4711);
    // JOLV_get_logical_pref initializes again although earlier calls succeeded, which is why the
    // injected failure reaches it. The status reports that failure while the value is still read:
    // `flag` goes from false to true.
    EXPECT_EQ(JOLV_get_logical_pref(VL_preference_site, "Flag", &flag, false), 4711);
    EXPECT_TRUE(flag) << "a failed initialization does not stop the read";
}

TEST_F(PreferenceAccess, CheckPreferenceIsExact) {
    set("Answers", {"Yes", "yes"});
    // Any one of the stored values may match, but upper and lower case count: "YES" equals neither
    // "Yes" nor "yes".
    EXPECT_TRUE(JOLV_check_preference(VL_preference_site, "Answers", "yes"));
    EXPECT_TRUE(JOLV_check_preference(VL_preference_site, "Answers", "Yes"));
    EXPECT_FALSE(JOLV_check_preference(VL_preference_site, "Answers", "YES"));
    EXPECT_FALSE(JOLV_check_preference(VL_preference_site, "Unknown", "yes"));
    EXPECT_EQ(count_in_log("Preference Unknown not found\n"), 1);
    EXPECT_EQ(VT_call_count("CFG_initialize"), 0);
}

// The answer is 1 for exactly FALSE, NO, NEIN, an empty value or a preference that is not set.
// Anything else gives 0, including the same words in another case.
TEST_F(PreferenceAccess, RunModulValues) {
    struct Case {
        const char* value;  // null: the preference is not set
        int result;
    };
    const Case cases[] = {
        {"FALSE", 1}, {"NO", 1}, {"NEIN", 1}, {"", 1}, {nullptr, 1},
        {"false", 0}, {"No", 0}, {"nein", 0}, {"TRUE", 0}, {"0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(not set)");
        // Without the removal, the case that sets nothing would read the value left by the case
        // before it.
        VT_remove_preference("JOLV_Modul");
        if (c.value) set("JOLV_Modul", {c.value});
        EXPECT_EQ(JOLV_run_modul("JOLV_Modul"), c.result);
    }
    // Five of the ten cases answer 1, while the check line and the initialization occur once in
    // each case.
    EXPECT_EQ(count_in_log("Modul [JOLV_Modul] = [1]\n"), 5);
    EXPECT_EQ(count_in_log("Check preference = modulname [JOLV_Modul] \n"), 10);
    EXPECT_EQ(VT_call_count("CFG_initialize"), 10);
}

TEST_F(PreferenceAccess, RunModulWithANullValue) {
    set("JOLV_Modul", {nullptr});
    // A slot holding null is treated like an empty value: the answer is 1 and the log shows
    // nothing between the brackets.
    EXPECT_EQ(JOLV_run_modul("JOLV_Modul"), 1);
    EXPECT_EQ(count_in_log("Preference [JOLV_Modul] = []\n"), 1);
}

TEST_F(PreferenceAccess, TraceLinesNameTheSourceUnit) {
    set("P", {"a"});
    char** values = nullptr;
    int count = 0;
    char* value = nullptr;
    bool flag = false;
    ASSERT_EQ(JOLV_GetPreferenceArray("P", &count, &values), 0);
    for (int i = 0; i < count; ++i) HPA_free(values[i]);
    HPA_free(values);
    ASSERT_EQ(JOLV_getSitePreference("P", &value), 0);
    HPA_free(value);
    ASSERT_EQ(JOLV_get_string_pref(VL_preference_site, "P", &value, "d"), 0);
    HPA_free(value);
    JOLV_get_logical_pref(VL_preference_site, "P", &flag, false);
    JOLV_check_preference(VL_preference_site, "P", "a");
    JOLV_run_modul("P");
    // The texts stop at the colon, so what follows the unit's name is not compared. The wrapped
    // call and the function's own entry line stay distinct because one has "(" after the name and
    // the other a space.
    const char* const lines[] = {
        " ->JOLV_GetPreferenceArray jolv_allg_utilities.cpp:",
        " <-JOLV_GetPreferenceArray jolv_allg_utilities.cpp:",
        " ->JOLV_GetPreferenceValue(name, value, nullptr, VL_preference_site) jolv_allg_utilities.cpp:",
        " ->JOLV_GetPreferenceValue jolv_allg_utilities.cpp:",
        " ->JOLV_run_modul jolv_allg_utilities.cpp:",
        " ->JOLV_get_string_pref jolv_itool.cpp:",
        " <-JOLV_get_string_pref jolv_itool.cpp:",
        " ->JOLV_get_logical_pref jolv_itool.cpp:",
        " ->CFG_ask_value_count(name, &n) jolv_itool.cpp:",  // the value test's own wrapped call
    };
    for (const char* line : lines) EXPECT_EQ(count_in_log(line), 1) << line << "\n" << log();
}

}  // namespace
