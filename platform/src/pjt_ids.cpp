// PJT: the id of a project.
#include "object_model.hpp"

#include <velmora/pjt.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

int PJT_ask_id(tag_t project, char* id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!id) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = object_or_fail(project, &rc);
    if (!o) return rc;
    // Classes derived from VL_Project pass too.
    if (!class_is_a(o->class_name, "VL_Project")) return fail(PJT_invalid_project);
    // The call takes no buffer length, so the caller must provide at least PJT_id_size characters.
    copy_bounded(id, first_string(*o, "project_id"), PJT_id_size);
    return 0;
} VL_CALL_STATUS

}  // extern "C"
