// The preference profile: multi-valued preferences of key=value rows converted
// into sections of one in-memory ini text and read by section, key and default
// with the rules of the ini files. Also the switch that disables the libraries'
// local caches of parsed preference rows.
#pragma once
#include <jolv/jolv_export.h>

// The profile's usual name; there is one profile per process whatever name is passed.
#define JOLV_PREF_PROFILE_NAME "JOLV_ConvertedBaseIniSettings"

// Adds the section with its value rows to the profile (a section already there is kept as it is).
JOLV_C_API void JOLV_CreateProfileFromPref(const char* section, int count, const char** values,
                                           const char* cacheName, bool force);
// Releases the profile, but only while local preference caching is disabled.
JOLV_C_API void JOLV_DeletePrefProfile(void);
// Out starts as the default when it is shorter than len, else empty; a found value replaces
// it (cut to len - 1). Returns the length of out.
JOLV_C_API int JOLV_GetPrivatePreferenceString(const char* section, const char* key, const char* defaultValue,
                                               char* out, unsigned len, const char* cacheName);
// Lookup into out, which the caller sizes: JOLV_GetPrivatePreferenceString with len 1024, so out
// holds at least 1024 bytes; a found value is cut to 1023 characters, a default of 1024 or more is
// not used (out empty). The callers' buffers of 1025 (char value[1025]) are one to spare.
JOLV_C_API void JOLV_GetProfileString(const char* section, const char* key, char* out, const char* defaultValue,
                                      const char* cacheName);
JOLV_C_API int JOLV_GetProfileInt(const char* section, const char* key, int defaultValue, const char* cacheName);
// JOLV_GetProfileString of the preference profile (JOLV_PREF_PROFILE_NAME): out the same buffer of at
// least 1024 bytes.
JOLV_C_API void JOLV_GetIniString(const char* section, const char* key, char* out, const char* defaultValue);
JOLV_C_API int JOLV_GetIniInt(const char* section, const char* key, int defaultValue);
JOLV_C_API bool JOLV_IsLocPrefCacheDisabled(void);
JOLV_C_API void JOLV_SetDisableLocPrefCache(bool disabled);
