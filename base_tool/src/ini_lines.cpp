// The line rules shared by the ini files and the preference profile.
#include "ini_lines.hpp"

#include "text.hpp"

#include <strings.h>

#include <cctype>
#include <cstring>

namespace jolv {
namespace {

// The case folding strcasecmp compares with.
std::string folded(const std::string& text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string cut_key(const char* key) {
    return cut_text(key ? key : "", kIniKeyLength);
}

}  // namespace

std::string trim_ini_chunk(const char* chunk) {
    std::string line(chunk ? chunk : "");
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

bool is_kept_ini_line(const std::string& line) { return line.size() >= 3 && line[0] != '#'; }

bool find_ini_value(const std::vector<std::string>& lines, const char* section, const std::string& key,
                    std::string* value) {
    std::string section_line = std::string("[") + (section ? section : "") + "]";
    bool in_section = false;
    for (const auto& line : lines) {
        if (!in_section) {
            in_section = strcasecmp(line.c_str(), section_line.c_str()) == 0;
            continue;
        }
        if (!line.empty() && line[0] == '[') return false;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (strcasecmp(line.substr(0, eq).c_str(), key.c_str()) == 0) {
            *value = line.substr(eq + 1);
            return true;
        }
    }
    return false;
}

void start_with_default(char* out, unsigned len, const char* defaultValue) {
    out[0] = '\0';
    if (defaultValue && std::strlen(defaultValue) < len) copy_bounded(out, len, defaultValue);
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
            std::string name = folded(line.substr(1, line.size() - 2));
            if (sections_.count(name) > 0) return;
            made_.push_back(name);  // named before it is made, so that a drop finds it
            open_ = &sections_.emplace(std::move(name), Values()).first->second;
        }
        return;
    }
    if (!open_) return;
    size_t eq = line.find('=');
    if (eq != std::string::npos) open_->emplace(folded(line.substr(0, eq)), line.substr(eq + 1));
}

void IniIndex::drop_sections_since(size_t mark) noexcept {
    open_ = nullptr;
    while (made_.size() > mark) {
        sections_.erase(made_.back());
        made_.pop_back();
    }
}

bool IniIndex::has_section(const char* section) const { return sections_.count(folded(section ? section : "")) > 0; }

bool IniIndex::find(const char* section, const std::string& key, std::string* value) const {
    auto s = sections_.find(folded(section ? section : ""));
    if (s == sections_.end()) return false;
    auto k = s->second.find(folded(key));
    if (k == s->second.end()) return false;
    *value = k->second;
    return true;
}

int IniIndex::answer(const char* section, const char* key, char* out, unsigned len) const {
    std::string value;
    if (find(section, cut_key(key), &value)) copy_bounded(out, len, value.c_str());
    return static_cast<int>(std::strlen(out));
}

}  // namespace jolv
