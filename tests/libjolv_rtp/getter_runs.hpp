// A text getter called directly with a method message, for the failure sweeps of the property families.
#pragma once
#include <velmora/hks.h>
#include <velmora/hpa.h>

#include <cstdarg>
#include <string>

namespace rtptest {

inline int call_getter(HKS_function_t getter, tag_t object, const char* prop, ...) {
    HKS_message_t m = {object, "WidgetRevision", prop, "PPY_ask_value_string", nullptr};
    va_list args;
    va_start(args, prop);
    int status = getter(&m, args);
    va_end(args);
    return status;
}

// The getter's status; a run that shows another value than the clean one counts as failed (-99).
inline int run_getter(HKS_function_t getter, tag_t object, const char* prop, const char* expected) {
    char* value = nullptr;
    int status = call_getter(getter, object, prop, NULLTAG, &value);
    bool right = value && std::string(value) == expected;
    HPA_free(value);
    return status != 0 ? status : (right ? 0 : -99);
}

}  // namespace rtptest
