// The failure sweep of the item name and description and the latest-status properties (the harness is
// tests/support/failure_sweep.hpp).
#include <jolv/jolv_rtp_item_name_desc.h>
#include <jolv/jolv_rtp_latest_status.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "getter_runs.hpp"
#include "jolv_rtp_last_status.hpp"

namespace {

using namespace sweeptest;

// The item w.item with its revision w.rev, released; the name and description settings defined.
void with_released_item(World& w) {
    with_item(w);
    // The only status set here stands on w.rev, so the status getters must arrive at this
    // revision, whether they start from it or from the item. The month field counts from 0, so 0
    // is January.
    VT_add_release_status(w.rev, "Released", date_s{2026, 0, 1, 12, 0, 0});
    // Name, separator and description join to "Part-a part". That is 11 characters, below the
    // length setting of 40, so the expected value is the joined text and not the error text.
    VT_set_prop_string(w.item, "object_desc", "a part");
    const char* separator = "-";
    const char* length = "40";
    const char* error = "too long";
    VT_set_preference("JOLV_RTP_itemNameDesc_separator", 1, &separator);
    VT_set_preference("JOLV_RTP_itemNameDesc_length", 1, &length);
    VT_set_preference("JOLV_RTP_itemNameDesc_error_text", 1, &error);
}

// The getter's status; a clean run must give the expected value.
int run_getter(HKS_function_t getter, tag_t object, const char* expected) {
    char* value = nullptr;
    int status = rtptest::call_method(getter, object, "Item", "p", "PPY_ask_value_string", NULLTAG, &value);
    bool right = value && std::string(value) == expected;
    // The caller owns the returned text, so it is freed on failing runs too, after the comparison
    // is done. The status takes precedence over the text: -99 appears only when the getter
    // returned 0 with a wrong or missing value.
    HPA_free(value);
    return status != 0 ? status : (right ? 0 : -99);
}

class LatestStatusSweep : public FailureSweep {};

SWEEP_IN_PARTS(LatestStatusSweep, Getters, 2, 1) {
    // Where a case ends with a list of call names, those are the exceptions to its rule: their
    // failure need not show in the status, for the reason given beside them. Each name in a list
    // is followed by a space, the last one too.
    std::vector<SweepCase> table = {
        {"LastStatusName", with_released_item,
         [](World& w) {
             char* name = nullptr;
             int count = 0;
             // Only the status is judged here; the name is freed unread, and the getter cases
             // below check the text "Released".
             int status = jolv::rtp::LastStatusName(w.rev, &name, &count);
             HPA_free(name);
             return status;
         },
         Rule::Fails},
        {"JOLV_RTP_item_name_desc", with_released_item,
         [](World& w) { return run_getter(JOLV_RTP_item_name_desc, w.item, "Part-a part"); }, Rule::Fails,
         "a failing name call is only logged", 0, "ELM_ask_name "},
        {"JOLV_RTP_latest_release_status", with_released_item,
         [](World& w) { return run_getter(JOLV_RTP_latest_release_status, w.rev, "Released"); }, Rule::Fails},
        {"JOLV_RTP_latest_itemrev_status", with_released_item,
         [](World& w) { return run_getter(JOLV_RTP_latest_itemrev_status, w.item, "Released"); }, Rule::Fails,
         "the description only feeds the trace: the status step after it sets the status", 0, "ELM_describe "},
        {"JOLV_RTP_latest_revision", with_released_item,
         [](World& w) { return run_getter(JOLV_RTP_latest_revision, w.item, "B"); }, Rule::Fails},
        {"JOLV_RTP_lastrevwithstatus", with_released_item,
         [](World& w) { return run_getter(JOLV_RTP_lastrevwithstatus, w.item, "Released=B"); }, Rule::Fails,
         "the description and the revision id only feed the trace", 0, "ELM_describe ART_ask_rev_id "},
    };
    sweep(table);
}

}  // namespace
