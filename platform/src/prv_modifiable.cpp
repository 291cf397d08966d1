// PRV: whether the user may change an object.
#include "object_model.hpp"

#include <velmora/prv.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

int PRV_ask_if_modifiable(tag_t object, logical* modifiable) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!modifiable) return fail(kInvalidArgument);
    *modifiable = false;
    int rc = 0;
    Object* o = object_or_fail(object, &rc);
    if (!o) return rc;
    *modifiable = o->modifiable;
    return 0;
} VL_CALL_STATUS

}  // extern "C"
