// PRV: an object's tag as a text that stays the same for the object (its persistent id).
#include "object_model.hpp"
#include "session.hpp"

#include <velmora/hpa.h>
#include <velmora/prv.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

int PRV_tag_to_string(tag_t object, char** text) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!text) return fail(kInvalidArgument);
    *text = nullptr;
    if (!find_object(object)) return fail(7007);
    *text = hpa_strdup(uid_of(object));
    return *text ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

}  // extern "C"
