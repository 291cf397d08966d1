// The revision text of an item's latest revision.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_rtp_latest_status.h>
#include <jolv/jolv_traced_call.h>

#include "jolv_rtp_frame.hpp"
#include "jolv_rtp_last_status.hpp"

// Property getter that shows the revision field of the description DescribeLatestRevision fetches
// for the item.
JOLV_PROPERTY_DOOR(int JOLV_RTP_latest_revision(HKS_message_t* m, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_latest_revision\n");
    char** value = jolv::rtp::TextOutput(args);
    tag_t revision = NULLTAG;
    ELM_description_t description;
    bool found = false;
    int status = jolv::rtp::DescribeLatestRevision(m->object_tag, &revision, &description, &found);
    // Both tests are needed: found says only that the revision was determined, the status says
    // whether its description was read too.
    if (found && status == 0) *value = JOLV_CopyString(description.revision);
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_PROPERTY_END
