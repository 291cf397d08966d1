// Floating-point numbers read and written as the C locale writes them, whatever locale the process runs
// in: a "." is the decimal point and no digit is grouped. The C library's strtod, atof, "%lf" and "%f"
// follow LC_NUMERIC, which the server process sets (to a decimal comma under de_DE); the suite never
// changes the process's locale, so every floating-point number it reads or writes goes through these
// (std::from_chars and std::to_chars, which follow no locale). Header only: nothing here is exported.
#pragma once
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace jolv {

namespace c_numbers_detail {

inline bool c_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
inline bool decimal_digit(char c) { return c >= '0' && c <= '9'; }
inline bool hex_digit(char c) { return decimal_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Where the first non-zero digit of the mantissa [p, end) stands in powers of the base (1 for "5", 3 for
// "123.4", -2 for "0.005") plus the exponent after `exponent_letter`: above 0 means a number too large
// for a double, else too small. Read only for a number from_chars found out of range.
inline long magnitude(const char* p, const char* end, bool hex, char exponent_letter) {
    auto digit = hex ? hex_digit : decimal_digit;
    long lead = 0;
    bool nonzero = false;
    for (; p < end && digit(*p); ++p)
        if (nonzero || *p != '0') {
            nonzero = true;
            ++lead;
        }
    if (p < end && *p == '.')
        for (++p; p < end && digit(*p); ++p) {
            if (nonzero) continue;
            if (*p != '0') nonzero = true;
            else --lead;
        }
    long exponent = 0;
    if (p < end && (*p == exponent_letter || *p == exponent_letter - ('a' - 'A'))) {
        ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        for (; p < end && decimal_digit(*p); ++p)
            if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
        if (negative) exponent = -exponent;
    }
    return (hex ? 4 * lead : lead) + exponent;
}

// The end of a hexadecimal number's digits, point and binary exponent (one that has no digit is none).
// from_chars is handed no more: the C library's (GCC 12) takes "p+-5" for an exponent.
inline const char* hex_pattern_end(const char* p) {
    while (hex_digit(*p)) ++p;
    if (*p == '.')
        for (++p; hex_digit(*p);) ++p;
    if (*p != 'p' && *p != 'P') return p;
    const char* exponent = p + 1;
    if (*exponent == '+' || *exponent == '-') ++exponent;
    if (!decimal_digit(*exponent)) return p;
    while (decimal_digit(*exponent)) ++exponent;
    return exponent;
}

}  // namespace c_numbers_detail

// The number at the start of the text as strtod reads it in the C locale: white space skipped, an
// optional sign, then decimal digits with an optional "." and exponent, "0x" and hexadecimal digits,
// "inf", "infinity" or "nan" in any case. *end (when end is not null) is set after the last character
// read, or to the text itself when none forms a number (the result is then 0). A number beyond the range
// of a double gives HUGE_VAL with its sign (too large) or 0 (too small), and errno ERANGE; one below the
// normal range that a subnormal double holds is given without ERANGE (strtod sets it when the subnormal is
// inexact). A null text reads as no number.
inline double c_strtod(const char* text, const char** end = nullptr) {
    using namespace c_numbers_detail;
    if (end) *end = text;
    if (!text) return 0;
    const char* p = text;
    while (c_space(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p == '-' || *p == '+') return 0;  // from_chars would take a second sign
    const char* last = p + std::strlen(p);
    const bool hex =
        p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && (hex_digit(p[2]) || (p[2] == '.' && hex_digit(p[3])));
    const char* digits = hex ? p + 2 : p;
    if (hex) last = hex_pattern_end(digits);
    double value = 0;
    const std::from_chars_result r =
        std::from_chars(digits, last, value, hex ? std::chars_format::hex : std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0;
    if (r.ec == std::errc::result_out_of_range) {
        errno = ERANGE;
        value = magnitude(digits, r.ptr, hex, hex ? 'p' : 'e') > 0 ? HUGE_VAL : 0.0;
    }
    if (end) *end = r.ptr;
    return negative ? -value : value;
}

// The number at the start of the text as atof reads it in the C locale (0 when there is none).
inline double c_atof(const char* text) { return c_strtod(text); }

namespace c_numbers_detail {

// One floating conversion of a printf format: its flags, width, precision (-1: none) and letter.
struct FloatingConversion {
    bool left = false, plus = false, space = false, alternate = false, zeros = false;
    size_t width = 0;
    int precision = -1;
    char letter = 'f';
};

// Reads the conversion after a "%" at *p (flags, width, "." and precision, an "l", one of f F e E g G) and
// moves past it; false for any other conversion. Sizes above `limit` are refused.
inline bool read_conversion(const char** p, size_t limit, FloatingConversion* c) {
    for (;; ++*p) {
        if (**p == '-') c->left = true;
        else if (**p == '+') c->plus = true;
        else if (**p == ' ') c->space = true;
        else if (**p == '#') c->alternate = true;
        else if (**p == '0') c->zeros = true;
        else if (**p != '\'') break;  // the C locale groups no digits
    }
    auto size = [p, limit](size_t* out) {
        for (; decimal_digit(**p); ++*p)
            if ((*out = *out * 10 + static_cast<size_t>(**p - '0')) > limit) return false;
        return true;
    };
    if (!size(&c->width)) return false;
    if (**p == '.') {
        ++*p;
        size_t precision = 0;
        if (!size(&precision)) return false;
        c->precision = static_cast<int>(precision);
    }
    if (**p == 'l') ++*p;
    if (!**p || !std::strchr("fFeEgG", **p)) return false;
    c->letter = *(*p)++;
    return true;
}

// to_chars of a finite, non-negative value in the form and precision given.
inline std::string chars_of(double value, std::chars_format form, int precision) {
    std::vector<char> buffer(static_cast<size_t>(precision) + 400);
    const std::to_chars_result r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, form, precision);
    return std::string(buffer.data(), r.ptr);
}

// The digits of "%g": the fixed or the exponent form, by the exponent the value has when rounded to the
// precision's significant digits, its trailing zeros (and then its point) cut unless alternate.
inline std::string general_digits(double value, int precision, bool alternate) {
    const int significant = precision == 0 ? 1 : precision;
    std::string text = chars_of(value, std::chars_format::scientific, significant - 1);
    const size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    if (exponent >= -4 && exponent < significant)
        text = chars_of(value, std::chars_format::fixed, significant - 1 - exponent);
    if (alternate) {
        if (text.find('.') == std::string::npos) text.insert(std::min(text.find('e'), text.size()), ".");
        return text;
    }
    const size_t mark = text.find('e');
    std::string mantissa = text.substr(0, mark), rest = mark == std::string::npos ? "" : text.substr(mark);
    if (mantissa.find('.') != std::string::npos) {
        mantissa.erase(mantissa.find_last_not_of('0') + 1);
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    return mantissa + rest;
}

// The digits of the conversion for a non-negative value, without sign and padding.
inline std::string conversion_digits(double value, const FloatingConversion& c) {
    const char kind = static_cast<char>(c.letter | 0x20);  // the lower-case letter
    if (std::isinf(value) || std::isnan(value)) return std::isnan(value) ? "nan" : "inf";
    const int precision = c.precision < 0 ? 6 : c.precision;
    if (kind == 'g') return general_digits(value, precision, c.alternate);
    std::string text =
        chars_of(value, kind == 'f' ? std::chars_format::fixed : std::chars_format::scientific, precision);
    if (c.alternate && precision == 0) text.insert(kind == 'f' ? text.size() : text.find('e'), ".");
    return text;
}

// The conversion's whole field for the value: sign, digits, padding to the width.
inline std::string converted(double value, const FloatingConversion& c) {
    std::string digits = conversion_digits(std::fabs(value), c);
    if (c.letter >= 'A' && c.letter <= 'Z')
        for (char& ch : digits) ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - ('a' - 'A')) : ch;
    const std::string sign = std::signbit(value) ? "-" : c.plus ? "+" : c.space ? " " : "";
    const size_t length = sign.size() + digits.size();
    if (length >= c.width) return sign + digits;
    const std::string padding(c.width - length, ' ');
    if (c.left) return sign + digits + padding;
    if (c.zeros && std::isfinite(value)) return sign + std::string(c.width - length, '0') + digits;
    return padding + sign + digits;
}

}  // namespace c_numbers_detail

// The text printf would write in the C locale for a format that holds exactly one floating conversion
// ("%" with the flags - + blank # 0 ', a width, "." and a precision, an optional "l", one of f F e E g G)
// and the value, "%%" written as "%" and every other character as it stands. False (and *out unchanged)
// for a null format, one with no such conversion, with another conversion, or with a width or precision
// above `limit`.
inline bool c_format_double(const char* format, double value, std::string* out, size_t limit = 4096) {
    if (!format) return false;
    std::string text;
    bool converted = false;
    for (const char* p = format; *p;) {
        if (*p != '%') {
            text += *p++;
            continue;
        }
        if (*++p == '%') {
            text += *p++;
            continue;
        }
        c_numbers_detail::FloatingConversion c;
        if (converted || !c_numbers_detail::read_conversion(&p, limit, &c)) return false;
        text += c_numbers_detail::converted(value, c);
        converted = true;
    }
    if (!converted) return false;
    *out = text;
    return true;
}

// The value with `precision` digits after a "." (printf's "%.*f" in the C locale); "%f" for 6.
inline std::string c_fixed(double value, int precision = 6) {
    c_numbers_detail::FloatingConversion c;
    c.precision = precision < 0 ? 6 : precision;
    return c_numbers_detail::converted(value, c);
}

}  // namespace jolv
