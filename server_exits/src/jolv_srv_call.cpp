// Log control and environment queries for clients: JOLV_SrvCall and JOLV_SrvCallGetEnv.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_se.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/uax.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "service_frame.hpp"

namespace {

const char kAllowedPreference[] = "JOLV_SRV_ENV_ALLOWED";
// The variables a client may ask while the preference holds no values.
const char* const kDefaultAllowed[] = {"JOLV_CONFIG", "JOLV_LOCAL", "VL_TMP_DIR", "TEMP", "TMP"};

enum SrvCallType { kLogText = 0, kLogFilePath = 1, kSetLogLevel = 2, kLogLevel = 3, kEnvironment = 10 };

const char kOk[] = "SRV_call_ok";
const char kFail[] = "SRV_call_fail";

bool in_default_list(const char* name) {
    for (const char* allowed : kDefaultAllowed)
        if (std::strcmp(name, allowed) == 0) return true;
    return false;
}

// Whether clients may read the variable: the preference's values (names compared
// exactly), read at every call, else the default list. A failed read allows nothing.
bool environment_allowed(const char* name) {
    jolv::HpaTexts values;
    // Decision D-SE-002: a failed read of the allowed list allows nothing.
    if (JOLV_GetPreferenceArray(kAllowedPreference, &values.count, &values.texts) != 0) return false;
    bool allowed = values.count == 0 && in_default_list(name);
    for (int i = 0; i < values.count; ++i) allowed = allowed || std::strcmp(values.texts[i], name) == 0;
    return allowed;
}

// Stores the value of an allowed variable ("" when it is not set); 1 and nothing stored for any other name.
int store_environment_value(void* return_value, const char* name) {
    // Decision D-SE-002: only the allowed variables reach a client; any other name answers 1, nothing stored.
    if (!environment_allowed(name)) {
        JOLV_ERROR("JOLV_SrvCallGetEnv: env:%s not allowed\n", name);
        return 1;
    }
    // settings: JOLV_SRV_ENV_ALLOWED
    const char* value = std::getenv(name);
    if (!value) {
        JOLV_WARNING("JOLV_SrvCallGetEnv: env:%s not found\n", name);
        value = "";
    }
    return jolv_se::store_text(return_value, value);
}

// The result text of every type but the environment query.
std::string log_call_result(int type, int value, const char* text) {
    switch (type) {
    case kLogText: JOLV_PRINTLOG("%s", text); return kOk;
    case kLogFilePath: {
        const char* path = JOLV_GetLogFilePath();
        return path ? path : kFail;
    }
    case kSetLogLevel: JOLV_SetLogLevel(value); return kOk;
    case kLogLevel: return std::to_string(JOLV_GetLogLevel());
    default: JOLV_WARNING("JOLV_SrvCall Type:%d not supported\n", type); return kOk;
    }
}

}  // namespace

// The three reads' statuses are not looked at: what cannot be read counts as 0 or "".
JOLV_SERVICE_DOOR(int JOLV_SrvCall(void* return_value)) {
    int type = 0;
    int value = 0;
    jolv::HpaText text;
    UAX_get_int_argument(&type);
    UAX_get_int_argument(&value);
    UAX_get_string_argument(&text.slot());
    const char* given = text.c_str();
    int rc = type == kEnvironment ? store_environment_value(return_value, given)
                                  : jolv_se::store_text(return_value, log_call_result(type, value, given).c_str());
    return rc;
} JOLV_SERVICE_END

JOLV_SERVICE_DOOR(int JOLV_SrvCallGetEnv(void* return_value)) {
    jolv::HpaText name;
    int rc = 0;
    JOLV_TRACED_CALL_SHORT(rc, UAX_get_string_argument(&name.slot()));
    JOLV_TRACE("JOLV_SrvCallGetEnv: cEnvVar\n");
    rc = store_environment_value(return_value, name.get());
    return rc;
} JOLV_SERVICE_END
