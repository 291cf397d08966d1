// The ERP status check (JOLV-RH-checkErpStatus): every first-level component of each target
// revision's view revision must carry a value in the flag property that marks it as known to ERP.
#include <jolv/jolv_doors.h>
#include <jolv/jolv_rh_erp_publish.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_occurrences.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/occ.h>
#include <velmora/prv.h>
#include <velmora/wkf.h>

#include <cstdio>
#include <string>
#include <strings.h>

#include "jolv_rule_arguments.hpp"

namespace {

constexpr const char* kTraceName = "jolv_rh_check_erp_status";
using jolv::code::kNotInErp;
constexpr size_t kMessageMax = 1024;

struct ErpSettings {
    std::string viewType, altViewType, flagProperty;
};

int read_argument(const char* name, const char* value, ErpSettings* s) {
    std::string* place = nullptr;
    if (jolv::iequals(name, "view_type") || jolv::iequals(name, "ViewType")) place = &s->viewType;
    else if (jolv::iequals(name, "alt_view_type") || jolv::iequals(name, "AltViewType")) place = &s->altViewType;
    else if (jolv::iequals(name, "flag_prop")) place = &s->flagProperty;
    if (place) *place = value ? value : "";
    return 0;
}

// Stores the warning on the component whose flag is empty; the status of the store.
int report_component(tag_t child, bool isItem, tag_t revision) {
    tag_t item = child;
    if (!isItem) {
        int itemStatus = 0;  // only reported: the id stays empty without an item
        JOLV_TRACED_CALL(itemStatus, ART_ask_item_of_rev(revision, &item));
    }
    char id[ART_id_size + 1] = "";
    if (item != NULLTAG) ART_ask_id(item, id);
    char text[kMessageMax + 1];
    std::snprintf(text, sizeof text, "Component <%s> not yet present in ERP system", id);
    int status = 0;
    JOLV_TRACED_CALL(status, DGN_store_error_s1(DGN_severity_warning, kNotInErp, text));
    return status;
}

// The flag of one occurrence's component: true in *missing when it is empty.
int check_component(tag_t bvr, tag_t occurrence, const ErpSettings& s, bool* missing) {
    int status = 0;
    tag_t child = NULLTAG, revision = NULLTAG;
    bool isItem = false;
    JOLV_TRACED_CALL(status, OCC_ask_occurrence_child(bvr, occurrence, &child, nullptr));
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(child, "Item", &isItem));
    if (status == 0 && isItem) JOLV_TRACED_CALL(status, ART_ask_latest_rev(child, &revision));
    else revision = child;
    if (status != 0) return status;
    // Decision D-WKF-210: every block of these checks is held by its owner, given back when a trace line throws.
    jolv::HpaText flag;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(revision, s.flagProperty.c_str(), flag.out()));
    *missing = status == 0 && !*flag.c_str();
    flag.reset();
    if (*missing) status = report_component(child, isItem, revision);
    return status;
}

// The view revision of the view type, else of the alternative one (without it the default type).
int target_bvr(tag_t target, const ErpSettings& s, tag_t* bvr) {
    int status = 0, count = 0;
    tag_t view = NULLTAG;
    jolv::HpaBlock<tag_t> list;
    JOLV_TRACED_CALL(status, JOLV_GetBVandBVR(target, &view, bvr, &list.slot(), &count, s.viewType.c_str()));
    if (status == 0 && *bvr == NULLTAG)
        JOLV_TRACED_CALL(status, JOLV_GetBVandBVR(target, &view, bvr, &list.slot(), &count,
                                                  s.altViewType.empty() ? nullptr : s.altViewType.c_str()));
    return status;
}

// Every first-level component of one target; *decision becomes no-go at a component without flag.
int check_target(tag_t target, const ErpSettings& s, WKF_decision_t* decision) {
    int status = 0, count = 0;
    bool isRevision = false;
    tag_t bvr = NULLTAG;
    jolv::HpaBlock<tag_t> occurrences;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(target, "ItemRevision", &isRevision));
    if (status != 0 || !isRevision) return status;
    status = target_bvr(target, s, &bvr);
    if (status != 0 || bvr == NULLTAG) return status;
    JOLV_TRACED_CALL(status, OCC_list_occurrences_of_bvr(bvr, &count, occurrences.out()));
    for (int i = 0; status == 0 && i < count; ++i) {
        bool missing = false;
        status = check_component(bvr, occurrences[i], s, &missing);
        if (missing) *decision = WKF_nogo;
    }
    return status;
}

WKF_decision_t check(WKF_rule_message_t msg) {
    RuleArguments args;
    ErpSettings s;
    tag_t job = NULLTAG;
    int status = ReadRuleArguments(msg, &args, &job);
    if (status == 0)
        status = VisitRuleArguments(
            args, [&s](const char* name, const char* value) { return read_argument(name, value, &s); }, true, false);
    WKF_decision_t decision = WKF_go;
    if (status == 0 && (s.viewType.empty() || s.flagProperty.empty())) {
        JOLV_ERROR("Missing required argument\n");
        JOLV_ERROR("Usage: -view_type= -flag_prop= [-alt_view_type] \n");
        return WKF_go;
    }
    int count = 0;
    jolv::HpaBlock<tag_t> targets;
    if (status == 0)
        JOLV_TRACED_CALL(status, WKF_ask_attachments(args.root, WKF_target_attachment, &count, targets.out()));
    if (status == 0) JOLV_TRACE("no. of targets found : %d\n", count);
    for (int i = 0; status == 0 && decision == WKF_go && i < count; ++i) status = check_target(targets[i], s, &decision);
    targets.reset();
    if (status != 0) {
        JOLV_TRACE("decision will be NO GO \n");
        char text[kMessageMax + 1];
        std::snprintf(text, sizeof text, "%s: Error %d encountered !\n", kTraceName, status);
        int stored = 0;  // a failing store is logged by the wrapper; the decision is no-go either way
        JOLV_TRACED_CALL(stored, DGN_store_error_s1(DGN_severity_error, status, text));
        decision = WKF_nogo;
    }
    return decision;
}

}  // namespace

JOLV_RULE_HANDLER_AS(JOLV_RH_check_erp_status, kTraceName, nullptr, msg) {
    return check(msg);
}
