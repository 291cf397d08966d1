// LNK: the primary object of a relation.
#include "object_model.hpp"

#include <velmora/lnk.h>

using namespace vstub;
using namespace vstub::objects;

// Answers from the relation's own "primary_object" value and does not check that the object it
// names still exists.
int LNK_ask_primary(tag_t relation, tag_t* primary) {
    if (int rc = enter(__func__)) return rc;
    if (!primary) return fail(kInvalidArgument);
    *primary = NULLTAG;
    int rc = 0;
    Object* r = object_or_fail(relation, &rc);
    if (!r) return rc;
    if (r->class_name != kRelation) return fail(kInvalidArgument);
    // A relation without a primary is answered with NULLTAG and success.
    std::vector<tag_t> t = tag_list(*r, "primary_object");
    *primary = t.empty() ? NULLTAG : t[0];
    return 0;
}
