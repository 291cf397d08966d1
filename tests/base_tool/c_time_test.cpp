// Dates written as in the C locale, whatever the thread's locale.
#include <jolv/jolv_c_time.h>
#include <jolv/jolv_datum.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "c_time_cases.hpp"
#include "time_zone.hpp"

namespace {

// Checks that the returned length equals strlen of the buffer, so the count leaves out the
// terminator, and hands the text back for comparison.
std::string c_strftime_text(const char* format, const std::tm& tm) {
    char out[512];
    const size_t n = jolv::c_strftime(out, sizeof out, format, &tm);
    EXPECT_EQ(std::strlen(out), n) << format;
    return out;
}

TEST(CTime, EveryFormatAsTheCLocaleWritesIt) {
    jolvtest::in_named_locales([](const char* where) {
        for (int hour : {14, 0})
            for (const char* format : jolvtest::kCTimeFormats) {
                // Hours 14 and 0 bring out both halves of the 12-hour clock: 14 is 02 PM and 0 is
                // 12 AM, not 00.
                const std::tm tm = jolvtest::c_time_date(hour);
                EXPECT_EQ(c_strftime_text(format, tm), jolvtest::c_locale_text(format, tm))
                    << format << " at " << hour << " h, " << where;
            }
    });
}

TEST(CTime, TheDispatcherRequestTimeAndTheCLocaleComposition) {
    jolvtest::in_named_locales([](const char* where) {
        const std::tm tm = jolvtest::c_time_date(14);
        EXPECT_EQ(c_strftime_text("%d-%b-%Y %H:%M:%S", tm), "05-Mar-2024 14:07:09") << where;
        // The flags change letter case after the name is chosen: "%^a" turns Tue into TUE, and
        // "%#p" turns PM into pm.
        EXPECT_EQ(c_strftime_text("%c|%x|%r|%^a|%#p", tm), "Tue Mar  5 14:07:09 2024|03/05/24|02:07:09 PM|TUE|pm")
            << where;
    });
}

// As strftime: the text and its end must fit in the room given, else 0 and "" (a width of %z counts twice).
TEST(CTime, TextThatDoesNotFitGivesZeroAndTheEmptyText) {
    const std::tm tm = jolvtest::c_time_date(14);
    struct Case { const char* format; size_t room; size_t length; };
    // The room includes the terminator: "Mar 2024" has 8 characters, so 9 bytes hold it and 8 give
    // 0.
    const Case cases[] = {
        {"%b %Y", 9, 8}, {"%b %Y", 8, 0}, {"%c", 25, 24}, {"%c", 24, 0}, {"%20a", 21, 20}, {"%20a", 20, 0},
        {"%30z", 61, 60}, {"%30z", 60, 0}, {"", 1, 0}, {"%4096Y", 100, 0},
    };
    for (const Case& c : cases) {
        char out[64];
        // Filled with x so that the empty text below can come only from a terminator the call
        // wrote itself.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(jolv::c_strftime(out, c.room, c.format, &tm), c.length) << c.format << " in " << c.room;
        if (c.length == 0) {
            EXPECT_STREQ(out, "") << c.format << " in " << c.room;
        }
    }
    char out[8] = "x";
    // A null format, a null date and a room of 0 each give length 0 instead of a crash.
    EXPECT_EQ(jolv::c_strftime(out, sizeof out, nullptr, &tm), 0u);
    EXPECT_EQ(jolv::c_strftime(out, sizeof out, "%b", nullptr), 0u);
    EXPECT_EQ(jolv::c_strftime(out, 0, "%b", &tm), 0u);
}

TEST(CTime, DatumNamesTheMonthAndDayAsTheCLocale) {
    // Set before the assignment and kept to the end of the test, because both the assignment and
    // Format convert to local time.
    jolvtest::TimeZone zone("CET-1");
    CJOLV_Datum d(1, 1, 2000);
    d = 1700004600;  // 15.11.2023 00:30 in the zone, a Wednesday
    jolvtest::in_named_locales([&d](const char* where) {
        char out[260];
        d.Format("%a %d-%b-%Y %I:%M %p|%x", out);
        EXPECT_STREQ(out, "Wed 15-Nov-2023 12:30 AM|11/15/23") << where;
    });
}

}  // namespace
