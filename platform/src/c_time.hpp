// Dates written as the C locale writes them, whatever locale the process runs in (decision D-PF-510):
// strftime follows LC_TIME, which the server's process sets from its environment, and the platform's
// date texts follow no process locale. `c_strftime` takes strftime's formats and answers what strftime
// answers in the C locale: the names (%a %A %b %B %h %p %P) from the C locale's English tables, the
// compositions (%c %x %X %r) expanded as the C locale composes them, every other conversion (the same
// text in every locale) by strftime one conversion at a time. Flags, widths and the E and O modifiers are
// read as the GNU C library reads them; a conversion it does not know is copied as it copies one.
#pragma once
#include <cstddef>
#include <cstring>
#include <ctime>
#include <string>

namespace vstub {

namespace c_time_detail {

inline const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
inline const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
constexpr int kLongestWidth = 4096;  // a longer field is read as this one (no result of the suite nears it)

// One conversion of a format: "%", flags, a width, an E or O modifier and its letter.
struct Conversion {
    char pad = 0;  // the last of "_", "-", "0"
    bool upper = false, swapCase = false;
    int width = 0;
    char modifier = 0;
    char letter = 0;
    const char* start = nullptr;  // the "%"
    const char* end = nullptr;    // after the letter (at the text's end when it ends in the conversion)
};

inline bool digit(char c) { return c >= '0' && c <= '9'; }
inline char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline bool one_of(char c, const char* letters) { return c != '\0' && std::strchr(letters, c) != nullptr; }

inline Conversion read_conversion(const char* percent) {
    Conversion c;
    c.start = percent;
    const char* p = percent + 1;
    for (;; ++p) {
        if (*p == '_' || *p == '-' || *p == '0') c.pad = *p;
        else if (*p == '^') c.upper = true;
        else if (*p == '#') c.swapCase = true;
        else break;
    }
    for (; digit(*p); ++p) c.width = c.width >= kLongestWidth ? kLongestWidth : c.width * 10 + (*p - '0');
    if (*p == 'E' || *p == 'O') c.modifier = *p++;
    c.letter = *p;
    c.end = *p ? p + 1 : p;
    return c;
}

// Whether the C library converts it; one it does not is copied as written.
inline bool known(const Conversion& c) {
    if (!one_of(c.letter, "aAbBcCdDeFgGhHIjklmMnpPrRsStTuUVwWxXyYzZ%")) return false;
    if (c.modifier == 'E') return one_of(c.letter, "%CPRTXYZcnprstuxyz");
    if (c.modifier == 'O') return one_of(c.letter, "%BCGHIMPRSTUVWZbdeghjklmnprstuwyz");
    return true;
}

// The C locale's composition of %c %x %X %r, or null for another letter.
inline const char* composition(char letter) {
    switch (letter) {
        case 'c': return "%a %b %e %H:%M:%S %Y";
        case 'x': return "%m/%d/%y";
        case 'X': return "%H:%M:%S";
        case 'r': return "%I:%M:%S %p";
        default: return nullptr;
    }
}

inline std::string name(const char* const* names, int count, int index, size_t length) {
    if (index < 0 || index >= count) return "?";  // as the C library shows a field out of range
    return std::string(names[index]).substr(0, length);
}

// The C locale's text of a name conversion (%a %A %b %B %h %p %P) before case and width.
inline std::string name_text(char letter, const std::tm& tm) {
    switch (letter) {
        case 'a': return name(kDayNames, 7, tm.tm_wday, 3);
        case 'A': return name(kDayNames, 7, tm.tm_wday, std::string::npos);
        case 'b':
        case 'h': return name(kMonthNames, 12, tm.tm_mon, 3);
        case 'B': return name(kMonthNames, 12, tm.tm_mon, std::string::npos);
        default: return tm.tm_hour > 11 ? "PM" : "AM";
    }
}

inline void change_case(std::string& text, char (*to)(char)) {
    for (char& ch : text) ch = to(ch);
}

// Case flags as the C library applies them to a text it gives: "#" lowers %p %P %Z and raises the names,
// "^" raises, %P is lower case whatever is asked.
inline void apply_case(const Conversion& c, std::string& text) {
    const bool lower = c.letter == 'P' || (c.swapCase && one_of(c.letter, "pZ"));
    const bool upper = c.upper || (c.swapCase && one_of(c.letter, "aAbBh"));
    if (lower) change_case(text, ascii_lower);
    else if (upper) change_case(text, ascii_upper);
}

inline void pad_to_width(const Conversion& c, std::string& text) {
    if (static_cast<size_t>(c.width) > text.size())
        text.insert(0, static_cast<size_t>(c.width) - text.size(), c.pad == '0' ? '0' : ' ');
}

// A conversion whose text is the same in every locale, by strftime: the modifier (which asks for the
// locale's era or digits) and the case flags (which follow the locale's case) are left to this side.
// False when its text reaches max characters (a width may count twice: "%310z" writes 620).
inline bool by_strftime(const Conversion& c, const std::tm& tm, size_t max, std::string* text) {
    std::string piece = "x%";  // a text strftime cannot find empty: 0 means it did not fit
    if (c.pad) piece += c.pad;
    if (c.width > 0) piece += std::to_string(c.width);
    piece += c.letter;
    for (size_t room = static_cast<size_t>(c.width) + 128;; room *= 2) {
        if (room > max) room = max;
        text->assign(room + 1, '\0');
        const size_t length = std::strftime(&(*text)[0], text->size(), piece.c_str(), &tm);
        if (length > 0) {
            text->erase(length).erase(0, 1);
            return true;
        }
        if (room == max) return false;
    }
}

inline bool append_formatted(std::string& out, const char* format, const std::tm& tm, size_t max);

// The text of one conversion as the C locale gives it.
inline bool conversion_text(const Conversion& c, const std::tm& tm, size_t max, std::string* text) {
    if (!known(c)) {
        text->assign(c.start, c.end);
        // The C library takes a month name's "#" before it refuses the modifier ("%#Eb" is "%#EB").
        if (c.upper || (c.swapCase && one_of(c.letter, "bBh"))) change_case(*text, ascii_upper);
    } else if (const char* composed = composition(c.letter)) {
        if (!append_formatted(*text, composed, tm, max)) return false;
        apply_case(c, *text);
    } else if (one_of(c.letter, "aAbBhpP")) {
        *text = name_text(c.letter, tm);
        apply_case(c, *text);
    } else {
        if (!by_strftime(c, tm, max, text)) return false;  // padded by strftime
        apply_case(c, *text);
        return true;
    }
    pad_to_width(c, *text);
    return true;
}

// Appends the format's text; false once it reaches max characters.
inline bool append_formatted(std::string& out, const char* format, const std::tm& tm, size_t max) {
    for (const char* p = format; *p;) {
        if (*p != '%') {
            out += *p++;
        } else {
            const Conversion c = read_conversion(p);
            if (static_cast<size_t>(c.width) >= max) return false;
            std::string text;
            if (!conversion_text(c, tm, max, &text)) return false;
            out += text;
            p = c.end;
        }
        if (out.size() >= max) return false;
    }
    return true;
}

}  // namespace c_time_detail

// strftime in the C locale: the text of the format for the time fields into out (max characters with
// its end), its length; 0 when it does not fit (out then holds ""), or for a null argument.
inline size_t c_strftime(char* out, size_t max, const char* format, const std::tm* tm) {
    if (!out || max == 0) return 0;
    out[0] = '\0';
    std::string text;
    if (!format || !tm || !c_time_detail::append_formatted(text, format, *tm, max)) return 0;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return text.size();
}

}  // namespace vstub
