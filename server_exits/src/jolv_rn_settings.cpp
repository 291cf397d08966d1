// The rename engine's settings: section "JOLV_ItemRename" of the preference
// profile, with the typed lookup forms, and small shared helpers.
#include "jolv_rn.hpp"

#include <jolv/jolv_profile.h>
#include <jolv/jolv_text.h>

#include <velmora/dgn.h>

namespace jolv {
namespace rn {
namespace {
// Reads the rename settings from one profile section, offers two ways to prefer an item type's own
// entry (key.type) to the general key, and adds small helpers for lists and refusals.
const char* const kSection = "JOLV_ItemRename";
constexpr size_t kValueBuffer = 1025;
}  // namespace

std::string Setting(const std::string& key, const char* defaultValue) {
    char value[kValueBuffer] = "";
    JOLV_GetIniString(kSection, key.c_str(), value, defaultValue);
    return value;
}

int SettingInt(const std::string& key, int defaultValue) { return JOLV_GetIniInt(kSection, key.c_str(), defaultValue); }

// The general value is the default of the typed lookup, so what an existing but empty typed entry
// yields is up to JOLV_GetIniString.
std::string SettingOverride(const std::string& key, const std::string& type, const char* defaultValue) {
    std::string plain = Setting(key, defaultValue);
    return Setting(key + "." + type, plain.c_str());
}

// An empty typed entry counts as missing here and gives way to the general key.
std::string SettingFallback(const std::string& key, const std::string& type, const char* defaultValue) {
    std::string typed = Setting(key + "." + type, "");
    return typed.empty() ? Setting(key, defaultValue) : typed;
}

// "A;B" with the tail "C;" gives ";A;B;C;", so each entry stands between semicolons.
std::string ListText(const std::string& value, const char* tail) { return ";" + value + ";" + tail; }

std::string Cut(const std::string& text, size_t n) { return jolv::cut_text(text, n); }

int Refuse(int code) {
    DGN_store_error(DGN_severity_error, code);
    return code;
}

}  // namespace rn
}  // namespace jolv
