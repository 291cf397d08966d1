// The name of an object's last release status.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_rtp_latest_status.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>

#include "jolv_rtp_frame.hpp"
#include "jolv_rtp_last_status.hpp"

// Property getter that asks LastStatusName about the object itself, with no step to another
// revision, and hands out a copy of the name. With no release status nothing is assigned and the
// status is 0.
JOLV_PROPERTY_DOOR(int JOLV_RTP_latest_release_status(HKS_message_t* m, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_latest_release_status\n");
    char** value = jolv::rtp::TextOutput(args);
    jolv::HpaText name;
    int count = 0;
    int status = jolv::rtp::LastStatusName(m->object_tag, &name.slot(), &count);
    if (name) *value = JOLV_CopyString(name.get());
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_PROPERTY_END
