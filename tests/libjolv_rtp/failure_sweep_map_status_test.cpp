// The failure sweep of the status mapping property (the harness is tests/support/failure_sweep.hpp): every
// failing read shows as the text "ERROR" in place of the mapped one, with status 0.
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rtp_map_status.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "getter_runs.hpp"

namespace {

using namespace sweeptest;

void with_mapping(World& w) {
    with_item(w);
    const char* rows[] = {"Released:$DISPLAYNAME", "$DEFAULT:X", "$UNRELEASED:U"};
    VT_set_preference("JOLV_map_status_p", 3, rows);
}

void with_released_revision(World& w) {
    with_mapping(w);
    VT_add_release_status(w.rev, "Released", date_s{2026, 0, 1, 12, 0, 0});
}

// The getter's status when it is not 0, else 0 for the expected text and -99 for another.
int run_getter(tag_t object, const char* expected) {
    char* value = nullptr;
    int status = rtptest::call_method(JOLV_RTP_map_status, object, "ItemRevision", "p", "PPY_ask_value_string",
                                      NULLTAG, &value);
    bool right = value && std::string(value) == expected;
    HPA_free(value);
    return status != 0 ? status : (right ? 0 : -99);
}

class MapStatusSweep : public FailureSweep {};

SWEEP_IN_PARTS(MapStatusSweep, Getter, 2, 2) {
    JOLV_SetDisableLocPrefCache(true);
    std::vector<SweepCase> table = {
        {"JOLV_RTP_map_status", with_released_revision, [](World& w) { return run_getter(w.rev, "Released"); },
         Rule::Fails},
        {"JOLV_RTP_map_status", with_mapping, [](World& w) { return run_getter(w.rev, "U"); }, Rule::Fails},
    };
    sweep(table);
    JOLV_SetDisableLocPrefCache(false);
}

}  // namespace
