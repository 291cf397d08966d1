// WKF: the resource pool a signoff names.
#include "object_model.hpp"
#include "wkf_jobs.hpp"

#include <velmora/wkf.h>

using namespace vstub;

extern "C" {

// Answers the pool that a signoff has as its member, and fails for a tag that is no signoff.
int WKF_ask_signoff_resource_pool(tag_t signoff, tag_t* pool) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!pool) return fail(objects::kInvalidArgument);
    *pool = NULLTAG;
    wkf::Signoff* s = wkf::find_signoff(signoff);
    if (!s) return fail(WKF_ERR_NOT_WORKFLOW_OBJECT);
    // A signoff with a group member leaves the null tag and still succeeds.
    if (s->member_type == SIGNOFF_RESOURCEPOOL) *pool = s->member;
    return 0;
} VL_CALL_STATUS

}  // extern "C"
