// LNK: the type of a relation.
#include "object_model.hpp"

#include <velmora/lnk.h>

using namespace vstub;
using namespace vstub::objects;

int LNK_ask_relation_type(tag_t relation, tag_t* type) {
    if (int rc = enter(__func__)) return rc;
    if (!type) return fail(kInvalidArgument);
    *type = NULLTAG;
    int rc = 0;
    Object* r = object_or_fail(relation, &rc);
    if (!r) return rc;
    if (r->class_name != kRelation) return fail(kInvalidArgument);
    std::vector<tag_t> t = tag_list(*r, "relation_type");
    *type = t.empty() ? NULLTAG : t[0];
    return 0;
}
