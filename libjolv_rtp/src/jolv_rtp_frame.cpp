// The argument list of a property message: the property's tag, then the message's values.
#include "jolv_rtp_frame.hpp"

namespace jolv {
namespace rtp {

char** TextOutput(va_list args) {
    (void)va_arg(args, tag_t);  // the property
    char** text = va_arg(args, char**);
    if (text) *text = nullptr;
    return text;
}

TextArrayOutput TextArrayOutputs(va_list args) {
    (void)va_arg(args, tag_t);  // the property
    TextArrayOutput out{va_arg(args, int*), nullptr};
    out.values = va_arg(args, char***);
    if (out.count) *out.count = 0;
    if (out.values) *out.values = nullptr;
    return out;
}

TagArrayOutput TagArrayOutputs(va_list args) {
    (void)va_arg(args, tag_t);  // the property
    TagArrayOutput out{va_arg(args, int*), nullptr};
    out.tags = va_arg(args, tag_t**);
    if (out.count) *out.count = 0;
    if (out.tags) *out.tags = nullptr;
    return out;
}

const char* TextInput(va_list args) {
    (void)va_arg(args, tag_t);  // the property
    return va_arg(args, const char*);
}

}  // namespace rtp
}  // namespace jolv
