// A text property of an object of a class, handed out (HPA) without a length limit.
#pragma once
#include "object_model.hpp"

namespace vstub {
namespace objects {

// The property's first text; another class fails with wrong_class, a missing object as loading does.
inline int hand_out_text(tag_t tag, const char* class_name, int wrong_class, const char* prop, char** text) {
    if (!text) return fail(kInvalidArgument);
    *text = nullptr;
    int rc = 0;
    Object* o = loadable_or_fail(tag, &rc);
    if (!o) return rc;
    if (!class_is_a(o->class_name, class_name)) return fail(wrong_class);
    *text = hpa_strdup(first_string(*o, prop));
    return *text ? 0 : fail(kNoMemory);
}

}  // namespace objects
}  // namespace vstub
