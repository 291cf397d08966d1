// JOLV-AH-setBomPrecise: switches the job's target view revisions precise (the default) or imprecise
// through a BOM window on each, under the given revision rule or the window's own.
#include <jolv/jolv_bom_handlers.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_doors.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_occurrences.h>
#include <jolv/jolv_owned_handles.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/asb.h>
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/occ.h>
#include <velmora/prv.h>
#include <velmora/rvr.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "jolv_ah_handler_args.hpp"

#undef JOLV_FILE
#define JOLV_FILE "jolv_ah_set_bom_precise"

namespace {

constexpr const char* kHandlerName = "JOLV_AH_set_bom_precise";
using jolv::code::kInvalidArgument;
// Shown when the argument's name is not known; kUsageInvalidValue goes with a known name whose
// value is not accepted.
const char* const kUsageUnknownName =
    "Usage: [-RevRule=<revision rule>] [-ViewType=<view type>] [-precise={true|false}]\n";
const char* const kUsageInvalidValue =
    "Usage: [-[RevRule|-revision_rule|-rev_rule]=<revision rule>] [-ViewType=<view type>] [-precise={true|false}]\n";

// One instance per handler run: store_argument fills it from all arguments before the first target
// is visited, and from then on it is only read. The initial values are what counts when an
// argument is absent: switch to precise, no rule, no filter by view type.
struct Settings {
    bool precise = true;
    tag_t rule = NULLTAG;
    // Decides in switch_in_window whether the rule is set on the window or the window keeps its
    // own.
    bool ruleFound = false;
    // An empty viewTypeName lets view revisions of every type through.
    std::string ruleName, viewTypeName;
};

bool is_one_of(const char* text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (jolv::iequals(text, w)) return true;
    return false;
}

// Returns the code it stored, so that store_argument can pass it on; the non-zero result ends the
// argument walk before any target is touched.
int refuse(const char* name, const char* usage) {
    JOLV_ERROR("Invalid argument to handler \"%s\": \"%s\"\n", kHandlerName, name);
    JOLV_ERROR("%s", usage);
    DGN_store_error_s1(DGN_severity_error, kInvalidArgument, "JOLV-AH-setBomPrecise Invalid Argument!");
    return kInvalidArgument;
}

// Called once per argument. A repeated argument overwrites the earlier one, except that a rule
// argument without a value leaves an earlier rule in place.
int store_argument(Settings& s, const char* name, const char* value) {
    int status = 0;
    if (is_one_of(name, {"RevRule", "revision_rule", "rev_rule"})) {
        if (!value || !*value) return 0;
        s.ruleName = value;
        JOLV_TRACED_CALL(status, RVR_find(value, &s.rule));
        // An error from RVR_find ends the handler, but an answer of 0 with NULLTAG does not: the
        // targets are then switched under the window's own rule.
        s.ruleFound = status == 0 && s.rule != NULLTAG;
        return status;
    }
    if (is_one_of(name, {"view_type", "ViewType"})) {
        s.viewTypeName = value ? value : "";
        return 0;
    }
    // The name is compared exactly here, unlike the two above: "Precise" is refused as an unknown
    // name.
    if (std::strcmp(name, "precise") != 0) return refuse(name, kUsageUnknownName);
    if (value && is_one_of(value, {"true", "yes", "y"})) {
        s.precise = true;
    } else if (value && is_one_of(value, {"false", "n", "no"})) {
        s.precise = false;
    } else {
        // Reached for a missing value too: the argument needs one of the six words, so naming it
        // alone does not mean true.
        int refused = refuse(name, kUsageInvalidValue);
        JOLV_TRACE("JOLV_AH_set_bom_precise -> ERROR  Invalid argument!\n");
        return refused;
    }
    return 0;
}

// Prefix for the "%sPRECISE" traces: false gives "IMPRECISE", true gives "PRECISE".
const char* im(bool precise) { return precise ? "" : "IM"; }

// Sets the precise flag of the view revision's top line in a window of its own and saves the window.
int switch_in_window(const Settings& s, tag_t bvr, std::string* ruleName) {
    int status = 0;
    jolv::OwnedWindow owned;  // closed on every path, also when the switch unwinds
    tag_t window = NULLTAG, topLine = NULLTAG;
    // From here each step runs only while status is 0, so a failure anywhere skips the save and
    // the window is closed without it.
    JOLV_TRACED_CALL(status, ASB_create_window(&owned.tag));
    window = owned.tag;
    if (status == 0) JOLV_TRACED_CALL(status, ASB_set_window_top_line_bvr(window, bvr, &topLine));
    if (status == 0 && s.ruleFound) {
        JOLV_TRACED_CALL(status, ASB_set_window_config_rule(window, s.rule));
    } else if (status == 0) {
        // The window's own rule is asked for only to name it in the caller's trace. The name
        // replaces whatever the caller passed in, so a configured rule that was not found is not
        // reported as the one used; without a rule the name becomes empty.
        tag_t rule = NULLTAG;
        jolv::HpaBlock<char> name;
        JOLV_TRACED_CALL(status, ASB_ask_window_config_rule(window, &rule));
        if (status == 0 && rule != NULLTAG) JOLV_TRACED_CALL(status, PRV_ask_value_string(rule, "object_string", name.out()));
        if (status == 0) *ruleName = name.get() ? name.get() : "";
    }
    if (status == 0) JOLV_TRACED_CALL(status, ASB_line_set_precise(topLine, s.precise));
    if (status == 0) JOLV_TRACED_CALL(status, ASB_save_window(window));
    return status;
}

// Returns 0 both for a switched target and for one that is passed over, so a job may mix view
// revisions with other objects. A non-zero result ends the walk in for_each_target; the targets
// before it have been saved by then and stay switched.
int switch_target(const Settings& s, tag_t target) {
    int status = 0;
    bool isBvr = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(target, "PSBOMViewRevision", &isBvr));
    if (status != 0 || !isBvr) return status;
    if (!s.viewTypeName.empty()) {
        bool matches = false;
        JOLV_TRACED_CALL(status, JOLV_IsViewOfType(target, s.viewTypeName.c_str(), &matches));
        if (status != 0) return status;
        if (!matches) {
            JOLV_TRACE("View type did not match - SKIPPING!\n");
            return 0;
        }
    }
    bool precise = false;
    JOLV_TRACED_CALL(status, OCC_ask_is_bvr_precise(target, &precise));
    // A view revision already in the wanted state is left alone: with both flags true the function
    // returns 0 here and neither opens a window nor saves.
    if (status != 0 || precise == s.precise) return status;
    JOLV_TRACE("BVR is %sPRECISE, should be %sPRECISE\n", im(precise), im(s.precise));
    // A copy, because the settings are shared by all targets and switch_in_window may put the
    // window's rule name in its place.
    std::string ruleName = s.ruleName;
    status = switch_in_window(s, target, &ruleName);
    if (status != 0) return status;
    jolv::HpaBlock<char> bvrName;
    // The switch is saved by now and the name serves only the trace, yet a failure to read it is
    // returned and ends the walk.
    JOLV_TRACED_CALL(status, PRV_ask_value_string(target, "object_string", bvrName.out()));
    if (status == 0) {
        JOLV_TRACE("BVR [%s] umgeschaltet auf %sPRECISE !\n", bvrName.get() ? bvrName.get() : "", im(s.precise));
        JOLV_TRACE("Verwendete Konfigurationsregel: [%s].\n", ruleName.c_str());
    }
    return status;
}

// The arguments come first for two reasons: a refused one must stop the handler before any view
// revision changes, and the reader fills arguments.root, from which the targets are taken.
int set_precise(WKF_action_message_t& msg) {
    jolv::ah::HandlerArguments arguments;
    Settings s;
    int status = jolv::ah::read_each_argument(
        msg, &arguments, [&s](const char* name, const char* value) { return store_argument(s, name, value); });
    if (status != 0) return status;
    // With false, a job without targets still ends in kNoTargets, but for_each_target puts no
    // entry on the error stack for it.
    return jolv::ah::for_each_target(arguments.root, false, [&s](tag_t target) { return switch_target(s, target); });
}

}  // namespace

JOLV_ACTION_HANDLER(JOLV_AH_set_bom_precise, msg) {
    return set_precise(msg);
}
