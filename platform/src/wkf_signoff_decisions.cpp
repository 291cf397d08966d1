// WKF: a signoff's decision with its comments and date, as the STU module answers it.
#include "object_model.hpp"
#include "wkf_jobs.hpp"

#include <velmora/wkf.h>

using namespace vstub;

extern "C" {

int WKF_ask_signoff_decision(tag_t signoff, int* decision, char** comments, date_s* when) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!decision || !comments || !when) return fail(objects::kInvalidArgument);
    *comments = nullptr;
    const wkf::Signoff* s = wkf::find_signoff(signoff);
    if (!s) return fail(WKF_ERR_NOT_WORKFLOW_OBJECT);
    *comments = hpa_strdup(s->comments);
    if (!*comments) return fail(objects::kNoMemory);
    *decision = s->decision;
    *when = s->decided;
    return 0;
} VL_CALL_STATUS

}  // extern "C"
