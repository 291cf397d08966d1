// The naming exits' preference conversion.
#include "ue_preferences.hpp"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_preference_sections.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>

#include <velmora/hpa.h>

namespace jolv {
namespace ue {

void convert_sections(bool* converted, const char* const* sections, int count) {
    if (*converted && !JOLV_IsLocPrefCacheDisabled()) return;
    // Decision D-TK-568: converted once only when every section's preference was read
    bool whole = true;
    for (int i = 0; i < count; ++i)
        // settings: caller
        whole = jolv::convert_preference_section(sections[i], i > 0, jolv::PreferenceRead::plain) && whole;
    *converted = whole;
}

std::string rule_text(const std::string& key, const std::string& fallback, const char* section) {
    char value[1025] = "";
    JOLV_GetIniString(section, key.c_str(), value, fallback.c_str());
    return value;
}

int rule_int(const std::string& key, int fallback, const char* section) {
    return JOLV_GetIniInt(section, key.c_str(), fallback);
}

}  // namespace ue
}  // namespace jolv
