// Bounded text copies into buffers of callers, shared by every suite library
// (header only: nothing here is exported).
#pragma once
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace jolv {
// Copies at most size-1 characters (null counts as empty) and always terminates;
// returns the copied length. Nothing is written when out is null or size is 0.
inline size_t copy_bounded(char* out, size_t size, const char* in) {
    if (!out || size == 0) return 0;
    size_t n = in ? std::strlen(in) : 0;
    if (n > size - 1) n = size - 1;
    if (n) std::memcpy(out, in, n);
    out[n] = '\0';
    return n;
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

// Replaces every carriage return and line feed by a blank, in place, so the text stays one line of a
// file, one header or one program argument (a NUL ends a C text and cannot be inside it).
inline void blank_line_breaks(char* text) {
    for (char* p = text; p && *p; ++p)
        if (*p == '\r' || *p == '\n') *p = ' ';
}

}  // namespace jolv
