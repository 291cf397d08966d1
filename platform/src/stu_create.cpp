// STU: new status objects.
#include "object_model.hpp"

#include <velmora/stu.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

int STU_create_release_status(const char* name, tag_t* status) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !status) return fail(kInvalidArgument);
    // Created only after both arguments are checked, so a refused call leaves no nameless status
    // object behind in the store.
    Object& s = create_object(kReleaseStatus, kReleaseStatus);
    s.props["name"] = Value::of_string(name);
    *status = s.tag;
    return 0;
} VL_CALL_STATUS

}  // extern "C"
