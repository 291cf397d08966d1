// Preference access: logical and text values with defaults, and the value test.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_item.h>

#include <velmora/cfg.h>
#include <velmora/hpa.h>

#include <cstring>

#include "unit_itool.hpp"

extern "C" {

// The returned status is that of CFG_initialize alone: a read that fails is not reported, it only
// makes *value the default.
JOLV_TOOLKIT_DOOR(int JOLV_get_logical_pref(int /*scope*/, const char* name, bool* value, bool default_value)) {
    JOLV_FUNCTION_TRACE("JOLV_get_logical_pref");
    int status = 0;
    JOLV_TRACED_CALL(status, CFG_initialize());
    logical read = false;
    // settings: caller
    *value = CFG_ask_logical_value(name, 0, &read) == 0 ? read : default_value;
    JOLV_DEBUG("Preference [%s] = [%s]\n", name ? name : "", *value ? "TRUE" : "FALSE");
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_get_string_pref(int /*scope*/, const char* name, char** value, const char* default_value)) {
    // Refused before *value is written, and with status 0, so the status does not tell a caller
    // that *value was set.
    if (!default_value) {
        JOLV_ERROR("JOLV_get_string_pref default=NULL\n");
        return 0;
    }
    JOLV_FUNCTION_TRACE("JOLV_get_string_pref");
    int status = 0;
    JOLV_TRACED_CALL(status, CFG_initialize());
    // Holds the text until release() hands it to the caller. The default is copied into it as
    // well, so the caller owns a block of its own either way. An empty stored text is kept; only a
    // failed read or a null text brings the default.
    jolv::HpaText read;
    // settings: caller
    if (CFG_ask_char_value(name, 0, &read.slot()) != 0 || !read.get()) read.reset(JOLV_CopyString(default_value));
    *value = read.release();
    // *value is null here when the default could not be copied.
    JOLV_DEBUG("Preference [%s] = [%s]\n", name ? name : "", *value ? *value : "");
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(bool JOLV_check_preference(int /*scope*/, const char* name, const char* value)) {
    int status = 0;
    int n = 0;
    // settings: caller
    JOLV_TRACED_CALL(status, CFG_ask_value_count(name, &n));
    if (status != 0 || n == 0) {
        JOLV_WARNING("Preference %s not found\n", name ? name : "");
        return false;
    }
    // Values "a" and "b" tested for "b": round 0 differs, round 1 returns true.
    for (int i = 0; i < n; ++i) {
        jolv::HpaText v;
        // settings: caller
        JOLV_TRACED_CALL(status, CFG_ask_char_value(name, i, &v.slot()));
        // Exact, case-sensitive comparison; a value that cannot be read is passed over and the
        // next one tried, and a null value equals nothing.
        bool same = status == 0 && v.get() && value && std::strcmp(v.get(), value) == 0;
        if (same) return true;
    }
    return false;
} JOLV_TOOLKIT_END(false)

}  // extern "C"
