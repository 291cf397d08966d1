// Date formats and what the C locale writes for them, for the tests of dates written as in the C locale:
// the names, the compositions, flags and widths, literal "%%" and conversions the C library does not know.
// Each check runs as the thread stands and with the thread in de_DE.UTF-8 and in tr_TR.UTF-8 (the
// process's locale is left alone), where strftime writes "Mär", "Di" and "05.03.2024".
#pragma once
#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <functional>
#include <locale.h>
#include <string>

namespace jolvtest {

inline const char* const kCTimeFormats[] = {
    "%a %A %b %B %h", "%d-%b-%Y %H:%M:%S", "%c", "%x", "%X", "%r", "%p %P", "%D %R %T", "[%e] [%-e] [%_3d]",
    "100%% %%b", "%^a %^B %#b %#p %^P", "[%10A] [%-6b] [%010p] [%_5a]", "[%12x] [%010x] [%30c]",
    "%Ec %Ex %EX %EY %Od %Ob %OB %Op", "%Ea %Oa %q %5i %^i %#Eb %#Oa", "%j %U %W %V %G %u %w %y %C", "ends in %",
};

// 5 March 2024 (a Tuesday), once in the afternoon and once just after midnight (12 AM).
inline std::tm c_time_date(int hour) {
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = hour;
    tm.tm_min = 7;
    tm.tm_sec = 9;
    std::time_t t = timegm(&tm);
    gmtime_r(&t, &tm);
    return tm;
}

// What strftime writes in the C locale.
inline std::string c_locale_text(const char* format, const std::tm& tm) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    char out[512];
    const size_t n = strftime_l(out, sizeof out, format, &tm, c_locale);
    return std::string(out, n);
}

// The check as the thread stands, then with the thread in each locale whose names differ from the C
// locale's (one that is not installed fails: scripts/deps generates both).
inline void in_named_locales(const std::function<void(const char* where)>& check) {
    check("as the process runs");
    for (const char* name : {"de_DE.UTF-8", "tr_TR.UTF-8"}) {
        locale_t other = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
        if (other == static_cast<locale_t>(0)) {
            ADD_FAILURE() << name << " is not installed (scripts/deps generates it)";
            continue;
        }
        const locale_t before = uselocale(other);
        check(name);
        uselocale(before);
        freelocale(other);
    }
}

}  // namespace jolvtest
