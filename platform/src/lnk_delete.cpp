// LNK: deleting a relation.
#include "object_model.hpp"

#include <velmora/lnk.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

int LNK_delete_relation(tag_t relation) {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* r = object_or_fail(relation, &rc);
    if (!r) return rc;
    if (!class_is_a(r->class_name, kRelation)) return fail(kInvalidArgument);
    r->deleted = true;
    return 0;
}

}  // extern "C"
