// The line rules shared by the ini files and the preference profile.
#include "ini_lines.hpp"

#include "text.hpp"

#include <strings.h>

#include <cstring>

namespace jolv {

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
    std::string wanted(key ? key : "");
    if (wanted.size() > kIniKeyLength) wanted.resize(kIniKeyLength);
    std::string value;
    if (find_ini_value(lines, section, wanted, &value)) copy_bounded(out, len, value.c_str());
    return static_cast<int>(std::strlen(out));
}

}  // namespace jolv
