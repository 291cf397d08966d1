// ART: an item's revision by its revision id.
#include "object_model.hpp"

#include <velmora/art.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

// Walks an item's revision list and gives the first live revision whose id equals rev_id exactly,
// skipping listed tags that no longer resolve.
int ART_find_revision(tag_t item, const char* rev_id, tag_t* revision) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!rev_id || !revision) return fail(kInvalidArgument);
    *revision = NULLTAG;
    int rc = 0;
    Object* o = loadable_or_fail(item, &rc);
    if (!o) return rc;
    if (!class_is_a(o->class_name, kItem)) return fail(kInvalidArgument);
    for (tag_t t : tag_list(*o, "revision_list")) {
        const Object* r = find_object(t);
        if (r && first_string(*r, "item_revision_id") == rev_id) {
            *revision = t;
            return 0;
        }
    }
    // No match is not an error: the caller gets 0 and must test *revision for NULLTAG.
    return 0;
} VL_CALL_STATUS

}  // extern "C"
