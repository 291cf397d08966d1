// FRM: the property names of a form.
#include "object_model.hpp"

#include <velmora/frm.h>
#include <velmora/hpa.h>

using namespace vstub;
using namespace vstub::objects;

// Hands out the property names of a form, taken from its type rather than from the values the
// object holds.
extern "C" int FRM_ask_prop_names(tag_t form, int* count, char*** names) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !names) return fail(kInvalidArgument);
    *count = 0;
    *names = nullptr;
    int rc = 0;
    Object* f = loadable_or_fail(form, &rc);
    if (!f) return rc;
    if (!class_is_a(f->class_name, kForm)) return fail(kInvalidArgument);
    std::vector<std::string> all = property_names_of_type(f->type_name);
    // A type without properties is a success, with count 0 and names null.
    if (all.empty()) return 0;
    *names = hpa_packed_strings(all);
    // The count is set only once the array exists, so it stays 0 on failure.
    if (!*names) return fail(kNoMemory);
    *count = static_cast<int>(all.size());
    return 0;
} VL_CALL_STATUS
