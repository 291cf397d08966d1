// Copies of texts in the platform allocator, for texts handed to callers.
#pragma once
#include <velmora/hpa.h>

#include <cstring>

namespace jolv {

// A new HPA copy of the text; null for null or when the allocator gives nothing.
inline char* copy_string(const char* text) {
    if (!text) return nullptr;
    size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(HPA_alloc(size));
    if (copy) std::memcpy(copy, text, size);
    return copy;
}

}  // namespace jolv
