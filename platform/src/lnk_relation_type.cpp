// LNK: the type and the primary object of a relation.
#include "object_model.hpp"

#include <velmora/lnk.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

// The first tag of the relation's value (0 when none).
int ask_relation_value(tag_t relation, const char* prop, tag_t* out) {
    if (!out) return fail(kInvalidArgument);
    *out = NULLTAG;
    int rc = 0;
    Object* r = object_or_fail(relation, &rc);
    if (!r) return rc;
    if (r->class_name != kRelation) return fail(kInvalidArgument);
    std::vector<tag_t> t = tag_list(*r, prop);
    *out = t.empty() ? NULLTAG : t[0];
    return 0;
}

}  // namespace

int LNK_ask_relation_type(tag_t relation, tag_t* type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return ask_relation_value(relation, "relation_type", type);
} VL_CALL_STATUS

int LNK_ask_primary(tag_t relation, tag_t* primary) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return ask_relation_value(relation, "primary_object", primary);
} VL_CALL_STATUS
