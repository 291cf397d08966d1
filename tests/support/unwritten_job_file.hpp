// What the log or the output of a job-file run says of a file it could not write whole.
#pragma once
#include <cstring>
#include <regex>
#include <string>

namespace jolvtest {

// Whether a line of the text names the file of a run folder (the time, 14 digits, then the user) below the
// destination as not written, with the system's reason:
//   "ERROR: The file <destination>/<time><user>/<file> could not be written: <reason>"
inline bool names_unwritten_job_file(const std::string& text, const std::string& destination, const std::string& user,
                                     const std::string& file, int reason) {
    const std::string head = "ERROR: The file " + destination + "/";
    const std::regex tail("[0-9]{14}" + user + "/" + file + " could not be written: " + std::strerror(reason));
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
        const size_t from = at + head.size(), end = text.find('\n', from);
        if (end != std::string::npos && std::regex_match(text.substr(from, end - from), tail)) return true;
    }
    return false;
}

}  // namespace jolvtest
