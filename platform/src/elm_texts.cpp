// ELM: the name and the description of a workspace object as texts of any length.
#include "object_texts.hpp"

#include <velmora/elm.h>
#include <velmora/hpa.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

int ELM_ask_name2(tag_t object, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return hand_out_text(object, kWorkspaceObject, ELM_not_workspace_object, "object_name", name);
} VL_CALL_STATUS

int ELM_ask_description2(tag_t object, char** description) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return hand_out_text(object, kWorkspaceObject, ELM_not_workspace_object, "object_desc", description);
} VL_CALL_STATUS

}  // extern "C"
