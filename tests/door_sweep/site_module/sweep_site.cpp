// The door sweep's own site module (libjolv_sweep_site): one action handler per function that
// docs/site-modules.md offers a site's own module, each calling it as such a module would, so that the
// sweep meets each of those functions behind a door of its own (row site-module-functions). Each handler
// gives back what it took (the targets' array, its window) on every path, behind the suite's guard.
#include <jolv/jolv_ah_arguments.h>
#include <jolv/jolv_bom_handlers.h>
#include <jolv/jolv_export.h>
#include <jolv/jolv_guard.h>
#include "jolv_job_item.h"  // installed as <jolv/jolv_job_item.h>

#include <velmora/asb.h>
#include <velmora/hpa.h>
#include <velmora/wkf.h>

namespace {

// The job's targets, given back on every path.
struct Targets {
    tag_t job = NULLTAG;
    int count = 0;
    tag_t* tags = nullptr;
    Targets() = default;
    Targets(const Targets&) = delete;
    Targets& operator=(const Targets&) = delete;
    ~Targets() { HPA_free(tags); }
};

// A window on the structure of the job's first target (a BOM view revision), closed on every path.
struct Window {
    tag_t window = NULLTAG;
    tag_t top = NULLTAG;
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() {
        if (window != NULLTAG) ASB_close_window(window);
    }
    int open(WKF_action_message_t* msg) {
        Targets targets;
        if (int rc = JOLV_getAHTargetObjects(msg, &targets.job, &targets.count, &targets.tags)) return rc;
        if (int rc = ASB_create_window(&window)) return rc;
        return ASB_set_window_top_line_bvr(window, targets.tags[0], &top);
    }
};

}  // namespace

JOLV_C_API int sweep_site_arguments(WKF_action_message_t msg) JOLV_GUARD {
    char value[257] = "";
    if (int rc = JOLV_getAHHandlerArgument(&msg, "greeting", value, false)) return rc;
    char shorter[17] = "";
    return JOLV_getAHHandlerArgument2(&msg, "greeting", shorter, false, 16);
} JOLV_GUARD_STATUS

JOLV_C_API int sweep_site_targets(WKF_action_message_t msg) JOLV_GUARD {
    Targets targets;
    return JOLV_getAHTargetObjects(&msg, &targets.job, &targets.count, &targets.tags);
} JOLV_GUARD_STATUS

JOLV_C_API int sweep_site_job_item(WKF_action_message_t msg) JOLV_GUARD {
    Targets targets;
    if (int rc = JOLV_getAHTargetObjects(&msg, &targets.job, &targets.count, &targets.tags)) return rc;
    return JOLV_createJobItem(targets.count, targets.tags, targets.job, "default", "NQPART;NQMASTER", false, true,
                              "ROMB_specification", "convert", "-pdf", "SIGNOFF", "IREV", "IREV", "IREV");
} JOLV_GUARD_STATUS

JOLV_C_API int sweep_site_pack(WKF_action_message_t msg) JOLV_GUARD {
    Window bom;
    if (int rc = bom.open(&msg)) return rc;
    int count = 0;
    tag_t* children = nullptr;
    if (int rc = ASB_line_ask_child_lines(bom.top, &count, &children)) return rc;
    tag_t dataset = NULLTAG;
    int rc = JOLV_ZTR_PackAndResequenceBom2(bom.top, count, children, 1, 1, &dataset);
    HPA_free(children);
    return rc;
} JOLV_GUARD_STATUS

JOLV_C_API int sweep_site_recount_ids(WKF_action_message_t) JOLV_GUARD {
    return JOLV_recount_bom_item_and_rev("000200", "A");
} JOLV_GUARD_STATUS

JOLV_C_API int sweep_site_recount(WKF_action_message_t msg) JOLV_GUARD {
    Window bom;
    if (int rc = bom.open(&msg)) return rc;
    return JOLV_recount_bom(bom.window, bom.top);
} JOLV_GUARD_STATUS

JOLV_C_API int sweep_site_quantity(WKF_action_message_t msg) JOLV_GUARD {
    Window bom;
    if (int rc = bom.open(&msg)) return rc;
    const int quantity = JOLV_calculate_quantity(bom.top, nullptr, 0);
    return quantity < 0 ? quantity : 0;
} JOLV_GUARD_STATUS

JOLV_C_API int sweep_site_unpack(WKF_action_message_t msg) JOLV_GUARD {
    Window bom;
    if (int rc = bom.open(&msg)) return rc;
    return JOLV_unpack_all_lines(bom.top);
} JOLV_GUARD_STATUS
