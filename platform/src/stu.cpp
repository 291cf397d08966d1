// STU and SVT: release-status types and the type of a status object.
#include "object_model.hpp"

#include <velmora/stu.h>
#include <velmora/svt.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

// An unknown name is no error: the call returns 0 and hands out NULLTAG, so callers must test the
// tag as well as the status.
int STU_find_status_type(const char* name, tag_t* status_type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !status_type) return fail(kInvalidArgument);
    auto it = status_types().find(name);
    *status_type = it == status_types().end() ? NULLTAG : it->second;
    return 0;
} VL_CALL_STATUS

int SVT_ask_release_status_type(tag_t status, char* type_name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!type_name) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = object_or_fail(status, &rc);
    if (!o) return rc;
    // A live object of another class is refused before its name could pass for a status type.
    if (!class_is_a(o->class_name, kReleaseStatus)) return fail(kInvalidArgument);
    // The type recorded for this status wins; the object's own name is used only without such an
    // entry.
    auto it = status_type_of().find(status);
    copy_bounded(type_name, it == status_type_of().end() ? first_string(*o, "name") : it->second, SVT_name_size);
    return 0;
} VL_CALL_STATUS

}  // extern "C"
