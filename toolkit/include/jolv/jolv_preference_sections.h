// A preference of key=value rows turned into the section of the same name of the preference profile
// JOLV_ConvertedBaseIniSettings (header only: nothing here is exported). Every such conversion is this one.
#pragma once
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_traced_call.h>

namespace jolv {

// traced: the preference is read through JOLV_TRACED_CALL, and a failed read converts nothing; plain: a plain
// read, whose values are converted whatever its status says (the naming exits and the rename services).
enum class PreferenceRead { traced, plain };

// Converts the preference's rows (nothing for a preference without values) into its section of the profile
// (a section the profile has already is kept). While the local preference cache is disabled, a conversion
// without force starts the profile afresh; force adds the section to the profile as it is (the further
// sections of one reading).
inline void convert_preference_section(const char* preference, bool force,
                                       PreferenceRead read = PreferenceRead::traced) {
    int status = 0, count = 0;
    char** values = nullptr;
    if (read == PreferenceRead::traced)
        // settings: caller
        JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(preference, &count, &values));
    else
        // settings: caller
        JOLV_GetPreferenceArray(preference, &count, &values);
    if ((read == PreferenceRead::plain || status == 0) && count > 0)
        JOLV_CreateProfileFromPref(preference, count, const_cast<const char**>(values), JOLV_PREF_PROFILE_NAME, force);
    free_text_array(count, values);
}

}  // namespace jolv
