// ART: the revision id as an HPA text.
#include "object_model.hpp"

#include <velmora/art.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

// Hands out a revision's id as an HPA copy of its full length; *id is cleared before the tag is
// checked, so it is null after any later failure.
int ART_ask_rev_id2(tag_t revision, char** id) {
    if (int rc = enter(__func__)) return rc;
    if (!id) return fail(kInvalidArgument);
    *id = nullptr;
    int rc = 0;
    Object* r = loadable_or_fail(revision, &rc);
    if (!r) return rc;
    if (!class_is_a(r->class_name, kItemRevision)) return fail(kInvalidArgument);
    *id = hpa_strdup(first_string(*r, "item_revision_id"));
    return *id ? 0 : fail(kNoMemory);
}

}  // extern "C"
