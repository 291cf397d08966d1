// The preference profile: the first line is the section, the others its value
// rows; the first byte of the section line chooses force. Each key before "="
// is looked up afterwards, and the profile is released for the next input.
#include <jolv/jolv_profile.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jolvfuzz::work_dir();
    std::vector<std::string> all = jolvfuzz::lines(data, size);
    const std::string& section = all[0];
    bool force = !section.empty() && (section[0] & 1);
    std::vector<const char*> values;
    for (size_t i = 1; i < all.size(); ++i) values.push_back(all[i].c_str());
    values.push_back(nullptr);  // a null row is skipped

    JOLV_SetDisableLocPrefCache(false);
    JOLV_CreateProfileFromPref(section.c_str(), static_cast<int>(values.size()), values.data(),
                               JOLV_PREF_PROFILE_NAME, force);
    JOLV_CreateProfileFromPref(section.c_str(), static_cast<int>(values.size()), values.data(),
                               JOLV_PREF_PROFILE_NAME, !force);
    for (size_t i = 1; i < all.size(); ++i) {
        std::string key = all[i].substr(0, all[i].find('='));
        char small[4];
        int n = JOLV_GetPrivatePreferenceString(section.c_str(), key.c_str(), "", small, sizeof small, "");
        if (n < 0 || n >= static_cast<int>(sizeof small)) std::abort();
        char big[1025];
        JOLV_GetProfileString(section.c_str(), key.c_str(), big, "d", JOLV_PREF_PROFILE_NAME);
        JOLV_GetIniInt(section.c_str(), key.c_str(), 7);
    }
    JOLV_SetDisableLocPrefCache(true);
    JOLV_DeletePrefProfile();
    return 0;
}
