// The last release status of an object: the newest entry of its release-status list.
#include "jolv_rtp_last_status.hpp"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>

#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>

namespace jolv {
namespace rtp {

// Shared reads for the latest-status properties: one gets the name of an object's last release
// status, the other an item's latest revision with its description. Outputs are reset before the
// first platform call, so a failed call leaves null or zero values behind.
int LastStatusName(tag_t object, char** name, int* statusCount) {
    *name = nullptr;
    *statusCount = 0;
    int status = 0;
    jolv::HpaBlock<tag_t> statuses;
    JOLV_TRACED_CALL(status, ELM_ask_release_status_list(object, statusCount, &statuses.slot()));
    // With a count of 3 the entry at index 2 is named; an empty list skips the call and returns 0
    // with a null name.
    if (status == 0 && *statusCount > 0) JOLV_TRACED_CALL(status, PRV_ask_name(statuses[*statusCount - 1], name));
    if (status != 0) {
        HPA_free(*name);
        *name = nullptr;
    }
    return status;
}

int DescribeLatestRevision(tag_t item, tag_t* revision, ELM_description_t* description, bool* found) {
    *revision = NULLTAG;
    *description = ELM_description_t{};
    int status = 0;
    JOLV_TRACED_CALL(status, ART_ask_latest_rev(item, revision));
    *found = status == 0;
    // A failure of the description below leaves *found true, so callers test the returned status
    // as well before using the description.
    if (!*found) return status;
    JOLV_TRACED_CALL(status, ELM_describe(*revision, description));
    JOLV_DEBUG("Object-Revision is %s \n", description->revision);
    return status;
}

}  // namespace rtp
}  // namespace jolv
