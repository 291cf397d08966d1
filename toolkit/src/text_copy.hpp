// Bounded copies into buffers of callers.
#pragma once
#include <cstddef>
#include <cstring>

namespace jolv {

// At most max characters of text into out, always terminated (out holds max + 1).
inline void copy_cut(char* out, const char* text, size_t max) {
    size_t n = text ? std::strlen(text) : 0;
    if (n > max) n = max;
    if (n) std::memcpy(out, text, n);
    out[n] = '\0';
}

inline const char* or_empty(const char* text) { return text ? text : ""; }

}  // namespace jolv
