/*
 * Checks the system log, the text catalogue, the argument list and the conversion of dates to and
 * from text. The tests are independent of each other and share only the fixture, which resets the
 * store first and afterwards expects no live HPA block. Months count from 0 throughout the date
 * tests, so July is 6. Texts that are no valid date are refused with status 33092.
 */
#include <velmora/dgn.h>
#include <velmora/dtx.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/qdk.h>
#include <velmora/testing.h>
#include <velmora/vl.h>

#include <gtest/gtest.h>

#include <string>

#include "c_time_cases.hpp"
#include "test_env.hpp"

namespace {

class TextAndDates : public ::testing::Test {
protected:
    void SetUp() override { VT_reset(); }
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), 0); }
};

// Only the format is expanded. The "%s" inside the first argument is plain text and reaches the
// file unchanged.
TEST_F(TextAndDates, SyslogAppendsTextAsGiven) {
    jolvtest::TempDir dir;
    VT_set_syslog_path(dir.file("sys.log").c_str());
    const char* path = nullptr;
    ASSERT_EQ(DGN_ask_system_log(&path), 0);
    EXPECT_EQ(std::string(path), dir.file("sys.log"));
    EXPECT_EQ(VL_write_syslog("%s", "a %s b\n"), 0);
    EXPECT_EQ(VL_write_syslog("n=%d\n", 5), 0);
    EXPECT_EQ(jolvtest::read_file(path), "a %s b\nn=5\n");
}

// VL_free_strings is given no count, and a null entry does not mark the end: a[2] behind it must
// be freed as well. A null block is accepted and ignored.
TEST_F(TextAndDates, FreeStringsReleasesEveryEntryOfTheBlock) {
    char** a = static_cast<char**>(HPA_alloc(3 * sizeof(char*)));
    a[0] = static_cast<char*>(HPA_alloc(4));
    a[1] = nullptr;
    a[2] = static_cast<char*>(HPA_alloc(4));  // behind a null entry: freed too
    VL_free_strings(a);
    VL_free_strings(nullptr);
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(TextAndDates, TextCatalogue) {
    EXPECT_STREQ(VL_text("DefaultDateFormat"), "%d.%m.%Y %H:%M");
    // A key without an entry comes back as its own text, so callers get something to show instead
    // of null.
    EXPECT_STREQ(VL_text("NoSuchKey"), "NoSuchKey");
    VT_set_text("DefaultDateFormat", "%Y");
    EXPECT_STREQ(VL_text("DefaultDateFormat"), "%Y");
}

TEST_F(TextAndDates, NextArgumentStep) {
    char t0[] = "-a=1";
    char t1[] = "-b";
    VL_argument_t entries[3] = {};
    entries[0].type = KDB_string; entries[0].array_size = 1; entries[0].val_union.str_value = t0;
    entries[1].type = KDB_string; entries[1].array_size = 1; entries[1].val_union.str_value = t1;
    // The list starts at position 0 with two entries. Each call returns one text and moves on by
    // one; at the end the result is null and the position stays at 2.
    VL_argument_list_s list{0, 2, entries};
    EXPECT_STREQ(VL_ask_next_argument(&list), "-a=1");
    EXPECT_STREQ(VL_ask_next_argument(&list), "-b");
    EXPECT_EQ(VL_ask_next_argument(&list), nullptr);
    EXPECT_EQ(list.position, 2);
}

TEST_F(TextAndDates, DateToString) {
    date_s d{2016, 6, 3, 9, 5, 7};
    char* text = nullptr;
    // The month 6 is written as "07", and one-digit values are filled up with a zero.
    ASSERT_EQ(DTX_date_to_string(d, "%d.%m.%Y %H:%M:%S", &text), 0);
    EXPECT_STREQ(text, "03.07.2016 09:05:07");
    HPA_free(text);
    // The null date has no text. The output is set to null, so there is nothing to free after the
    // failure.
    EXPECT_EQ(DTX_date_to_string(KDB_null_date(), "%d.%m.%Y", &text), 33092);
    EXPECT_EQ(text, nullptr);
}

// The text must fit the format to its last character and name a real day: 29 February passes for
// 2016 and fails for 2015. Day and month may have one digit, but %Y does not accept "16". English
// month names are read in upper or lower case, and fields missing from the format come back as 0.
TEST_F(TextAndDates, StringToDate) {
    struct Case { const char* text; const char* format; int status; int month, day, year, hour, minute; };
    const Case cases[] = {
        {"03.07.2016", "%d.%m.%Y", 0, 6, 3, 2016, 0, 0},
        {"3.7.2016 09:05", "%d.%m.%Y %H:%M", 0, 6, 3, 2016, 9, 5},
        {"29.02.2016", "%d.%m.%Y", 0, 1, 29, 2016, 0, 0},
        {"31.02.2016", "%d.%m.%Y", 33092, 0, 0, 0, 0, 0},
        {"29.02.2015", "%d.%m.%Y", 33092, 0, 0, 0, 0, 0},
        {"03.07.2016x", "%d.%m.%Y", 33092, 0, 0, 0, 0, 0},
        {"03/07/2016", "%d.%m.%Y", 33092, 0, 0, 0, 0, 0},
        {"03.07.16", "%d.%m.%Y", 33092, 0, 0, 0, 0, 0},
        {"24:00", "%H:%M", 33092, 0, 0, 0, 0, 0},
        {"15-Mar-2024 10:00:00", "%d-%b-%Y %H:%M:%S", 0, 2, 15, 2024, 10, 0},
        {"1-dec-2024 23:59:00", "%d-%b-%Y %H:%M:%S", 0, 11, 1, 2024, 23, 59},
        {"15-MAY-2024 10:00:00", "%d-%b-%Y %H:%M:%S", 0, 4, 15, 2024, 10, 0},
        {"30-Feb-2024 10:00:00", "%d-%b-%Y %H:%M:%S", 33092, 0, 0, 0, 0, 0},
        {"15-Mär-2024 10:00:00", "%d-%b-%Y %H:%M:%S", 33092, 0, 0, 0, 0, 0},
        {"15-Ma", "%d-%b", 33092, 0, 0, 0, 0, 0},
        {"15-03-2024 10:00:00", "%d-%b-%Y %H:%M:%S", 33092, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int mo = -1, d = -1, y = -1, h = -1, mi = -1, s = -1;
        EXPECT_EQ(DTX_string_to_date(c.text, c.format, &mo, &d, &y, &h, &mi, &s), c.status) << c.text;
        // Output values are compared only for accepted texts; for refused ones the status is all
        // that is checked.
        if (c.status) continue;
        EXPECT_EQ(mo, c.month) << c.text;
        EXPECT_EQ(d, c.day) << c.text;
        EXPECT_EQ(y, c.year) << c.text;
        EXPECT_EQ(h, c.hour) << c.text;
        EXPECT_EQ(mi, c.minute) << c.text;
        EXPECT_EQ(s, 0);
    }
}

// The dates must look the same under each locale tried, so the expected text comes from the C
// locale. Hours 14 and 0 are those a twelve-hour clock writes as 2 and 12.
TEST_F(TextAndDates, DateTextsAsTheCLocaleWritesAndReadsThem) {
    jolvtest::in_named_locales([](const char* where) {
        for (int hour : {14, 0})
            for (const char* format : jolvtest::kCTimeFormats) {
                const std::tm tm = jolvtest::c_time_date(hour);
                // tm_year counts from 1900 while date_s holds the full year, hence the addition.
                // The month counts from 0 in both and is copied as it is.
                const date_s d{static_cast<short>(tm.tm_year + 1900), static_cast<unsigned char>(tm.tm_mon),
                               static_cast<unsigned char>(tm.tm_mday), static_cast<unsigned char>(tm.tm_hour),
                               static_cast<unsigned char>(tm.tm_min), static_cast<unsigned char>(tm.tm_sec)};
                char* text = nullptr;
                ASSERT_EQ(DTX_date_to_string(d, format, &text), 0) << format << ", " << where;
                EXPECT_EQ(std::string(text), jolvtest::c_locale_text(format, tm))
                    << format << " at " << hour << " h, " << where;
                HPA_free(text);
            }
        int mo = -1, d = -1, y = -1, h = -1, mi = -1, s = -1;
        EXPECT_EQ(DTX_string_to_date("05-Mar-2024 14:07:09", "%d-%b-%Y %H:%M:%S", &mo, &d, &y, &h, &mi, &s), 0)
            << where;
        EXPECT_EQ(mo, 2) << where;
        // The bytes spell "Mär" in UTF-8. It must be refused in every locale tried, even one where
        // it is the month's own short name.
        EXPECT_EQ(DTX_string_to_date("05-M\xc3\xa4r-2024 14:07:09", "%d-%b-%Y %H:%M:%S", &mo, &d, &y, &h, &mi, &s),
                  33092)
            << where;
    });
}

TEST_F(TextAndDates, PlatformDateTextAndComparison) {
    date_s a{}, b{};
    ASSERT_EQ(QDK_string_to_date("2016-07-03 09:05:07", &a), 0);
    EXPECT_EQ(a.year, 2016);
    EXPECT_EQ(a.month, 6);
    EXPECT_EQ(a.second, 7);
    EXPECT_EQ(QDK_string_to_date("03.07.2016", &b), 33092);
    // One second later than a, the smallest step the type holds, so the comparison has to look at
    // every field down to the seconds.
    ASSERT_EQ(QDK_string_to_date("2016-07-03 09:05:08", &b), 0);
    int answer = 5;
    EXPECT_EQ(KDB_compare_dates(b, a, &answer), 0);
    // The answer is 1 if the first date is later, -1 if it is earlier and 0 if both are equal.
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(KDB_compare_dates(a, b, &answer), 0);
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(KDB_compare_dates(a, a, &answer), 0);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(KDB_null_date().day, 0);
}

}  // namespace
