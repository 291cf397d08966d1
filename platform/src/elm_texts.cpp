// ELM: the name and the description of a workspace object as texts of any length.
#include "object_model.hpp"

#include <velmora/elm.h>
#include <velmora/hpa.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

// The text property of a workspace object (HPA).
int hand_out_text(tag_t object, const char* prop, char** text) {
    if (!text) return fail(kInvalidArgument);
    *text = nullptr;
    int rc = 0;
    Object* o = loadable_or_fail(object, &rc);
    if (!o) return rc;
    if (!class_is_a(o->class_name, kWorkspaceObject)) return fail(ELM_not_workspace_object);
    *text = hpa_strdup(first_string(*o, prop));
    return *text ? 0 : fail(kNoMemory);
}

}  // namespace

extern "C" {

int ELM_ask_name2(tag_t object, char** name) {
    if (int rc = enter(__func__)) return rc;
    return hand_out_text(object, "object_name", name);
}

int ELM_ask_description2(tag_t object, char** description) {
    if (int rc = enter(__func__)) return rc;
    return hand_out_text(object, "object_desc", description);
}

}  // extern "C"
