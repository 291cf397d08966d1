// The BOM view export: window, rule and the transfer mode found without regard to case. The window and
// the session are given back on every return, after a failing call too.
#include "jolv_fct_export_view.hpp"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_occurrences.h>
#include <jolv/jolv_owned_handles.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/asb.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/rvr.h>
#include <velmora/xch.h>

#undef JOLV_FILE
#define JOLV_FILE "jolv_fct_export_view"

namespace {

// The first mode whose name equals the wanted one without regard to case; a failing name query does not
// end the search, its status stays the current one.
int find_mode_ignoring_case(int count, const tag_t* modes, const char* wanted, tag_t* found) {
    int status = 0;
    for (int i = 0; i < count && *found == NULLTAG; ++i) {
        char name[ELM_name_size + 1] = "";
        JOLV_TRACED_CALL(status, ELM_ask_name(modes[i], name));
        if (status != 0) name[0] = '\0';
        if (jolv::iequals(name, wanted)) {
            *found = modes[i];
            JOLV_TRACE("Got it\n");
        }
    }
    return status;
}

// Top line: the view revision of the type when the revision has one, else the revision itself.
int set_top_line(tag_t window, tag_t revision, tag_t bvr) {
    int status = 0;
    tag_t line = NULLTAG;
    if (bvr != NULLTAG) {
        JOLV_TRACED_CALL(status, ASB_set_window_top_line_bvr(window, bvr, &line));
        return status;
    }
    tag_t item = NULLTAG;
    JOLV_TRACED_CALL(status, ART_ask_item_of_rev(revision, &item));
    if (status == 0) JOLV_TRACED_CALL(status, ASB_set_window_top_line(window, item, revision, NULLTAG, &line));
    return status;
}

int export_window(tag_t session, tag_t window, tag_t rule) {
    int status = 0;
    jolv::HpaBlock<tag_t> objects(static_cast<tag_t*>(HPA_alloc(2 * sizeof(tag_t))));
    if (!objects.get()) return HPA_ERR_NO_MEMORY;
    objects[0] = window;
    objects[1] = rule;
    JOLV_TRACED_CALL(status, XCH_session_export_objects(session, 2, objects.get()));
    return status;
}

// Steps after the mode was found: file, mode, window on the revision, rule, export.
int export_structure(tag_t session, tag_t mode, const char* itemId, const char* revId, const char* revRule,
                     const char* viewType, const char* filePath, tag_t** bvrList, int* bvrCount) {
    int status = 0;
    jolv::OwnedWindow owned;
    tag_t& window = owned.tag;
    tag_t revision = NULLTAG, bv = NULLTAG, bvr = NULLTAG, rule = NULLTAG;
    JOLV_TRACED_CALL(status, XCH_session_set_file(session, filePath));
    if (status == 0) JOLV_TRACED_CALL(status, XCH_session_set_transfer_mode(session, mode));
    if (status == 0) JOLV_TRACED_CALL(status, ASB_create_window(&window));
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_ART_find_rev(itemId, revId, &revision));
    if (status == 0)
        JOLV_TRACED_CALL(status, JOLV_GetBVandBVR(revision, &bv, &bvr, bvrList, bvrCount, viewType));
    if (status == 0) status = set_top_line(window, revision, bvr);
    if (status == 0) JOLV_TRACED_CALL(status, RVR_find(revRule, &rule));
    if (status == 0) JOLV_TRACED_CALL(status, ASB_set_window_config_rule(window, rule));
    if (status == 0) JOLV_TRACED_CALL(status, ASB_window_hide_unconfigured(window));
    if (status == 0 && window != NULLTAG && rule != NULLTAG) status = export_window(session, window, rule);
    return status;
}

}  // namespace

// Decision D-WKF-142: the window and the export session are given back on every path.
int JOLV_FCT_ExportView(const char* itemId, const char* revId, const char* transferMode, const char* revRule,
                        const char* viewType, const char* filePath) {
    JOLV_FUNCTION_TRACE("JOLV_FCT_ExportView");
    int status = 0, modeCount = 0, bvrCount = 0;
    jolv::OwnedSession owned;
    tag_t& session = owned.tag;
    tag_t mode = NULLTAG;
    jolv::HpaBlock<tag_t> modes;
    jolv::HpaBlock<tag_t> bvrList;
    JOLV_TRACED_CALL(status, XCH_create_session(&session));
    if (status == 0) {
        JOLV_TRACED_CALL(status, XCH_extent_transfer_modes(&modeCount, &modes.slot()));
        if (status == 0) JOLV_TRACE("Got %d transfer modes\n", modeCount);
    }
    if (status == 0) status = find_mode_ignoring_case(modeCount, modes.get(), transferMode ? transferMode : "", &mode);
    if (mode != NULLTAG && status == 0)
        status =
            export_structure(session, mode, itemId, revId, revRule, viewType, filePath, &bvrList.slot(), &bvrCount);
    JOLV_FUNCTION_EXIT();
    return status;
}
