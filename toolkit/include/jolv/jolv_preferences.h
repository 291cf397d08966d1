// Read access to the platform's preferences. Every text and array handed out is the caller's, freed
// with HPA_free (for an array: each text, then the array). The scope arguments are accepted and not
// used: every read asks by the preference's name alone.
#pragma once
#include <jolv/jolv_export.h>

#ifdef __cplusplus
#define JOLV_PREF_SCOPE_DEFAULT = 0
#else
#define JOLV_PREF_SCOPE_DEFAULT
#endif

// All non-null values, copied; the array has as many slots as the platform gave values.
JOLV_C_API int JOLV_GetPreferenceArray(const char* name, int* count, char*** values,
                                       int scope JOLV_PREF_SCOPE_DEFAULT);
// The first value, else a copy of the default (when given).
JOLV_C_API int JOLV_GetPreferenceValue(const char* name, char** value, const char* default_value,
                                       int scope JOLV_PREF_SCOPE_DEFAULT);
// The first value or null; always 0.
JOLV_C_API int JOLV_getSitePreference(const char* name, char** value);
JOLV_C_API int JOLV_get_pref(const char* name, char** value);
// The first logical value, else the default; the status of the module initialization.
JOLV_C_API int JOLV_get_logical_pref(int scope, const char* name, bool* value, bool default_value);
// The first value, else a copy of the default; a null default reads nothing and returns 0.
JOLV_C_API int JOLV_get_string_pref(int scope, const char* name, char** value, const char* default_value);
// True when the text is one of the preference's values (case counts).
JOLV_C_API bool JOLV_check_preference(int scope, const char* name, const char* value);
// 1 when the first value is "", "FALSE", "NO" or "NEIN" (or there is none), else 0.
JOLV_C_API int JOLV_run_modul(const char* name);
