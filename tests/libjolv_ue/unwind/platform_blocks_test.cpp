// The dispatcher continuation keeps no platform block when an allocation fails anywhere in the call: the
// state's post-action is called on a world built anew, with every allocation of it failing in turn
// (allocation_sweep.hpp), the state rows and lists read at every call.
#include <jolv/jolv_profile.h>
#include <jolv/jolv_ue_actions.h>

#include <velmora/dgn.h>
#include <velmora/hks.h>
#include <velmora/rqs.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "allocation_sweep.hpp"

namespace {

int post_action(HKS_function_t function, int count, ...) {
    va_list args;
    va_start(args, count);
    int rc = function(nullptr, args);
    va_end(args);
    return rc;
}

// The states, the rows' fields and the lists' entries are longer than a short text kept inside its string,
// so that each copy of one allocates.
constexpr const char* kDone = "Conversion-Finished-Done";
constexpr const char* kError = "Conversion-Failed-Error";

// A job on an item with a request of the state, the state rows and both state lists.
tag_t build_request(const char* state) {
    VT_reset();
    VT_define_standard_model();
    VT_add_group("dba");
    VT_add_user("anna", "Anna", "pw", false, "dba");
    VT_login("anna", nullptr);
    JOLV_SetDisableLocPrefCache(true);
    const std::string direct = std::string(kDone) + ";_DIRECT_";
    const std::string decided = std::string(kError) + ";decide-provider-name;decide-service-name;level=L1|mode=x";
    const char* rows[] = {direct.c_str(), decided.c_str()};
    VT_set_preference("JOLV_DISPATCHER_STATE_POST_ACTION", 2, rows);
    const char* errors[] = {kError};
    VT_set_preference("TS_unsuccessful_states", 1, errors);
    const char* successes[] = {kDone};
    VT_set_preference("TS_successful_states", 1, successes);
    VT_item_t item = VT_build_item("Item", "A/1", "Part", "B");
    tag_t root = NULLTAG;
    VT_create_job("ECO-1", &root);
    VT_set_task_state(root, WKF_started);
    VT_attach(root, item.item, WKF_target_attachment);
    const char* args[] = {"options=complete"};
    tag_t request = NULLTAG;
    RQS_create_request("conv", "pdf", 2, 0, 0, 0, 1, &item.item, &root, 1, args, "CONVERT", 0, nullptr, nullptr,
                       &request);
    VT_set_prop_string(request, "currentState", state);
    return request;
}

TEST(PlatformBlocks, TheStatePostActionKeepsNoBlockWhereverAnAllocationFails) {
    for (const char* state : {kDone, kError, "Conversion-Still-Running"}) {
        tag_t request = NULLTAG;
        const std::string faults = jolvtest::platform_blocks_kept([&] { request = build_request(state); }, [&] {
            post_action(JOLV_UE_CurrentStatePostAction, 2, VT_property_tag(request, "currentState"), state);
            DGN_clear_errors();
        });
        EXPECT_EQ(faults, "") << state;
    }
}

}  // namespace
