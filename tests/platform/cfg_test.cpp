/*
 * Checks how preference values are read: as a whole list, singly by index, and converted to an
 * integer or a logical. The fixture defines one preference with five values and one with none, and
 * afterwards expects each block handed out to have been freed. Undefined preferences read as an
 * empty list without an error, while the single-value getters answer a status and put it on the
 * error stack.
 */
#include <velmora/cfg.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class Preferences : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        // Each value serves a case: a null in the middle, a number, a logical, and "x1", which is
        // no number.
        const char* values[] = {"first", nullptr, "42", "TRUE", "x1"};
        VT_set_preference("P", 5, values);
        VT_set_preference("Empty", 0, nullptr);
    }
    // The lists and texts belong to the caller, so a test that forgets HPA_free fails here.
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), 0); }
};

TEST_F(Preferences, UndefinedAndEmptyReadAsNoValues) {
    for (const char* name : {"Undefined", "Empty"}) {
        int n = -1;
        EXPECT_EQ(CFG_ask_value_count(name, &n), 0) << name;
        EXPECT_EQ(n, 0);
        // A pointer that is not null and must never be followed; it shows that the call itself
        // writes the null.
        char** values = reinterpret_cast<char**>(1);
        EXPECT_EQ(CFG_ask_char_values(name, &n, &values), 0);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(values, nullptr);
    }
    EXPECT_EQ(VT_error_count(), 0);
}

TEST_F(Preferences, ListIsOnePackedBlockWithNullsKept) {
    int n = 0;
    char** values = nullptr;
    ASSERT_EQ(CFG_ask_char_values("P", &n, &values), 0);
    ASSERT_EQ(n, 5);
    EXPECT_STREQ(values[0], "first");
    EXPECT_EQ(values[1], nullptr);
    EXPECT_STREQ(values[4], "x1");
    // The array and its texts share one block, so the single HPA_free below releases everything
    // and the texts must not be freed one by one.
    EXPECT_EQ(VT_live_hpa_blocks(), 1);
    HPA_free(values);
}

TEST_F(Preferences, SingleValueGetters) {
    struct Case { const char* name; int index; int status; const char* text; };
    // Index 1 exists and holds null, so it answers 0 with no text; index 5 is one past the last
    // value and answers 1700. The status, not the null, tells the two apart.
    const Case cases[] = {
        {"P", 0, 0, "first"},  {"P", 1, 0, nullptr},       {"P", 5, 1700, nullptr},
        {"P", -1, 1700, nullptr}, {"Empty", 0, 1700, nullptr}, {"Undefined", 0, 1700, nullptr},
    };
    for (const Case& c : cases) {
        char* v = nullptr;
        EXPECT_EQ(CFG_ask_char_value(c.name, c.index, &v), c.status) << c.name << c.index;
        if (c.text) EXPECT_STREQ(v, c.text);
        else EXPECT_EQ(v, nullptr);
        HPA_free(v);
    }
    int i = 0;
    EXPECT_EQ(CFG_ask_int_value("P", 2, &i), 0);
    EXPECT_EQ(i, 42);
    // 1701 means that the value is there but does not convert; 1700 means that there is no value
    // at that index.
    EXPECT_EQ(CFG_ask_int_value("P", 4, &i), 1701);
    EXPECT_EQ(CFG_ask_int_value("Undefined", 0, &i), 1700);
    logical b = false;
    EXPECT_EQ(CFG_ask_logical_value("P", 3, &b), 0);
    EXPECT_TRUE(b);
    EXPECT_EQ(CFG_ask_logical_value("P", 0, &b), 1701);
    EXPECT_EQ(CFG_ask_logical_value("Undefined", 0, &b), 1700);
}

TEST_F(Preferences, FailingGetterPushesItsStatus) {
    char* v = nullptr;
    ASSERT_EQ(CFG_ask_char_value("Undefined", 0, &v), 1700);
    ASSERT_EQ(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(0), 1700);
    EXPECT_EQ(VT_error_severity(0), 3);
    EXPECT_STREQ(VT_error_text(0), "The preference is not set.");
}

TEST_F(Preferences, InjectedInitializeFailureFiresOnce) {
    VT_fail_call("CFG_initialize", 1, 7);
    EXPECT_EQ(CFG_initialize(), 7);
    EXPECT_EQ(CFG_initialize(), 0);
    // The call that failed on purpose is counted as well.
    EXPECT_EQ(VT_call_count("CFG_initialize"), 2);
}

}  // namespace
