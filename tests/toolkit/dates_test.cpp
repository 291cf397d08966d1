// Each test runs in a process of its own: the date formats are read once per process,
// so every test sets KDB_DATE_FORMAT (or leaves it unset) before its first call.
#include <jolv/jolv_dates.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

#include "log_capture.hpp"

namespace {

// Has to match the library's built-in format, since the tests compare texts against it literally.
constexpr const char* kStandard = "%d.%m.%Y %H:%M";

std::string local_now(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // The formatted text and its terminator have to fit into these 128 bytes.
    char buffer[128];
    std::strftime(buffer, sizeof buffer, format, &tm);
    return buffer;
}

// Takes an HPA text and frees it.
std::string take(char* text) {
    // A missing text becomes a readable marker, so the comparison fails with a message instead of
    // reading through a null pointer.
    std::string copy = text ? text : "<null>";
    HPA_free(text);
    return copy;
}

// Runs the query until the clock's minute did not change around it.
std::string stable(const std::function<std::string()>& query, const char* format) {
    // If the minute turns from 09:05 to 09:06 during the query, the two clock readings differ and
    // the query is repeated, at most four times in all. The result is "now" on a match, otherwise
    // both texts for the failure message.
    for (int attempt = 0;; ++attempt) {
        std::string before = local_now(format);
        std::string got = query();
        if (before == local_now(format) || attempt == 3) return got == before ? "now" : got + " vs " + before;
    }
}

// The month counts from 0, so 6 is July, while the day counts from 1. Day 0 makes the null date,
// whatever the year and month are.
date_s make_date(int year, int month0, int day, int hour = 0, int minute = 0) {
    date_s d{};
    d.year = static_cast<short>(year);
    d.month = static_cast<unsigned char>(month0);
    d.day = static_cast<unsigned char>(day);
    d.hour = static_cast<unsigned char>(hour);
    d.minute = static_cast<unsigned char>(minute);
    return d;
}

class Dates : public ::testing::Test {
protected:
    // The variable has to be gone before the first date call, because the formats are kept for the
    // rest of the process.
    Dates() : capture(1, 7, 7) { unsetenv("KDB_DATE_FORMAT"); }
    // Fails a test that leaves one of the returned texts unfreed.
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), 0); }
    // Boils the log down to a short text: one "returned;" for each traced failing call and a
    // single "E-line;" if the conversion reported its input. An empty result means that neither
    // was logged.
    std::string errors() const {
        std::string log = capture.log(), found;
        for (size_t at = 0; (at = log.find("returned", at)) != std::string::npos; ++at) found += "returned;";
        if (log.find("JOLV_UTIL_DateStringToROMBDate-E-") != std::string::npos) found += "E-line;";
        return found;
    }
    jolvtest::LogCapture capture;
};

TEST_F(Dates, WithoutTheEnvironmentBothFormatsAreTheStandardOne) {
    char* env = nullptr;
    char* standard = nullptr;
    JOLV_UTIL_DateAskDateFormat(&env, &standard);
    EXPECT_STREQ(env, kStandard);
    EXPECT_STREQ(standard, kStandard);
    EXPECT_EQ(stable([] { char* t = nullptr; EXPECT_EQ(JOLV_DateAskCurrentDateAsString(&t), 0); return take(t); }, kStandard),
              "now");
    EXPECT_EQ(stable([] { char* t = nullptr; EXPECT_EQ(JOLV_DateAskCurrentDateAsROMBString(&t), 0); return take(t); },
                     kStandard),
              "now");
    char* text = nullptr;
    // Month 6 is written as 07, and the single digits of 9:05 are padded to 09:05.
    EXPECT_EQ(JOLV_DateDateToString(make_date(2016, 6, 3, 9, 5), &text, nullptr, nullptr), 0);
    EXPECT_EQ(take(text), "03.07.2016 09:05");
}

TEST_F(Dates, TheEnvironmentFormatIsReadOnceAndUsedFirst) {
    setenv("KDB_DATE_FORMAT", "%Y-%m-%d", 1);
    char* env = nullptr;
    char* standard = nullptr;
    JOLV_UTIL_DateAskDateFormat(&env, &standard);
    EXPECT_STREQ(env, "%Y-%m-%d");
    EXPECT_STREQ(standard, kStandard);
    EXPECT_EQ(stable([] { char* t = nullptr; JOLV_DateAskCurrentDateAsString(&t); return take(t); }, "%Y-%m-%d"), "now");
    // The ROMB variant keeps to the standard format even when the environment names another one.
    EXPECT_EQ(stable([] { char* t = nullptr; JOLV_DateAskCurrentDateAsROMBString(&t); return take(t); }, kStandard), "now");

    setenv("KDB_DATE_FORMAT", "%d/%m/%Y", 1);  // read once: a later change has no effect
    char* text = nullptr;
    EXPECT_EQ(JOLV_DateDateToString(make_date(2016, 6, 3), &text, nullptr, nullptr), 0);
    EXPECT_EQ(take(text), "2016-07-03");
    EXPECT_EQ(JOLV_DateDateToString(make_date(2016, 6, 3), &text, "%Y", nullptr), 0) << "a given format wins";
    EXPECT_EQ(take(text), "2016");

    // A text in the standard format only: the environment attempt fails silently.
    date_s date{};
    EXPECT_EQ(JOLV_UTIL_DateStringToROMBDate("24.12.2020 18:30", &date, nullptr), 0);
    EXPECT_EQ(date.year, 2020);
    EXPECT_EQ(date.month, 11);
    EXPECT_EQ(date.day, 24);
    EXPECT_EQ(date.hour, 18);
    EXPECT_EQ(date.minute, 30);
    // The text is read in the environment format and written back in the standard one. It carries
    // no time, so the result shows 00:00.
    EXPECT_EQ(JOLV_DateStringROMBDateString("2020-12-24", &text), 0);
    EXPECT_EQ(take(text), "24.12.2020 00:00");
    EXPECT_EQ(JOLV_DateStringROMBDateString("24.12.2020 18:30", &text), 0);
    EXPECT_EQ(take(text), "24.12.2020 18:30");
    // The environment attempts that failed above must leave no trace in the log.
    EXPECT_EQ(errors(), "");
}

// Day 0 alone makes the date null, although 2016 and July are set. The format is then ignored and
// the given null text is returned, or an empty text if there is none.
TEST_F(Dates, DateToTextOfTheNullDateAndOfImpossibleDates) {
    struct Case {
        const char* null_text;
        const char* expected;
    } cases[] = {{nullptr, ""}, {"-", "-"}, {"", ""}};
    for (const Case& c : cases) {
        char* text = nullptr;
        EXPECT_EQ(JOLV_DateDateToString(make_date(2016, 6, 0), &text, "%Y", c.null_text), 0);
        EXPECT_EQ(take(text), c.expected);
    }
    // A non-null start value shows that the failing call itself sets the pointer to null.
    char* text = reinterpret_cast<char*>(1);
    EXPECT_EQ(JOLV_DateDateToString(make_date(2021, 1, 30), &text, nullptr, nullptr), 33092) << "30 February";
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(errors(), "returned;");
}

TEST_F(Dates, TextToRecord) {
    // The 1999 values have to be overwritten by the call, so leftovers cannot pass for a result.
    date_s date = make_date(1999, 1, 1);
    EXPECT_EQ(JOLV_UTIL_DateStringToROMBDate("2016/07/03", &date, "%Y/%m/%d"), 0) << "a given format only";
    EXPECT_EQ(date.year, 2016);
    EXPECT_EQ(date.month, 6);
    EXPECT_EQ(date.day, 3);
    EXPECT_EQ(errors(), "");

    // Empty and null input both mean the current date and succeed, so a caller who wants "no date"
    // must test for it beforehand.
    for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
        date = date_s{};
        EXPECT_EQ(JOLV_UTIL_DateStringToROMBDate(empty, &date, nullptr), 0);
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        EXPECT_EQ(date.year, tm.tm_year + 1900) << "today, not the null date";
        EXPECT_EQ(date.month, tm.tm_mon);
        EXPECT_NE(date.day, 0);
    }

    date = make_date(1999, 1, 1);
    // Unreadable text resets the record to the null date; the 1999 values do not survive.
    EXPECT_EQ(JOLV_UTIL_DateStringToROMBDate("garbage", &date, nullptr), 33092);
    EXPECT_EQ(date.day, 0) << "the null date stays";
    EXPECT_EQ(date.year, 0);
    const std::string log = capture.log();
    EXPECT_NE(log.find("JOLV_UTIL_DateStringToROMBDate-E-inputDateString=garbage\n"), std::string::npos) << log;
    EXPECT_EQ(errors(), "returned;E-line;") << "only the standard-format attempt is reported";
}

// Each failing call must set the text to null, so a caller can free or test it without looking at
// the status first.
TEST_F(Dates, FailuresHandNoTextOut) {
    char* text = reinterpret_cast<char*>(1);
    VT_fail_call("DTX_date_to_string", 1, 77);
    EXPECT_EQ(JOLV_DateAskCurrentDateAsString(&text), 77);
    EXPECT_EQ(text, nullptr);
    // The first attempt fails by itself because "x" is no date. The status of the second attempt,
    // 78, is the one returned.
    VT_fail_call("DTX_string_to_date", 2, 78);  // the standard-format attempt
    EXPECT_EQ(JOLV_DateStringROMBDateString("x", &text), 78);
    EXPECT_EQ(text, nullptr);
    VT_fail_call("HPA_alloc", 1, 2002);
    // Even the null text is handed out as a copy, so running out of memory is possible here too.
    EXPECT_EQ(JOLV_DateDateToString(date_s{}, &text, nullptr, "-"), 2002) << "a copy that cannot be made";
    EXPECT_EQ(text, nullptr);
}

TEST_F(Dates, CurrentDateTimeText) {
    EXPECT_EQ(stable([] { char* t = nullptr; EXPECT_EQ(JOLV_DateAskCurrentDateTimeAsString(&t), 0); return take(t); },
                     "%d.%m.%Y %H:%M"),
              "now");
    // Year 1 is out of the range tested below, so the check passes only if the call fills the
    // record.
    date_s date = make_date(1, 1, 1);
    EXPECT_EQ(JOLV_DateAskCurrentDate(&date), 0);
    EXPECT_GE(date.year, 2000);
    EXPECT_LE(date.month, 11);
}

TEST(DateToTime, LocalTimeWithSummerTime) {
    // A POSIX zone rule: one hour ahead of UTC, two from the last Sunday in March to the last
    // Sunday in October. It makes the expected numbers independent of the machine, and tzset has
    // to follow for it to take effect.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    struct Case {
        const char* input;
        long long expected;
    } cases[] = {
        {"15.01.2020 12:00", 1579086000},  // 11:00 UTC
        {"01.07.2020 12:00", 1593597600},  // 10:00 UTC: summer time, not an hour off
    };
    // The two inputs lie 168 days apart, but the expected times differ by 14511600 seconds, one
    // hour less than 168 times 86400, because summer time starts in between.
    for (const Case& c : cases) {
        long long time = 0;
        EXPECT_EQ(ConvertStringToTimeUsingFormat(c.input, kStandard, &time), 0) << c.input;
        EXPECT_EQ(time, c.expected) << c.input;
    }
    // Text that is no date, a day that does not exist and a null pointer give the same status.
    // Unlike the conversion to a record, this one leaves the output as it was.
    for (const char* bad : {"garbage", "31.02.2020 12:00", static_cast<const char*>(nullptr)}) {
        long long time = 42;
        EXPECT_EQ(ConvertStringToTimeUsingFormat(bad, kStandard, &time), 33092);
        EXPECT_EQ(time, 42) << "left untouched";
    }
}

}  // namespace
