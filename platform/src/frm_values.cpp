// FRM: one field of a form as text.
#include "object_model.hpp"

#include <velmora/frm.h>
#include <velmora/knd.h>

#include <cstring>

using namespace vstub;
using namespace vstub::objects;

// Copies one form field as display text into the caller's buffer, cut to the given maximum, and
// reports the length copied.
extern "C" int FRM_ask_value(tag_t form, const char* field, int max, char* buffer, int* length) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!field || !buffer || !length || max < 0) return fail(kInvalidArgument);
    buffer[0] = '\0';
    *length = 0;
    int rc = 0;
    Object* f = loadable_or_fail(form, &rc);
    if (!f) return rc;
    if (!class_is_a(f->class_name, kForm)) return fail(kInvalidArgument);
    std::optional<Value> v = read_value(*f, field);
    if (!v) return fail(KND_property_not_found);
    // max leaves out the terminator, so the buffer needs max + 1 bytes: with max 5, "Drawing"
    // becomes "Drawi", six bytes are written and length is 5.
    std::string text = display_text(*v).substr(0, static_cast<size_t>(max));
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<int>(text.size());
    return 0;
} VL_CALL_STATUS
