// The revision text of an item's latest revision.
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_rtp_latest_status.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/elm.h>

#include "jolv_rtp_frame.hpp"

int JOLV_RTP_latest_revision(HKS_message_t* m, va_list args) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_latest_revision\n");
    char** value = jolv::rtp::TextOutput(args);
    int status = 0;
    tag_t revision = NULLTAG;
    JOLV_TRACED_CALL(status, ART_ask_latest_rev(m->object_tag, &revision));
    if (status == 0) {
        ELM_description_t description{};
        JOLV_TRACED_CALL(status, ELM_describe(revision, &description));
        JOLV_DEBUG("Object-Revision is %s \n", description.revision);
        if (status == 0) *value = JOLV_CopyString(description.revision);
    }
    JOLV_FUNCTION_EXIT();
    return status;
}
