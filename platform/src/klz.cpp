// KLZ: the classification id of a classification object.
#include "object_model.hpp"

#include <velmora/klz.h>

using namespace vstub;
using namespace vstub::objects;

namespace {
// Gives the caller a copy of the first "id" string of an instance whose class passes class_is_a
// for the class named here.
constexpr const char* kClassificationClass = "icm0";
}

extern "C" {

int KLZ_ask_classification_object_id(tag_t object, char** id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!id) return fail(kInvalidArgument);
    *id = nullptr;
    int rc = 0;
    Object* o = loadable_or_fail(object, &rc);
    if (!o) return rc;
    if (!class_is_a(o->class_name, kClassificationClass)) return fail(KLZ_not_classification_object);
    std::string text = first_string(*o, "id");
    // A missing and an empty id end alike, with a failure and a null *id.
    if (text.empty()) return fail(KLZ_no_classification_id);
    *id = hpa_strdup(text);
    return *id ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

}  // extern "C"
