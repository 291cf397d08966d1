// The name of the last release status of an item's latest revision.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_rtp_latest_status.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/elm.h>
#include <velmora/hpa.h>

#include "jolv_rtp_frame.hpp"
#include "jolv_rtp_last_status.hpp"

// Property getter that goes from an item to its latest revision and from there to the name of that
// revision's last release status. The description fetched along the way is not used, so its
// failure does not stop the lookup.
JOLV_PROPERTY_DOOR(int JOLV_RTP_latest_itemrev_status(HKS_message_t* m, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_latest_itemrev_status\n");
    char** value = jolv::rtp::TextOutput(args);
    JOLV_DEBUG("============START - JOLV_RTP_latest_itemrev_status===========\n");
    JOLV_DEBUG("ART_ask_latest_rev\n");
    tag_t revision = NULLTAG;
    ELM_description_t description;
    bool found = false;
    int status = jolv::rtp::DescribeLatestRevision(m->object_tag, &revision, &description, &found);
    if (found) {
        jolv::HpaText name;
        int count = 0;
        // Replaces the status of the description call: the getter returns the status of the
        // release-status read once a revision was found.
        status = jolv::rtp::LastStatusName(revision, &name.slot(), &count);
        // A revision without release status gives no name, so the value stays unset and the status
        // is 0.
        if (name) {
            JOLV_DEBUG("status of ItemRevision=>%s<\n", name.get());
            *value = JOLV_CopyString(name.get());
        }
    }
    JOLV_DEBUG("============ENDE  - JOLV_RTP_latest_itemrev_status===========\n");
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_PROPERTY_END
