// The one bound on the fields of a format an administrator configures (number, text, id and date
// formats): a width or precision above kMaxFormatField is refused before anything is formatted, since
// the C library builds a field of any size it is asked for ("%.949142841f" takes seconds and gigabytes).
// Header only: nothing here is exported.
#pragma once
#include <jolv/jolv_log.h>

#include <cctype>
#include <string>

namespace jolv {

constexpr int kMaxFormatField = 128;

// Reads the digits at *p as a field size and moves past them; false when the size is above
// kMaxFormatField (every digit is still read).
inline bool read_format_field(const char** p) {
    int size = 0;
    for (; std::isdigit(static_cast<unsigned char>(**p)); ++*p)
        if (size <= kMaxFormatField) size = size * 10 + (**p - '0');
    return size <= kMaxFormatField;
}

// Whether no conversion of the format ("%" and its flags, width, "." and precision; "%%" aside)
// asks for a width or precision above kMaxFormatField. A null format holds none. The printf flags
// and those of date formats ("_", "^") are passed over; what letter follows is the caller's rule.
inline bool format_fields_fit(const char* format) {
    if (!format) return true;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0' || *p == '\'' || *p == '_' || *p == '^')
            ++p;
        bool fits = read_format_field(&p);
        if (*p == '.') {
            ++p;
            fits = read_format_field(&p) && fits;
        }
        if (!fits) return false;
        if (!*p) break;
    }
    return true;
}

// The configured format when its fields fit, else the fallback, with a warning that names the setting and
// the refused format. For the formats that are handed to the formatter as they were configured.
inline std::string fitting_format(const std::string& configured, const std::string& fallback, const char* setting) {
    if (format_fields_fit(configured.c_str())) return configured;
    JOLV_WARNING("Format <%s> of %s refused: it asks for a width or precision above %d; <%s> is used\n",
                 configured.c_str(), setting ? setting : "", kMaxFormatField, fallback.c_str());
    return fallback;
}

}  // namespace jolv
