// A text the platform allocator handed out, taken over by a test.
#pragma once
#include <velmora/hpa.h>

#include <string>

namespace jolvtest {

// The text as a string (empty for none); the block is freed.
inline std::string take_text(char* text) {
    std::string s = text ? text : "";
    HPA_free(text);
    return s;
}

}  // namespace jolvtest
