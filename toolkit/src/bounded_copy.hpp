// Copies of platform texts into buffers of the caller, never beyond them.
#pragma once
#include <cstddef>
#include <cstring>

namespace jolv {

// Copies at most size - 1 characters of text (null counts as empty) and the terminator.
inline void copy_into(char* out, size_t size, const char* text) {
    if (!out || size == 0) return;
    size_t n = text ? std::strlen(text) : 0;
    if (n > size - 1) n = size - 1;
    if (n) std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace jolv
