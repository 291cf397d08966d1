// Bounded copies into buffers of callers.
#pragma once
#include <cstddef>
#include <cstring>

#include <jolv/jolv_text.h>

namespace jolv {

// At most max characters of text into out, always terminated (out holds max + 1).
inline void copy_cut(char* out, const char* text, size_t max) { copy_bounded(out, max + 1, text); }

inline const char* or_empty(const char* text) { return text ? text : ""; }

}  // namespace jolv
