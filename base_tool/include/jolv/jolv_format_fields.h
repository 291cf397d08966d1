// The one bound on the fields of a format an administrator configures (number, text, id and date
// formats): a width or precision above kMaxFormatField is refused before anything is formatted, since
// the C library builds a field of any size it is asked for ("%.949142841f" takes seconds and gigabytes).
// Header only: nothing here is exported.
#pragma once
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>

#include <cctype>
#include <string>

namespace jolv {

// Decision D-ROB-001: the one bound on every configured format: no width or precision above 128.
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

// The precision of the format's first conversion (the digits after its "."; "%%" passed over, a size
// above kMaxFormatField counts as kMaxFormatField + 1), or -1 when that conversion has none.
inline int first_precision(const char* format) {
    for (const char* p = format; p && *p; ++p) {
        if (*p != '%') continue;
        if (*++p == '%') continue;
        while (*p && !is_ascii_letter(*p) && *p != '.') ++p;
        if (*p != '.') return -1;
        int size = 0;
        for (++p; std::isdigit(static_cast<unsigned char>(*p)); ++p)
            if (size <= kMaxFormatField) size = size * 10 + (*p - '0');
        return size;
    }
    return -1;
}

// The text for the format's first conversion, a "%s": a precision counts bytes, as printf counts them, but
// never ends inside a UTF-8 character, so the text is cut to it by cut_text and printf has nothing left
// to cut.
// Decision D-UE-024: a precision counts bytes but never ends inside a character.
inline std::string text_for_precision(const char* format, const std::string& text) {
    const int precision = first_precision(format);
    return precision < 0 ? text : cut_text(text, static_cast<size_t>(precision));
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
