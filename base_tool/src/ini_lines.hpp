// The line rules every ini text of the suite follows (files and the preference profile).
#pragma once
#include <jolv/jolv_text.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace jolv {
constexpr size_t kIniChunkSize = 1023;  // a line is read in chunks of at most this many characters
constexpr size_t kIniKeyLength = 100;   // keys are compared on this many characters
constexpr size_t kMaxCfgPath = 259;

// Cuts line ends, then trailing blanks and carriage returns.
std::string trim_ini_chunk(const char* chunk);
// Lines shorter than three characters and comment lines are not kept.
bool is_kept_ini_line(const std::string& line);
// The UTF-8 byte-order mark an editor may write at the start of a file: no part of its first line.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// 3 when the text begins with the byte-order mark, else 0.
size_t byte_order_mark_length(const char* text);
// First value of the key in the section, by the section and key rules of ini files.
bool find_ini_value(const std::vector<std::string>& lines, const char* section, const std::string& key,
                    std::string* value);
// Out starts as the default when it is shorter than len, else empty.
inline void start_with_default(char* out, unsigned len, const char* defaultValue) {
    const size_t length = defaultValue ? std::strlen(defaultValue) : 0;
    copy_bounded(out, len, defaultValue, length < len ? length : 0);
}
// The key, cut to its compared length, is looked up in the lines; a found value replaces
// out, cut to len - 1 characters. Returns the length of out.
int answer_from_lines(const std::vector<std::string>& lines, const char* section, const char* key, char* out,
                      unsigned len);

// The kept lines of an ini text as one lookup table, built line by line in text order: for each section
// name (without regard to case) the first section of that name, and in it, for each key, its first value.
// Looking a key up answers what find_ini_value answers on the same lines.
class IniIndex {
public:
    void add(const std::string& line);
    // Whether a line equals "[" + section + "]" without regard to case.
    bool has_section(const char* section) const;
    // The sections made from here on, for drop_sections_since: a text whose lines could not all be added
    // is taken out again whole (dropping allocates nothing).
    size_t mark() const { return made_.size(); }
    void drop_sections_since(size_t mark) noexcept;
    // answer_from_lines on the indexed lines.
    int answer(const char* section, const char* key, char* out, unsigned len) const;
    size_t line_count() const { return lines_; }

private:
    using Values = std::unordered_map<std::string, std::string>;  // lower-case key -> first value
    std::unordered_map<std::string, Values> sections_;             // lower-case section name -> its keys
    Values* open_ = nullptr;  // the section the lines now added belong to, null when they are never searched
    std::vector<std::string> made_;  // the names of the sections, in the order made
    // The section found last, by the text it was asked for: the keys of one section are asked for in a
    // row, and its name is then neither folded nor looked up again. A section's keys stay where they are
    // when lines are added.
    const Values* section_values(const char* section) const;
    mutable std::string last_section_;
    mutable const Values* last_values_ = nullptr;
    size_t lines_ = 0;
};
}  // namespace jolv
