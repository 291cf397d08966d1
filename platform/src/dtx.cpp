// DTX: dates as text.
#include "ascii_case.hpp"
#include "dates.hpp"
#include "store.hpp"

#include <velmora/dtx.h>

#include <locale.h>

#include <cctype>
#include <ctime>

namespace vstub {
namespace {

// The C locale as an object of its own, made once: the process's locale is the server's and stays as it is.
locale_t c_locale() {
    static locale_t made = nullptr;
    // If newlocale fails, made stays null and the next call tries again; DTX_date_to_string turns
    // the null into 2002.
    if (!made) made = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return made;
}

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month0 indexes the table and must be 0 to 11, with February as 1. February 2000 gives 29 days,
// February 1900 gives 28, because 1900 divides by 100 but not by 400.
int days_in_month(int year, int month0) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month0 == 1 && leap(year) ? 29 : days[month0];
}

// Reads 1 to max_digits digits (exactly max_digits when exact).
bool read_number(const char*& p, int max_digits, bool exact, int* out) {
    int n = 0, digits = 0;
    // Reading is greedy up to the limit: with max_digits 2, "126" gives 12 and leaves p on the 6.
    // The cast is needed because isdigit is undefined for negative char values.
    while (digits < max_digits && std::isdigit(static_cast<unsigned char>(*p))) {
        n = n * 10 + (*p++ - '0');
        ++digits;
    }
    *out = n;
    return exact ? digits == max_digits : digits > 0;
}

// A field that was not read stays 0, so the has_ flags tell a missing year, month or day from one
// read as 0, which fields_valid refuses.
struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // month from 1 while parsing
    bool has_year = false, has_month = false, has_day = false;
};

// An English month abbreviation ("Jan" to "Dec", any case of ASCII letters), whatever the host's locale
// (decision D-PF-510).
bool read_month_name(const char*& p, int* month) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int m = 0; m < 12; ++m) {
        // The comparison stops at the end of the text, so a short rest such as "Ma" is not read
        // past its terminator. p moves only on a full match.
        int k = 0;
        while (k < 3 && p[k] && ascii_lower(p[k]) == kMonths[m][k]) ++k;
        if (k < 3) continue;
        p += 3;
        *month = m + 1;
        return true;
    }
    return false;
}

// Reads the input for one conversion and moves p past it. A has_ flag is set even if the read
// fails, which has no effect because parse_date then gives up. Letters not listed here make the
// format fail, although strftime_l may accept them in the other direction.
bool read_conversion(char conv, const char*& p, Fields* f) {
    switch (conv) {
        case 'b': f->has_month = true; return read_month_name(p, &f->month);
        case 'd': f->has_day = true; return read_number(p, 2, false, &f->day);
        case 'm': f->has_month = true; return read_number(p, 2, false, &f->month);
        case 'Y': f->has_year = true; return read_number(p, 4, true, &f->year);
        case 'H': return read_number(p, 2, false, &f->hour);
        case 'M': return read_number(p, 2, false, &f->minute);
        case 'S': return read_number(p, 2, false, &f->second);
        // At the end of the text this steps past the terminator, but the mismatch makes parse_date
        // return before p is read again.
        case '%': return *p++ == '%';
        default: return false;
    }
}

bool fields_valid(const Fields& f) {
    if (f.hour > 23 || f.minute > 59 || f.second > 59) return false;
    if (f.has_month && (f.month < 1 || f.month > 12)) return false;
    if (f.has_day && (f.day < 1 || f.day > 31)) return false;
    if (f.has_year && (f.year < 1 || f.year > 9999)) return false;
    // The month's length matters only when both parts were read: day 31 with month 4 fails, day 31
    // alone passes.
    if (f.has_day && f.has_month) {
        int year = f.has_year ? f.year : 2000;  // without a year, 29 February may exist
        if (f.day > days_in_month(year, f.month - 1)) return false;
    }
    return true;
}

}  // namespace

// Walks format and text side by side, with literal characters matching exactly. "05-Mar-2024" with
// "%d-%b-%Y" gives day 5, month 2, year 2024 and a time of 0. *date is written only after the
// whole text has passed.
bool parse_date(const char* text, const char* format, date_s* date) {
    if (!text || !format) return false;
    Fields f;
    const char* p = text;
    for (const char* q = format; *q; ++q) {
        if (*q == '%') {
            // The increment steps onto the conversion letter and also refuses a format that ends
            // in a lone percent sign.
            if (!*++q || !read_conversion(*q, p, &f)) return false;
        } else if (*p++ != *q) {
            return false;
        }
    }
    // Text left over after the end of the format is an error too.
    if (*p || !fields_valid(f)) return false;
    *date = date_s{};
    date->year = static_cast<short>(f.year);
    // Months are parsed from 1 but stored from 0. A missing month becomes January, whereas a
    // missing day or year stays 0, which date_is_valid would refuse.
    date->month = static_cast<unsigned char>(f.has_month ? f.month - 1 : 0);
    date->day = static_cast<unsigned char>(f.day);
    date->hour = static_cast<unsigned char>(f.hour);
    date->minute = static_cast<unsigned char>(f.minute);
    date->second = static_cast<unsigned char>(f.second);
    return true;
}

// Stricter than fields_valid, since year and day must be present. The month is tested first
// because days_in_month uses it as an index.
bool date_is_valid(const date_s& d) {
    if (d.year < 1 || d.year > 9999 || d.month > 11 || d.day < 1) return false;
    if (d.day > days_in_month(d.year, d.month)) return false;
    return d.hour <= 23 && d.minute <= 59 && d.second <= 59;
}

}  // namespace vstub

using namespace vstub;

extern "C" {

// A null text or format is refused by parse_date and so gives DTX_invalid_date, not 33080. The
// month handed out counts from 0, and a failure leaves the outputs untouched.
int DTX_string_to_date(const char* text, const char* format, int* month, int* day, int* year, int* hour, int* minute,
                       int* second) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!month || !day || !year || !hour || !minute || !second) return fail(33080);
    date_s d{};
    if (!parse_date(text, format, &d)) return fail(DTX_invalid_date);
    *month = d.month;
    *day = d.day;
    *year = d.year;
    *hour = d.hour;
    *minute = d.minute;
    *second = d.second;
    return 0;
} VL_CALL_STATUS

int DTX_date_to_string(date_s date, const char* format, char** text) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!format || !text) return fail(33080);
    *text = nullptr;
    if (!date_is_valid(date)) return fail(DTX_invalid_date);
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month;
    tm.tm_mday = date.day;
    tm.tm_hour = date.hour;
    tm.tm_min = date.minute;
    tm.tm_sec = date.second;
    // timegm rewrites its argument, so it works on a copy from which just the two derived fields
    // are taken.
    std::tm normal = tm;
    timegm(&normal);  // fills the week day and the day of the year
    tm.tm_wday = normal.tm_wday;
    tm.tm_yday = normal.tm_yday;
    std::string out(std::string(format).size() * 4 + 64, '\0');
    // Decision D-PF-510: the names and compositions of the C locale, whatever LC_TIME the process runs in.
    locale_t c = c_locale();
    if (!c) return fail(2002);
    size_t n = strftime_l(&out[0], out.size(), format, &tm, c);
    // strftime_l returns 0 both for a result that does not fit and for one that is empty. An empty
    // format is therefore let through as an empty string, and any other 0 is an error.
    if (n == 0 && *format) return fail(DTX_invalid_date);
    out.resize(n);
    *text = hpa_strdup(out);
    return *text ? 0 : fail(2002);
} VL_CALL_STATUS

}  // extern "C"
