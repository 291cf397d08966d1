// The naming exits' preference conversion.
#include "ue_preferences.hpp"

#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>

#include <velmora/hpa.h>

namespace jolv {
namespace ue {

void convert_sections(bool* converted, const char* const* sections, int count) {
    if (*converted && !JOLV_IsLocPrefCacheDisabled()) return;
    *converted = true;
    for (int i = 0; i < count; ++i) {
        int n = 0;
        char** values = nullptr;
        // settings: caller
        JOLV_GetPreferenceArray(sections[i], &n, &values);
        if (n > 0)
            JOLV_CreateProfileFromPref(sections[i], n, const_cast<const char**>(values), JOLV_PREF_PROFILE_NAME,
                                       i > 0);
        for (int v = 0; values && v < n; ++v) HPA_free(values[v]);
        HPA_free(values);
    }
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
