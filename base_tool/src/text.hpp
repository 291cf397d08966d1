// Bounded text copies and number reading used wherever the base tool library
// fills a fixed store or reads a number from text.
#pragma once
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <jolv/jolv_text.h>

namespace jolv {
// The decimal integer at the start of the text (leading white space skipped), 0 when
// there is none; a number beyond the int range gives the nearest limit.
inline int leading_decimal(const char* text) {
    if (!text) return 0;
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}
}  // namespace jolv
