// The line rules shared by the ini files and the preference profile.
#include "ini_lines.hpp"

#include "text.hpp"

#include <cstring>

namespace jolv {
namespace {

// The key as it is compared: its first kIniKeyLength bytes (never half a character).
inline size_t compared_key_length(const char* key) {
    return key ? cut_length(key, std::strlen(key), kIniKeyLength) : 0;
}

std::string cut_key(const char* key) {
    return std::string(key ? key : "", compared_key_length(key));
}

}  // namespace

std::string trim_ini_chunk(const char* chunk) {
    std::string line(chunk ? chunk : "");
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

bool is_kept_ini_line(const std::string& line) { return line.size() >= 3 && line[0] != '#'; }

size_t byte_order_mark_length(const char* text) {
    return text && std::strncmp(text, kByteOrderMark, sizeof kByteOrderMark - 1) == 0 ? sizeof kByteOrderMark - 1 : 0;
}

bool find_ini_value(const std::vector<std::string>& lines, const char* section, const std::string& key,
                    std::string* value) {
    std::string section_line = std::string("[") + (section ? section : "") + "]";
    bool in_section = false;
    for (const auto& line : lines) {
        if (!in_section) {
            in_section = jolv::iequals(line.c_str(), section_line.c_str());
            continue;
        }
        if (!line.empty() && line[0] == '[') return false;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (jolv::iequals(line.substr(0, eq).c_str(), key.c_str())) {
            *value = line.substr(eq + 1);
            return true;
        }
    }
    return false;
}

int answer_from_lines(const std::vector<std::string>& lines, const char* section, const char* key, char* out,
                      unsigned len) {
    std::string value;
    if (find_ini_value(lines, section, cut_key(key), &value)) copy_bounded(out, len, value.c_str());
    return static_cast<int>(std::strlen(out));
}


void IniIndex::add(const std::string& line) {
    ++lines_;
    if (!line.empty() && line[0] == '[') {
        // Every line beginning with "[" ends the section before it; only "[name]" opens one, and only the
        // first section of a name is ever searched.
        open_ = nullptr;
        if (line.size() >= 2 && line.back() == ']') {
            std::string name = folded(line.data() + 1, line.size() - 2);
            if (sections_.count(name) > 0) return;
            made_.push_back(name);  // named before it is made, so that a drop finds it
            open_ = &sections_.emplace(std::move(name), Values()).first->second;
        }
        return;
    }
    if (!open_) return;
    size_t eq = line.find('=');
    if (eq != std::string::npos) open_->emplace(folded(line.data(), eq), line.substr(eq + 1));
}

void IniIndex::drop_sections_since(size_t mark) noexcept {
    open_ = nullptr;
    last_values_ = nullptr;  // the section found last may be one of those dropped
    last_section_.clear();
    while (made_.size() > mark) {
        sections_.erase(made_.back());
        made_.pop_back();
    }
}

bool IniIndex::has_section(const char* section) const { return sections_.count(folded(section ? section : "")) > 0; }

// Decision D-BT-521: names are folded once: the file's when it is parsed, the query's once per lookup.
const IniIndex::Values* IniIndex::section_values(const char* section) const {
    if (!section) section = "";
    if (last_values_ && last_section_ == section) return last_values_;
    auto s = sections_.find(folded(section));
    if (s == sections_.end()) return nullptr;
    last_section_ = section;
    last_values_ = &s->second;
    return last_values_;
}

int IniIndex::answer(const char* section, const char* key, char* out, unsigned len) const {
    if (const Values* values = section_values(section)) {
        auto k = values->find(folded(key, compared_key_length(key)));
        if (k != values->end()) return static_cast<int>(copy_bounded(out, len, k->second));
    }
    return static_cast<int>(std::strlen(out));
}

}  // namespace jolv
