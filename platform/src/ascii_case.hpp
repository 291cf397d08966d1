// The platform's case of letters: ASCII's, whatever the locale (LC_CTYPE) of the server process, as the
// platform compares names and keywords.
#pragma once

// Decision D-PF-524: the stand-in compares and converts case as ASCII does, in any locale.
namespace vstub {
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The order of strcasecmp in the C locale: below 0, 0 or above 0 as the texts compare with their letters
// in lower case.
inline int ascii_compare(const char* a, const char* b) {
    while (*a && ascii_lower(*a) == ascii_lower(*b)) ++a, ++b;
    return static_cast<unsigned char>(ascii_lower(*a)) - static_cast<unsigned char>(ascii_lower(*b));
}
inline bool ascii_iequals(const char* a, const char* b) { return ascii_compare(a, b) == 0; }
}  // namespace vstub
