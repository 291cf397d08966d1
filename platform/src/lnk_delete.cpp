// LNK: deleting a relation. The relation layer locks the relation itself, so only a relation another
// session holds is refused; the related objects stay.
#include "object_model.hpp"

#include <velmora/kdb.h>
#include <velmora/lnk.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

int LNK_delete_relation(tag_t relation) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* r = object_or_fail(relation, &rc);
    if (!r) return rc;
    if (!class_is_a(r->class_name, kRelation)) return fail(kInvalidArgument);
    if (r->lock == LockHolder::OtherSession) return fail(KDB_locked_by_other);
    release_this_sessions_lock(*r);
    r->deleted = true;
    return 0;
} VL_CALL_STATUS

}  // extern "C"
