// String property access through the call-check wrapper.
#include "HXProperty.h"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/prv.h>

int HXProperty::getStringValue(tag_t object, const char* property, std::string* out) {
    out->clear();
    int status = 0;
    jolv::HpaText value;
    // The macro returns the failing status from here, so the lines below run only after a
    // successful read and the final 0 means success.
    JOLV_TRACED_CALL_SHORT(status, PRV_ask_value_string(object, property, value.out()));
    *out = value.c_str();
    return 0;
}

int HXProperty::setStringValue(tag_t object, const char* property, const char* value) {
    int status = 0;
    // A failed write leaves with its status at this point; 0 is returned only when the value was
    // set.
    JOLV_TRACED_CALL_SHORT(status, PRV_set_value_string(object, property, value));
    return 0;
}
