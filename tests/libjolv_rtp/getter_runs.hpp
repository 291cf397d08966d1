// Getters called directly with a method message, for the failure sweeps of the property families.
#pragma once
#include <velmora/hks.h>
#include <velmora/hpa.h>

#include <cstdarg>
#include <string>

namespace rtptest {

// A method function called directly as the platform calls it: with the message of the object, its type,
// the property and the message name, and the arguments that follow the message name.
inline int call_method(HKS_function_t function, tag_t object, const char* type, const char* prop,
                       const char* message, ...) {
    HKS_message_t m = {object, type, prop, message, nullptr};
    va_list args;
    va_start(args, message);
    int status = function(&m, args);
    va_end(args);
    return status;
}

// The getter's status; a run that shows another value than the clean one counts as failed (-99).
inline int run_getter(HKS_function_t getter, tag_t object, const char* prop, const char* expected) {
    char* value = nullptr;
    int status = call_method(getter, object, "WidgetRevision", prop, "PPY_ask_value_string", NULLTAG, &value);
    bool right = value && std::string(value) == expected;
    HPA_free(value);
    return status != 0 ? status : (right ? 0 : -99);
}

}  // namespace rtptest
