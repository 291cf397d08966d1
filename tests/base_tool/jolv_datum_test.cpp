/*
 * Pins down how CJOLV_Datum keeps a calendar date and a time value side by side. The constructor
 * with three numbers, setzeDatum and the step operators work on day, month and year, while
 * assigning a number of seconds sets the time value and derives the date from it in local time.
 * Format writes from the time value, so its text can differ from the date the getters give until
 * set brings the date back in line. The tests of local time share a fixture that fixes the zone,
 * as their expected texts depend on it.
 */
#include <jolv/jolv_datum.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Built from the getters and not from Format, so it shows the stored date even when that is
// invalid or differs from the time value.
std::string dmy(const CJOLV_Datum& d) {
    return std::to_string(d.Tag()) + "." + std::to_string(d.Monat()) + "." + std::to_string(d.Jahr());
}

TEST(DatumTest, TwoDigitYearsAndLeapYears) {
    struct Case { int year; int stored; bool leap; };
    // Years 0 to 99 have 1900 added, so 16 becomes 1916, while 100 is kept as it is. Leap years
    // follow the Gregorian rule on the stored year: 0 becomes 1900, which divides by 100 but not
    // by 400 and so is no leap year, while 2000 is one.
    const Case cases[] = {
        {99, 1999, false}, {0, 1900, false}, {16, 1916, true}, {100, 100, false},
        {2099, 2099, false}, {1900, 1900, false}, {2000, 2000, true}, {2015, 2015, false}, {2016, 2016, true},
    };
    for (const auto& c : cases) {
        CJOLV_Datum d(5, 3, c.year);
        EXPECT_EQ(d.Jahr(), c.stored) << c.year;
        EXPECT_EQ(d.Monat(), 3);
        EXPECT_EQ(d.Tag(), 5);
        EXPECT_EQ(d.Schaltjahr(), c.leap) << c.year;
    }
}

TEST(DatumTest, SetDateStoresInvalidDatesUnchanged) {
    CJOLV_Datum d(1, 1, 2000);
    d.setzeDatum(31, 2, 2015);
    EXPECT_EQ(dmy(d), "31.2.2015");
}

TEST(DatumTest, StepToTheNextValidDate) {
    struct Case { int d, m, y; const char* want; };
    // A step gives the first valid date that comes after the stored one, compared by year, then
    // month, then day. So 99.5.2020 goes to 1.6.2020, and 5.0.2020 to 1.1.2020 because month 0
    // lies before January. The rows with huge numbers need an answer without adding 1 to the
    // largest int, which would overflow.
    const Case cases[] = {
        {27, 2, 2016, "28.2.2016"},
        {28, 2, 2016, "29.2.2016"},
        {29, 2, 2016, "1.3.2016"},
        {28, 2, 2015, "1.3.2015"},    // 29 to 31 February are passed over
        {28, 2, 1900, "1.3.1900"},
        {28, 2, 2000, "29.2.2000"},
        {30, 4, 2020, "1.5.2020"},
        {31, 12, 2010, "1.1.2011"},
        {31, 12, 1752, "1.1.1753"},   // the first valid date
        {5, 7, 1600, "1.1.1753"},
        {1, 1, 1753, "2.1.1753"},
        {30, 12, 2399, "31.12.2399"},
        {31, 2, 2015, "1.3.2015"},    // an invalid stored date steps on to the next valid one
        {0, 5, 2020, "1.5.2020"},
        {99, 5, 2020, "1.6.2020"},
        {5, 0, 2020, "1.1.2020"},
        {5, 13, 2020, "1.1.2021"},
        {-2000000000, -2000000000, 2020, "1.1.2020"},
        {2147483647, 2147483647, 2020, "1.1.2021"},
    };
    for (const auto& c : cases) {
        std::string start = std::to_string(c.d) + "." + std::to_string(c.m) + "." + std::to_string(c.y);
        CJOLV_Datum prefix(c.d, c.m, c.y);
        EXPECT_EQ(dmy(++prefix), c.want) << start;
        EXPECT_EQ(dmy(prefix), c.want) << start;
        // A fresh object, since the prefix step above has already moved the other one.
        CJOLV_Datum postfix(c.d, c.m, c.y);
        EXPECT_EQ(dmy(postfix++), start) << "the postfix form gives the date before the step";
        EXPECT_EQ(dmy(postfix), c.want) << start;
    }
}

TEST(DatumTest, NoStepPastTheEndOfTheRange) {
    struct Case { int d, m, y; };
    // The last valid date is 31.12.2399. From 5.13.2399 the next candidate would be 1.1.2400,
    // outside the range, so both steps must leave even an invalid date exactly as stored.
    const Case cases[] = {{31, 12, 2399}, {1, 1, 2400}, {5, 13, 2399}, {32, 12, 2399}, {1, 1, 2147483647}};
    for (const auto& c : cases) {
        CJOLV_Datum d(c.d, c.m, c.y);
        ++d;
        d++;
        EXPECT_EQ(d.Tag(), c.d);
        EXPECT_EQ(d.Monat(), c.m);
        EXPECT_EQ(d.Jahr(), c.y);
    }
}

TEST(DatumTest, PrefixStepReturnsTheObject) {
    CJOLV_Datum d(31, 12, 2015);
    // Compares addresses: the prefix form must return the object itself, not a copy.
    EXPECT_EQ(&++d, &d);
}

class DatumLocalTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "CET-1", 1);  // one hour east of UTC, without summer time
        // Makes the new TZ take effect at once, as localtime_r is not required to read the
        // variable again.
        tzset();
    }
    // Half an hour before midnight UTC is already the next day one hour to the east, so a
    // conversion that forgot the zone would show up as the 14th.
    static constexpr std::int64_t kLateEvening = 1700004600;  // 14.11.2023 23:30 UTC
    static std::string formatted(const CJOLV_Datum& d, const char* format) {
        char out[260];
        d.Format(format, out);
        return out;
    }
};

TEST_F(DatumLocalTimeTest, AssignedTimeGivesTheLocalDate) {
    CJOLV_Datum d(1, 1, 2000);
    CJOLV_Datum& same = (d = kLateEvening);
    EXPECT_EQ(&same, &d);
    EXPECT_EQ(dmy(d), "15.11.2023");
    EXPECT_EQ(formatted(d, "%d.%m.%Y %H:%M"), "15.11.2023 00:30");
}

// The step and setzeDatum change the date fields alone, so Format still writes the assigned day. A
// later set discards 1.2.2003.
TEST_F(DatumLocalTimeTest, SteppingAndSettingTheDateLeaveTheTimeValue) {
    CJOLV_Datum d(1, 1, 2000);
    d = kLateEvening;
    ++d;
    d.setzeDatum(1, 2, 2003);
    EXPECT_EQ(formatted(d, "%d.%m.%Y"), "15.11.2023");
    d.set();
    EXPECT_EQ(dmy(d), "15.11.2023") << "set takes the date from the time value again";
}

TEST_F(DatumLocalTimeTest, DateBuiltFromFieldsStartsAtTheEpoch) {
    CJOLV_Datum d(24, 12, 2020);
    // Building from fields leaves the time value at 0, which is 01:00 on 1 January 1970 in this
    // zone.
    EXPECT_EQ(formatted(d, "%Y-%m-%d %H:%M"), "1970-01-01 01:00");
}

TEST_F(DatumLocalTimeTest, CopyTakesAllFields) {
    CJOLV_Datum from(3, 4, 2005);
    from = kLateEvening;
    // Makes the date and the time value disagree on purpose: a copy that took one and derived the
    // other from it would fail one of the two checks.
    from.setzeDatum(3, 4, 2005);
    CJOLV_Datum to(1, 1, 2000);
    to = from;
    EXPECT_EQ(dmy(to), "3.4.2005");
    EXPECT_EQ(formatted(to, "%d.%m.%Y"), "15.11.2023");
}

TEST_F(DatumLocalTimeTest, FormatThatDoesNotFitGivesTheEmptyText) {
    CJOLV_Datum d(1, 1, 2000);
    // The 300 characters exceed the 260 bytes of the buffer in formatted, and the expected answer
    // is an empty text, not a cut one.
    std::string format(300, 'x');
    EXPECT_EQ(formatted(d, format.c_str()), "");
}

TEST(DatumNowTest, NowIsTheCurrentTimeInSeconds) {
    // Clock readings on both sides bracket the tick, so the test holds even when the second
    // changes between the calls.
    std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
    std::int64_t tick = CJOLV_Datum::GetTickCount();
    CJOLV_Datum now;
    std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_GE(tick, before);
    EXPECT_LE(tick, after);
    std::time_t t = static_cast<std::time_t>(after);
    std::tm local{};
    localtime_r(&t, &local);
    EXPECT_EQ(now.Jahr(), local.tm_year + 1900);
}

}  // namespace
