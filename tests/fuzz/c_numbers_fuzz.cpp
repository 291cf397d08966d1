// The numbers as in the C locale against the C library in the C locale (the target's thread is in the C
// locale while it runs, so the reference holds in a process that runs under another locale too): line 1 is
// a format, line 2 a number text. c_strtod reads what strtod reads (value, end, and ERANGE but for a
// subnormal result, which strtod marks only when it is inexact); a format c_format_double takes writes what
// snprintf writes for the number strtod read. glibc's "%#g" keeps too few digits where rounding carries
// into a new digit ("%#.3g" of 999.7 gives "1.e+03", printf's rule "1.00e+03"), so those are left out.
#include <jolv/jolv_c_numbers.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

namespace {

void same_reading(const std::string& text) {
    char* c_end = nullptr;
    errno = 0;
    const double c_value = std::strtod(text.c_str(), &c_end);
    const bool c_range = errno == ERANGE;
    const char* end = nullptr;
    errno = 0;
    const double value = jolv::c_strtod(text.c_str(), &end);
    const bool range = errno == ERANGE;
    const bool subnormal = value != 0 && std::fabs(value) < DBL_MIN;
    if (end != c_end || (!subnormal && range != c_range) || std::signbit(value) != std::signbit(c_value)) std::abort();
    if (!(value == c_value || (std::isnan(value) && std::isnan(c_value)))) std::abort();
}

void same_writing(const std::string& format, double value) {
    std::string text = "<unchanged>";
    if (!jolv::c_format_double(format.c_str(), value, &text, 200)) {
        if (text != "<unchanged>") std::abort();
        return;
    }
    const size_t conversion = format.find_first_of("fFeEgG", format.find('%'));
    if (format.find('#') != std::string::npos && conversion != std::string::npos &&
        (format[conversion] == 'g' || format[conversion] == 'G'))
        return;
    const int length = std::snprintf(nullptr, 0, format.c_str(), value);
    if (length < 0) std::abort();
    std::vector<char> printed(static_cast<size_t>(length) + 1);
    std::snprintf(printed.data(), printed.size(), format.c_str(), value);
    if (text != printed.data()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    if (all.find('\0') != std::string::npos) return 0;  // C texts
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const locale_t before = uselocale(c_locale);
    if (before == static_cast<locale_t>(0)) std::abort();
    const size_t cut = all.find('\n');
    const std::string format = cut == std::string::npos ? all : all.substr(0, cut);
    const std::string number = cut == std::string::npos ? std::string() : all.substr(cut + 1);
    same_reading(number);
    same_reading(format);
    same_writing(format, std::strtod(number.c_str(), nullptr));
    uselocale(before);
    return 0;
}
