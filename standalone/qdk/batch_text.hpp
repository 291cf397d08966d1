// Texts of the batch programs' messages: a printf pattern formatted into a string of the length it needs.
#pragma once
#include <jolv/jolv_whole_file.hpp>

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

// The error line of a file that could not be written whole, as the suite's log has it
// (jolv::log_file_not_written), for a program's own log file as well.
inline std::string file_not_written_text(const std::string& path, int reason) {
    return format(JOLV_FILE_NOT_WRITTEN_LINE, path.c_str(), jolv::file_error_text(reason));
}

}  // namespace jolv::batch
