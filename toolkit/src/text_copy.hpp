// The empty text for a null one, for the texts the toolkit traces and copies (the bounded copy itself is
// jolv::copy_bounded of jolv_text.h).
#pragma once
#include <cstddef>
#include <cstring>

#include <jolv/jolv_text.h>

namespace jolv {

inline const char* or_empty(const char* text) { return text ? text : ""; }

}  // namespace jolv
