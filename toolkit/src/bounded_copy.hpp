// Copies of platform texts into buffers of the caller, never beyond them.
#pragma once
#include <cstddef>
#include <cstring>

#include <jolv/jolv_text.h>

namespace jolv {

// Copies at most size - 1 characters of text (null counts as empty) and the terminator.
inline void copy_into(char* out, size_t size, const char* text) { copy_bounded(out, size, text); }

}  // namespace jolv
