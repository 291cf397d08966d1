// Dates as in the C locale against the C library in the C locale: the input is a strftime format;
// c_strftime, with the target's thread in de_DE.UTF-8 where it is installed (other names, other
// compositions), writes what strftime_l writes in the C locale, for an afternoon and for 12 AM, or both
// find that the text does not fit.
#include <jolv/jolv_c_time.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <string>

namespace {

std::tm date_at(int hour) {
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

void same_text(const std::string& format, const std::tm& tm, locale_t c_locale) {
    char expected[512], written[512];
    const size_t n = strftime_l(expected, sizeof expected, format.c_str(), &tm, c_locale);
    const size_t m = jolv::c_strftime(written, sizeof written, format.c_str(), &tm);
    if (n != m || (n > 0 && std::strcmp(expected, written) != 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string format(reinterpret_cast<const char*>(data), size);
    if (format.find('\0') != std::string::npos) return 0;  // C texts
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    static const locale_t names = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    if (c_locale == static_cast<locale_t>(0)) std::abort();
    const locale_t before = uselocale(names ? names : c_locale);
    same_text(format, date_at(14), c_locale);
    same_text(format, date_at(0), c_locale);
    uselocale(before);
    return 0;
}
