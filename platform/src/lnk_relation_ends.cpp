// LNK: the secondary object of a relation.
#include "object_model.hpp"

#include <velmora/lnk.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

// Clears the output before the lookup, so after a bad tag or an object that is no relation the
// caller reads NULLTAG.
int LNK_ask_secondary(tag_t relation, tag_t* secondary) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!secondary) return fail(kInvalidArgument);
    *secondary = NULLTAG;
    int rc = 0;
    Object* r = object_or_fail(relation, &rc);
    if (!r) return rc;
    // Objects of classes derived from the relation class are accepted too.
    if (!class_is_a(r->class_name, kRelation)) return fail(kInvalidArgument);
    // An empty list gives NULLTAG with success.
    std::vector<tag_t> ends = tag_list(*r, "secondary_object");
    *secondary = ends.empty() ? NULLTAG : ends[0];
    return 0;
} VL_CALL_STATUS

}  // extern "C"
