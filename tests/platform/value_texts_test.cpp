// A floating-point property's value as text: shown and read with a "." whatever locale the process runs in
// (its locale step runs these under a decimal comma too).
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class ValueTexts : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on a locked
    // object.
    void SetUp() override {
        VT_reset();
        VT_define_standard_model();
        object = VT_create_object("ItemRevision", "ItemRevision");
        ASSERT_EQ(PRV_lock(object), 0);
    }
    // A null text is turned into "<null>", which no expected value equals, so it fails the
    // comparison instead of crashing it.
    std::string shown() {
        char* text = nullptr;
        EXPECT_EQ(PRV_UIF_ask_value(object, "weight", &text), 0);
        std::string s = text ? text : "<null>";
        HPA_free(text);
        return s;
    }
    tag_t object = NULLTAG;
};

// The texts have at most six significant digits and no trailing zeros: 1234567 becomes
// "1.23457e+06" and 3.0 becomes "3".
TEST_F(ValueTexts, ADoubleIsShownAsTheCLocaleShowsIt) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12.5, "12.5"}, {-0.25, "-0.25"}, {3.0, "3"}, {1234567.0, "1.23457e+06"}, {0.0001, "0.0001"},
    };
    for (const auto& c : cases) {
        VT_set_prop_double(object, "weight", c.value);
        EXPECT_EQ(shown(), c.text) << c.value;
    }
}

// The whole text must be one number. "12.5 kg" fails on its rest, "1,5" on its comma and "+-1" on
// its second sign, while "+.5" needs no digit before the point.
TEST_F(ValueTexts, ADoubleIsReadFromATextWithAPointOnly) {
    const struct {
        const char* text;
        int status;
        double value;
    } cases[] = {
        {"3.25", 0, 3.25},
        {"+.5", 0, 0.5},
        {"-2", 0, -2.0},
        {"1e3", 0, 1000.0},
        {"1,5", PRV_wrong_value_type, 9.0},
        {"12.5 kg", PRV_wrong_value_type, 9.0},
        {"", PRV_wrong_value_type, 9.0},
        {"+-1", PRV_wrong_value_type, 9.0},
    };
    for (const auto& c : cases) {
        // Every case starts from 9.0, so a refused text must leave 9.0 behind, and no value can be
        // left over from the case before.
        VT_set_prop_double(object, "weight", 9.0);
        EXPECT_EQ(PRV_UIF_set_value(object, "weight", c.text), c.status) << c.text;
        double value = 0;
        EXPECT_EQ(PRV_ask_value_double(object, "weight", &value), 0);
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

}  // namespace
