// Bounded text copies used wherever the base tool library fills a fixed store.
#pragma once
#include <cstddef>
#include <cstring>

namespace jolv {
// Copies at most size-1 characters and always terminates; returns the copied length.
inline size_t copy_bounded(char* out, size_t size, const char* in) {
    if (!out || size == 0) return 0;
    size_t n = in ? std::strlen(in) : 0;
    if (n > size - 1) n = size - 1;
    if (n) std::memcpy(out, in, n);
    out[n] = '\0';
    return n;
}
}  // namespace jolv
