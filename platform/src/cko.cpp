// CKO: check-out state and modifiability of objects.
#include "store.hpp"

#include <velmora/cko.h>
#include <velmora/testing.h>

using namespace vstub;

extern "C" {

// Answers from two flags on the store object, modifiable and checked_out, which the test control
// sets on their own: checking an object out does not change whether it is modifiable.
int CKO_assert_object_modifiable(tag_t object) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    Object* o = find_object(object);
    if (!o) return fail(CKO_invalid_object);
    return o->modifiable ? 0 : fail(CKO_object_not_modifiable);
} VL_CALL_STATUS

int CKO_is_checked_out(tag_t object, logical* checked_out) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // The output is written after both checks, so a failed call leaves the caller's variable
    // untouched.
    if (!checked_out) return fail(33080);
    Object* o = find_object(object);
    if (!o) return fail(CKO_invalid_object);
    *checked_out = o->checked_out;
    return 0;
} VL_CALL_STATUS

void VT_set_checked_out(tag_t object, bool checked_out) {
    // A tag without an object is ignored, with no error pushed.
    if (Object* o = find_object(object)) o->checked_out = checked_out;
}

void VT_set_modifiable(tag_t object, bool modifiable) {
    if (Object* o = find_object(object)) o->modifiable = modifiable;
}

}  // extern "C"
