// PRV: the name of an object that is not a workspace object (a release status's "name").
#include "object_model.hpp"

#include <velmora/hpa.h>
#include <velmora/prv.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

int PRV_ask_name(tag_t object, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(kInvalidArgument);
    *name = nullptr;
    int rc = 0;
    Object* o = object_or_fail(object, &rc);
    if (!o) return rc;
    std::string text = o->props.count("name") ? first_string(*o, "name") : first_string(*o, "object_name");
    *name = hpa_strdup(text);
    return *name ? 0 : fail(HPA_ERR_NO_MEMORY);
} VL_CALL_STATUS

}  // extern "C"
