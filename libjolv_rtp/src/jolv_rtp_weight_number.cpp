// The numbers of the weight properties.
#include "jolv_rtp_weight_number.hpp"

#include <jolv/jolv_c_numbers.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace jolv {
namespace rtp {
namespace {

// Up to max digits from *p on, moving *p past them; how many there were.
int skip_digits(const char** p, int max) {
    int n = 0;
    while (n < max + 1 && std::isdigit(static_cast<unsigned char>(**p))) {
        ++*p;
        ++n;
    }
    return n;
}

// The first "." of the text, else its first ",", else null.
char* decimal_point(char* text) {
    char* point = std::strchr(text, '.');
    return point ? point : std::strchr(text, ',');
}

}  // namespace

// Decision D-RTP-046: ^[0-9]{0,2}(\.[0-9]{1,2})?$, so no configured text reaches the printer as conversion text.
bool IsNumberFormat(const char* format) {
    if (!format) return false;
    const char* p = format;
    if (skip_digits(&p, 2) > 2) return false;
    if (*p == '.') {
        ++p;
        int decimals = skip_digits(&p, 2);
        if (decimals < 1 || decimals > 2) return false;
    }
    return *p == '\0';
}

double WeightOfText(const char* text) {
    if (!text || !*text) return 0;
    const char* blank = std::strrchr(text, ' ');
    std::string part = blank ? blank + 1 : text;
    if (part.empty()) return 0;
    if (char* point = decimal_point(&part[0])) *point = '.';
    for (char c : part)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != ',') return 0;
    // Decision D-RTP-500: read as in the C locale, whatever LC_NUMERIC the process runs in.
    return jolv::c_atof(part.c_str());
}

std::string FormatWeight(double value, const char* numberFormat, const char* decimalSymbol) {
    char format[16];
    std::snprintf(format, sizeof format, "%%%sf", IsNumberFormat(numberFormat) ? numberFormat : kDefaultNumberFormat);
    // Decision D-RTP-046: the number is printed into room for its whole text, never cut.
    // Decision D-RTP-500: printed as in the C locale, whatever LC_NUMERIC the process runs in.
    std::string text;
    if (!jolv::c_format_double(format, value, &text)) return std::string();
    std::vector<char> printed(text.begin(), text.end());
    printed.push_back('\0');
    char* point = decimal_point(printed.data());
    // Decision D-RTP-047: an empty decimal symbol keeps the "." (its terminator would cut the number).
    if (point && decimalSymbol && *decimalSymbol) *point = *decimalSymbol;
    const char* blank = std::strrchr(printed.data(), ' ');
    return blank ? blank + 1 : printed.data();
}

}  // namespace rtp
}  // namespace jolv
