// What every getter and setter of the library shares: the outputs and the input it takes
// from the argument list after the method message. The first argument (the property's tag)
// is passed over unread; each helper clears the outputs it hands back.
#pragma once
#include <velmora/base.h>

#include <cstdarg>

namespace jolv {
namespace rtp {

// PPY_ask_value_string: the pointer that receives the text (set to null).
char** TextOutput(va_list args);

// PPY_ask_value_strings: the count and the array of texts (set to 0 and null).
struct TextArrayOutput {
    int* count;
    char*** values;
};
TextArrayOutput TextArrayOutputs(va_list args);

// PPY_ask_value_tags: the count and the array of objects (set to 0 and null).
struct TagArrayOutput {
    int* count;
    tag_t** tags;
};
TagArrayOutput TagArrayOutputs(va_list args);

// PPY_set_value_string: the new text, owned by the platform.
const char* TextInput(va_list args);

// "JOLV_RTP_CONF_<property>_<type name>": the per-property, per-type preference.
constexpr const char* kConfPreferencePrefix = "JOLV_RTP_CONF";

}  // namespace rtp
}  // namespace jolv
