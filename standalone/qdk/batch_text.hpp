// Texts of the batch programs' messages: a printf pattern formatted into a string of the length it needs.
#pragma once
#include <cstdio>
#include <string>

namespace jolv::batch {

template <typename... Args>
std::string format(const char* pattern, Args... args) {
    int n = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

}  // namespace jolv::batch
