// PRV: whether the user may change one property of an object, and KDB: whether the object is locked
// for change by this session.
#include "object_model.hpp"

#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/prv.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

int PRV_is_modifiable(tag_t object, const char* property, logical* modifiable) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!modifiable || !property) return fail(kInvalidArgument);
    *modifiable = false;
    int rc = 0;
    Object* o = object_or_fail(object, &rc);
    if (!o) return rc;
    if (!find_property(o->type_name, property) && !o->props.count(property)) return fail(KND_property_not_found);
    *modifiable = o->modifiable;
    return 0;
} VL_CALL_STATUS

int KDB_modifiable(tag_t object, logical* locked) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!locked) return fail(kInvalidArgument);
    *locked = false;
    int rc = 0;
    Object* o = object_or_fail(object, &rc);
    if (!o) return rc;
    *locked = !o->saved || o->lock == LockHolder::ThisSession;
    return 0;
} VL_CALL_STATUS

}  // extern "C"
