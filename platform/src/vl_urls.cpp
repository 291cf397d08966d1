// VL: the platform's own links to objects, one fixed form per client kind.
#include "object_model.hpp"
#include "session.hpp"

#include <velmora/vl.h>

using namespace vstub;

extern "C" {

// Builds a link from an object's uid in the form the kind selects and returns it as an HPA string.
// The object is checked before the kind, so a bad object with a bad kind reports the object's
// status.
int VL_tag_to_url(tag_t object, int kind, char** url) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!url) return fail(objects::kInvalidArgument);
    *url = nullptr;
    int rc = 0;
    if (!objects::object_or_fail(object, &rc)) return rc;
    const std::string uid = uid_of(object);
    std::string link;
    switch (kind) {
    case VL_url_rich_client: link = "velmora://object/" + uid; break;
    case VL_url_web_client: link = "http://velmora.local/vl/webclient?argument=" + uid; break;
    case VL_url_newest_web_client: link = "http://velmora.local/vlx/#/object/" + uid; break;
    // The output is already null here, so an unknown kind leaves no link behind.
    default: return fail(objects::kInvalidArgument);
    }
    *url = hpa_strdup(link);
    return *url ? 0 : fail(objects::kNoMemory);
} VL_CALL_STATUS

}  // extern "C"
