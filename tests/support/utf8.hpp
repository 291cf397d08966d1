// A strict UTF-8 check for the tests of texts cut to a length in bytes (no overlong forms, no
// surrogates, nothing above U+10FFFF).
#pragma once
#include <cstddef>
#include <string>

namespace jolvtest {

// The length of the UTF-8 character that starts with the byte (0 for a byte no character starts with).
inline size_t utf8_sequence_length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
}

inline bool valid_utf8(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const size_t n = utf8_sequence_length(lead);
        if (n == 0 || at + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return false;
        const unsigned char second = n > 1 ? static_cast<unsigned char>(text[at + 1]) : 0;
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second >= 0x90))
            return false;
        at += n;
    }
    return true;
}

}  // namespace jolvtest
