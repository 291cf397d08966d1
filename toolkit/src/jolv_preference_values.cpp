// Preference access: all values, the first value with a default, and the module switch.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_item.h>

#include <velmora/cfg.h>
#include <velmora/hpa.h>
#include <velmora/vl.h>

#include <cstring>

#include "unit_allg_utilities.hpp"

namespace {


// Set after the first successful initialization of each operation; a failed one is tried again.
bool g_array_initialized = false;
bool g_value_initialized = false;

int initialize_once(bool* initialized) {
    if (*initialized) return 0;
    int status = 0;
    JOLV_TRACED_CALL(status, CFG_initialize());
    if (status == 0) *initialized = true;
    return status;
}

// Copies of the non-null raw values into an array of n slots; the slots behind the count stay null.
// A copy that cannot be made hands nothing out (no null text before the count).
int copy_values(char** raw, int n, int* count, char*** values) {
    char** out = static_cast<char**>(HPA_alloc(sizeof(char*) * static_cast<size_t>(n)));
    if (!out) {
        JOLV_CRERROR("JOLV_GetPreferenceArray alloc Memory\n");
        // Decision D-TK-140: a refused allocation is 2002 on the error stack too.
        jolv::guard::store_no_memory();
        return HPA_ERR_NO_MEMORY;
    }
    std::memset(out, 0, sizeof(char*) * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (raw[i] && !(out[(*count)++] = JOLV_CopyString(raw[i]))) {
            jolv::free_text_array(*count, out);
            *count = 0;
            // Decision D-TK-140: a refused allocation is 2002 on the error stack too.
            jolv::guard::store_no_memory();
            return HPA_ERR_NO_MEMORY;
        }
    }
    *values = out;
    return 0;
}

bool is_switched_off(const char* value) {
    static const char* const kOff[] = {"", "FALSE", "NO", "NEIN"};
    for (const char* off : kOff) {
        if (std::strcmp(value, off) == 0) return true;
    }
    return false;
}

}  // namespace

extern "C" {

// Decision D-TK-110: a failed copy of a value fails the call, no null text inside the count.
JOLV_TOOLKIT_DOOR(int JOLV_GetPreferenceArray(const char* name, int* count, char*** values, int /*scope*/)) {
    *count = 0;
    *values = nullptr;
    JOLV_FUNCTION_TRACE("JOLV_GetPreferenceArray");
    jolv::HpaBlock<char*> raw;
    int n = 0;
    int status = initialize_once(&g_array_initialized);
    // settings: caller
    if (status == 0) JOLV_TRACED_CALL(status, CFG_ask_value_count(name, &n));
    if (status == 0 && n > 0) JOLV_TRACED_CALL(status, CFG_ask_char_values(name, &n, &raw.slot()));
    if (status == 0 && n > 0 && raw.get()) status = copy_values(raw.get(), n, count, values);
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_GetPreferenceValue(const char* name, char** value, const char* default_value, int /*scope*/)) {
    *value = nullptr;
    JOLV_FUNCTION_TRACE("JOLV_GetPreferenceValue");
    int n = 0;
    int status = initialize_once(&g_value_initialized);
    // settings: caller
    if (status == 0) JOLV_TRACED_CALL(status, CFG_ask_value_count(name, &n));
    if (status == 0 && n > 0) JOLV_TRACED_CALL(status, CFG_ask_char_value(name, 0, value));
    if ((status != 0 || !*value) && default_value) {
        HPA_free(*value);
        *value = JOLV_CopyString(default_value);
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_getSitePreference(const char* name, char** value)) {
    int status = 0;
    // settings: caller
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceValue(name, value, nullptr, VL_preference_site));
    return 0;
} JOLV_TOOLKIT_END_STATUS

// settings: caller
JOLV_TOOLKIT_DOOR(int JOLV_get_pref(const char* name, char** value)) { return JOLV_getSitePreference(name, value); } JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_run_modul(const char* name)) {
    JOLV_FUNCTION_TRACE("JOLV_run_modul");
    int status = 0;
    JOLV_TRACED_CALL(status, CFG_initialize());
    JOLV_TRACE("Check preference = modulname [%s] \n", name ? name : "");
    jolv::HpaText value;
    // settings: caller
    JOLV_TRACED_CALL(status, CFG_ask_char_value(name, 0, &value.slot()));
    // No value reads as the empty text.
    const char* text = value.c_str();
    JOLV_TRACE("Preference [%s] = [%s]\n", name ? name : "", text);
    int result = is_switched_off(text) ? 1 : 0;
    JOLV_TRACE("Modul [%s] = [%d]\n", name ? name : "", result);
    JOLV_FUNCTION_EXIT();
    return result;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
