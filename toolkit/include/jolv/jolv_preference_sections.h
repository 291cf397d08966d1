// A preference of key=value rows turned into the section of the same name of the preference profile
// JOLV_ConvertedBaseIniSettings (header only: nothing here is exported). Every such conversion is this one.
#pragma once
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_traced_call.h>

#include <cstring>
#include <string>

namespace jolv {

// Whether the profile holds the section converted from the rows: the key of the first row before any "[" row
// that holds one is looked up (a section that could not be converted whole is left out of the profile,
// decision D-BT-567). Rows without a key tell nothing: true. A key that cannot be copied tells it was not: the
// check throws nothing, so that the caller frees the rows.
inline bool section_converted(const char* section, int count, char** values) noexcept try {
    constexpr size_t kKeyBefore = 1000;  // a row is cut at 1024 characters when converted
    for (int i = 0; values && i < count; ++i) {
        const char* row = values[i];
        if (!row) continue;
        if (*row == '[') break;
        const char* equals = std::strchr(row, '=');
        if (std::strlen(row) < 3 || *row == '#' || !equals || equals == row ||
            static_cast<size_t>(equals - row) > kKeyBefore)
            continue;
        const std::string key(row, static_cast<size_t>(equals - row));
        char found[2] = "";
        JOLV_GetPrivatePreferenceString(section, key.c_str(), "\x01", found, sizeof found, JOLV_PREF_PROFILE_NAME);
        return found[0] != '\x01';
    }
    return true;
} catch (...) {
    return false;
}

// traced: the preference is read through JOLV_TRACED_CALL, and a failed read converts nothing; plain: a plain
// read, whose values are converted whatever its status says (the naming exits and the rename services).
enum class PreferenceRead { traced, plain };

// Converts the preference's rows (nothing for a preference without values) into its section of the profile
// (a section the profile has already is kept). While the local preference cache is disabled, a conversion
// without force starts the profile afresh; force adds the section to the profile as it is (the further
// sections of one reading). False when the preference could not be read or its section was not converted: a
// caller that converts once keeps its flag off then, so that the next call reads it again.
// Decision D-TK-568: a conversion whose read failed tells its caller, which keeps no flag of a whole conversion
inline bool convert_preference_section(const char* preference, bool force,
                                       PreferenceRead read = PreferenceRead::traced) {
    int status = 0, count = 0;
    char** values = nullptr;
    if (read == PreferenceRead::traced)
        // settings: caller
        JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(preference, &count, &values));
    else
        // settings: caller
        status = JOLV_GetPreferenceArray(preference, &count, &values);
    bool whole = status == 0;
    if ((read == PreferenceRead::plain || status == 0) && count > 0) {
        JOLV_CreateProfileFromPref(preference, count, const_cast<const char**>(values), JOLV_PREF_PROFILE_NAME, force);
        whole = whole && section_converted(preference, count, values);
    }
    free_text_array(count, values);
    return whole;
}

}  // namespace jolv
