// Small steps on texts shared by every suite library: bounded copies and cuts into buffers of callers,
// the case of letters and the case-blind comparisons (header only: nothing here is exported).
#pragma once
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace jolv {
// How many bytes of a text of `length` bytes a cut at `limit` bytes keeps: all of them when they fit,
// else `limit`, or fewer when byte `limit` continues a UTF-8 character begun before it: the cut then
// ends before that character, so it never splits one. Bytes that form no UTF-8 character (a stray
// continuation byte, Latin-1 text) are cut as they stand. Every cut of a text to a length in bytes
// (names, descriptions, ids, file names, values) ends here.
// Decision D-ROB-002: a cut never ends inside a UTF-8 character.
inline size_t cut_length(const char* text, size_t length, size_t limit) {
    if (!text || length <= limit) return text ? length : 0;
    auto continuation = [text](size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    if (!continuation(limit)) return limit;
    size_t start = limit;  // the first of the continuation bytes before the cut, at most three
    while (start > 0 && limit - start < 3 && continuation(start - 1)) --start;
    if (start == 0) return limit;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    const size_t bytes = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    return bytes && start - 1 + bytes > limit ? start - 1 : limit;
}

// The text cut to at most `limit` bytes by cut_length.
inline std::string cut_text(const std::string& text, size_t limit) {
    return text.substr(0, cut_length(text.data(), text.size(), limit));
}

// The C text cut in place to at most `limit` bytes by cut_length (null stays null).
inline void cut_in_place(char* text, size_t limit) {
    if (text) text[cut_length(text, std::strlen(text), limit)] = '\0';
}

// Copies at most size-1 bytes (null counts as empty), cut by cut_length, and always terminates;
// returns the copied length. Nothing is written when out is null or size is 0.
// Decision D-BT-050: the one bounded copy into a caller's buffer (size counts the terminator), cut by cut_length.
inline size_t copy_bounded(char* out, size_t size, const char* in, size_t length) {
    if (!out || size == 0) return 0;
    size_t n = in ? length : 0;
    if (n > size - 1) n = cut_length(in, n, size - 1);
    if (n) std::memcpy(out, in, n);
    out[n] = '\0';
    return n;
}
inline size_t copy_bounded(char* out, size_t size, const char* in) {
    return copy_bounded(out, size, in, in ? std::strlen(in) : 0);
}
// The same for a text whose length is known (it holds no NUL).
inline size_t copy_bounded(char* out, size_t size, const std::string& in) {
    return copy_bounded(out, size, in.data(), in.size());
}

// The text of the format and its arguments in at most `limit` bytes. A longer text is cut by cut_length,
// and one that ended with a line end keeps it (the cut makes room for it), so that a cut line is still a
// line of its own. The text is formatted a second time only when it is longer than the limit; a format
// the C library refuses gives the empty text.
// Decision D-BT-005: cut at the last whole character, the line end kept.
inline std::string format_cut(size_t limit, const char* format, va_list args) {
    if (!format) return std::string();
    std::vector<char> buffer(limit + 1);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    if (n < 0 || static_cast<size_t>(n) <= limit) {
        va_end(again);
        return n < 0 ? std::string() : std::string(buffer.data(), static_cast<size_t>(n));
    }
    std::vector<char> whole(static_cast<size_t>(n) + 1);
    std::vsnprintf(whole.data(), whole.size(), format, again);
    va_end(again);
    const bool line_end = limit > 0 && whole[static_cast<size_t>(n) - 1] == '\n';
    std::string out(whole.data(), cut_length(whole.data(), static_cast<size_t>(n), line_end ? limit - 1 : limit));
    if (line_end) out += '\n';
    return out;
}

// The decimal integer at the start of the text (leading white space skipped), 0 when
// there is none; a number beyond the int range gives the nearest limit.
inline int leading_decimal(const char* text) {
    if (!text) return 0;
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// The case of letters is ASCII's: "A" to "Z" and "a" to "z" are each other's case and every other byte
// is its own, whatever the locale (LC_CTYPE) of the process: in tr_TR too "I" is the upper case of "i".
// Every case-blind comparison and every case conversion of the suite is one of the family below; the C
// library's strcasecmp, strncasecmp, tolower and toupper follow the locale and are used nowhere.
// Decision D-BT-520: case is ASCII's in every locale.
constexpr bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_ascii_letter(char c) { return is_ascii_upper(c) || is_ascii_lower(c); }
constexpr char ascii_lower(char c) { return is_ascii_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return is_ascii_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// Every letter of the text in lower (upper) case, in place; a null text is left alone.
inline void lower_in_place(char* text) {
    for (char* p = text; p && *p; ++p) *p = ascii_lower(*p);
}
inline void upper_in_place(char* text) {
    for (char* p = text; p && *p; ++p) *p = ascii_upper(*p);
}
// Only the upper-case letters are written: a name is short and mostly lower case already.
inline void lower_in_place(std::string& text) {
    for (char& c : text)
        if (is_ascii_upper(c)) c = ascii_lower(c);
}

// The text with every letter in lower case: the key of a table that finds a name in any case. One pass
// and one allocation at most (none for a short text).
inline std::string folded(const char* text, size_t length) {
    std::string out(text ? text : "", text ? length : 0);
    lower_in_place(out);
    return out;
}
inline std::string folded(const std::string& text) { return folded(text.data(), text.size()); }
inline std::string folded(const char* text) { return folded(text, text ? std::strlen(text) : 0); }

// Whether the two texts are the same but for the case of their letters; a null text is the same as
// none (not even another null), so a missing argument or value never matches a keyword. Every case-blind
// comparison of two whole texts is this one.
// Decision D-BT-051: the one case-blind comparison, null-safe: a null text matches nothing.
inline bool iequals(const char* a, const char* b) {
    if (!a || !b) return false;
    while (*a && ascii_lower(*a) == ascii_lower(*b)) ++a, ++b;
    return ascii_lower(*a) == ascii_lower(*b);
}
inline bool iequals(const std::string& a, const char* b) { return iequals(a.c_str(), b); }

// Whether the text begins with the prefix but for the case of their letters (a null text or prefix begins
// nothing): each comparison of a text's first letters with a keyword, over the keyword's length.
inline bool istarts_with(const char* text, const char* prefix) {
    if (!text || !prefix) return false;
    while (*prefix && ascii_lower(*text) == ascii_lower(*prefix)) ++text, ++prefix;
    return *prefix == '\0';
}
inline bool istarts_with(const std::string& text, const char* prefix) { return istarts_with(text.c_str(), prefix); }

// Replaces every carriage return and line feed by a blank, in place, so the text stays one line of a
// file, one header or one program argument (a NUL ends a C text and cannot be inside it).
inline void blank_line_breaks(char* text) {
    for (char* p = text; p && *p; ++p)
        if (*p == '\r' || *p == '\n') *p = ' ';
}

}  // namespace jolv
