// Preference reads with defaults. The preference module is initialised once per process; a failed
// initialisation is tried again by the next call.
#include "HXPreference.h"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/cfg.h>
#include <velmora/hpa.h>

namespace {
// The platform's status for a preference that is not set.
using jolv::code::kPreferenceNotSet;
bool g_initialized = false;

// A failing read, reported as the call-check wrapper reports a failing call; returns the status.
int report_failure(int status, const char* call, int line) {
    long long start = jolv::wrap::short_enter(call, JOLV_FILE, line);
    jolv::wrap::short_leave(status, start, call, JOLV_FILE, line);
    return status;
}
}  // namespace

int HXPreference::initialize() {
    if (g_initialized) return 0;
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, CFG_initialize());
    g_initialized = true;
    return 0;
}

int HXPreference::getIntValue(const char* name, int def, int* out) {
    *out = def;
    if (initialize() == 0) {
        // settings: caller
        int status = CFG_ask_int_value(name, 0, out);
        if (status == kPreferenceNotSet) {
            JOLV_WARNING("Pref:%s not set use default=%d\n", name, def);
            *out = def;
        } else if (status != 0) {
            // settings: caller
            return report_failure(status, "CFG_ask_int_value(name, 0, out)", __LINE__);
        }
    }
    JOLV_TRACE("HXPreference::getIntValue(%s) returns [%d]\n", name, *out);
    return 0;
}

int HXPreference::getStringValue(const char* name, const char* def, std::string* out) {
    *out = def ? def : "";
    if (initialize() == 0) {
        // Decision D-WKF-217: the block is held by an owner, freed also when the step unwinds.
        jolv::HpaText value;
        // settings: caller
        int status = CFG_ask_char_value(name, 0, &value.slot());
        if (status == kPreferenceNotSet || (status == 0 && !value.get())) {
            JOLV_WARNING("Pref:%s not set use default=%s\n", name, out->c_str());
        } else if (status != 0) {
            value.reset();
            // settings: caller
            return report_failure(status, "CFG_ask_char_value(name, 0, &value)", __LINE__);
        } else {
            *out = value.get();
        }
    }
    JOLV_TRACE("HXPreference::getStringValue(%s) returns [%s]\n", name, out->c_str());
    return 0;
}
