// The process-wide preference profile and the disable-local-preference-cache switch.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_profile.h>

#include "ini_lines.hpp"
#include "text.hpp"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kValueLength = 1024;    // a value row is cut to this many characters
constexpr unsigned kProfileBuffer = 1025;  // the callers' buffers of the string and int lookups

// The profile's lines, held as an index (the profile is only ever appended to).
using Lines = jolv::IniIndex;

std::unique_ptr<Lines>& profile() {
    static auto* lines = new std::unique_ptr<Lines>();
    return *lines;
}

bool local_cache_disabled = false;

// Appends the kept value rows; returns how many were added.
int append_values(Lines& lines, int count, const char** values) {
    int added = 0;
    for (int i = 0; values && i < count; ++i) {
        if (!values[i]) continue;
        std::string line = jolv::trim_ini_chunk(jolv::cut_text(values[i], kValueLength).c_str());
        if (!jolv::is_kept_ini_line(line)) continue;
        JOLV_TRACE("  Add line:%s\n", line.c_str());
        lines.add(line);
        ++added;
    }
    return added;
}

const char* shown(const char* text) { return text ? text : ""; }

}  // namespace

extern "C" {

JOLV_BASE_TOOL_DOOR(void JOLV_CreateProfileFromPref(const char* section, int count, const char** values, const char* cacheName,
                                bool force)) {
    if (!force && local_cache_disabled && profile()) JOLV_DeletePrefProfile();
    std::string section_line = std::string("[") + shown(section) + "]";
    if (profile() && profile()->has_section(shown(section))) {
        JOLV_TRACE("Section %s still exists. No values converted\n", shown(section));
        return;
    }
    if (!profile()) profile() = std::make_unique<Lines>();
    Lines& lines = *profile();
    // Decision D-BT-567: a section is converted whole or not at all: one whose lines could not all be added is
    // taken out again, so that a later conversion makes it afresh
    const size_t mark = lines.mark();
    int added = 0;
    try {
        lines.add(section_line);
        JOLV_TRACE("  Add section line:%s\n", section_line.c_str());
        added = 1 + append_values(lines, count, values);
    } catch (...) {
        lines.drop_sections_since(mark);
        throw;
    }
    JOLV_TRACE("Converted %d values\n", added);
    JOLV_DEBUG("Preference cache %s with %d lines\n", shown(cacheName), static_cast<int>(lines.line_count()));
} JOLV_BASE_TOOL_END_VOID

JOLV_BASE_TOOL_DOOR(void JOLV_DeletePrefProfile(void)) {
    if (local_cache_disabled) profile().reset();
} JOLV_BASE_TOOL_END_VOID

JOLV_BASE_TOOL_DOOR(int JOLV_GetPrivatePreferenceString(const char* section, const char* key, const char* defaultValue, char* out,
                                    unsigned len, const char* /*cacheName*/)) {
    if (!out || len == 0) return 0;
    jolv::start_with_default(out, len, defaultValue);
    if (!profile()) return static_cast<int>(std::strlen(out));
    return profile()->answer(section, key, out, len);
} JOLV_BASE_TOOL_END(out && len ? static_cast<int>(std::strlen(out)) : 0)

JOLV_BASE_TOOL_DOOR(void JOLV_GetProfileString(const char* section, const char* key, char* out, const char* defaultValue,
                           const char* cacheName)) {
    if (!out) return;
    JOLV_GetPrivatePreferenceString(section, key, defaultValue, out, kProfileBuffer - 1, cacheName);
    JOLV_DEBUG("GetProfile: %s.%s=%s\n", shown(section), shown(key), out);
} JOLV_BASE_TOOL_END_VOID

JOLV_BASE_TOOL_DOOR(int JOLV_GetProfileInt(const char* section, const char* key, int defaultValue, const char* cacheName)) {
    char def[32];
    std::snprintf(def, sizeof def, "%ld", static_cast<long>(defaultValue));
    char value[kProfileBuffer];
    JOLV_GetPrivatePreferenceString(section, key, def, value, sizeof value, cacheName);
    int result = jolv::leading_decimal(value);
    JOLV_DEBUG("GetProfileInt: %s.%s=%d\n", shown(section), shown(key), result);
    return result;
} JOLV_BASE_TOOL_END(defaultValue)

JOLV_BASE_TOOL_DOOR(void JOLV_GetIniString(const char* section, const char* key, char* out, const char* defaultValue)) {
    // settings: caller
    JOLV_GetProfileString(section, key, out, defaultValue, JOLV_PREF_PROFILE_NAME);
} JOLV_BASE_TOOL_END_VOID

JOLV_BASE_TOOL_DOOR(int JOLV_GetIniInt(const char* section, const char* key, int defaultValue)) {
    // settings: caller
    return JOLV_GetProfileInt(section, key, defaultValue, JOLV_PREF_PROFILE_NAME);
} JOLV_BASE_TOOL_END(defaultValue)

JOLV_BASE_TOOL_DOOR(bool JOLV_IsLocPrefCacheDisabled(void)) { return local_cache_disabled; } JOLV_BASE_TOOL_END(false)

JOLV_BASE_TOOL_DOOR(void JOLV_SetDisableLocPrefCache(bool disabled)) { local_cache_disabled = disabled; } JOLV_BASE_TOOL_END_VOID

}  // extern "C"
