// The move and remove handlers and their worker: attachments of the root task chosen by type, view
// type, property values and newest status, then removed or swapped between targets and references.
#include <jolv/jolv_ah_move_attachments.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_doors.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_occurrences.h>
#include <jolv/jolv_patterns.h>
#include <jolv/jolv_status.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/occ.h>
#include <velmora/prv.h>
#include <velmora/wkf.h>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "jolv_ah_handler_args.hpp"
#include "jolv_move_remove.hpp"

#undef JOLV_FILE
// Picks attachments of a job's root task and takes them off it, or swaps them between target and
// reference. The four handlers at the end differ only in the two flags they give
// MoveOrRemoveAttachments, which gathers the arguments in a Selection for process_attachments.
// That lists the attachments of one kind, resolves the view type once, runs is_chosen on each and
// hands the chosen ones to change_attachments as one batch. Nothing is changed until the testing
// has finished, so a failing test leaves the attachments as they were.
#define JOLV_FILE "jolv_ah_remove_bvr"

namespace jolv {
namespace ah {
namespace {

// In include and exclude pairs these two words ask whether the property has a value at all; a
// regex pair takes them as ordinary patterns.
constexpr const char* kNoneValue = "_none_";
constexpr const char* kAnyValue = "_any_";
constexpr const char* kFallbackViewType = "view";

bool empty(const char* text) { return !text || !*text; }

// What the arguments ask for.
struct Selection {
    bool move = false;
    bool viewsOnly = false;
    int kind = WKF_target_attachment;  // the attachments processed
    std::string objectType, viewTypeName, status;
    // attributes[i] belongs to values[i] purely by order of arrival, whatever the kind of value:
    // filter_attr=a, filter_incl=x, filter_attr=b, filter_excl=y gives the pairs (a, x) and (b,
    // y).
    std::vector<std::string> attributes, values;
    std::vector<bool> exclude, regex;

    // Completes the trace texts: "%smoved" reads "moved" when moving and "removed" otherwise.
    const char* re() const { return move ? "" : "re"; }
    const char* kindName() const { return kind == WKF_reference_attachment ? "reference" : "target"; }
    int otherKind() const { return kind == WKF_reference_attachment ? WKF_target_attachment : WKF_reference_attachment; }
};

// The three vectors grow together, so one index fits them all. A null value is stored as an empty
// string and still takes its place in the pairing.
void add_value(Selection* s, const char* value, bool exclude, bool regex) {
    s->values.emplace_back(value ? value : "");
    s->exclude.push_back(exclude);
    s->regex.push_back(regex);
    JOLV_TRACE("Added %svalue [%s] to value list; now %d entries\n",
               regex ? "REGEX-" : exclude ? "EXCLUDE-" : "INCLUDE-", s->values.back().c_str(),
               static_cast<int>(s->values.size()));
}

// Names not handled here are passed over without an error. The traces use s->re(), so the move
// flag must be set before the arguments are read.
void apply_argument(const char* name, const char* value, Selection* s) {
    if (jolv::iequals(name, "from") || jolv::iequals(name, "att_type")) {
        // Only "reference" changes the kind; any other value, null included, leaves it as it is,
        // which is target by default.
        if (value && jolv::iequals(value, "reference")) s->kind = WKF_reference_attachment;
    } else if (jolv::iequals(name, "obj_type") || jolv::iequals(name, "ObjType")) {
        if (empty(value)) return;
        s->objectType = value;
        JOLV_TRACE("Objects of type %s will be %smoved.\n", value, s->re());
    } else if (jolv::iequals(name, "view_type") || jolv::iequals(name, "ViewType")) {
        if (empty(value)) return;
        s->viewTypeName = value;
        // Naming a view type restricts the run to views even for the handlers that start with
        // viewsOnly off.
        s->viewsOnly = true;
        JOLV_TRACE("Views of type %s will be %smoved.\n", value, s->re());
    } else if (jolv::iequals(name, "status")) {
        if (empty(value)) return;
        s->status = value;
        JOLV_TRACE("Limit processing to status=%s will be %smoved.\n", value, s->re());
    } else if (jolv::iequals(name, "filter_attr")) {
        if (!value) return;
        s->attributes.emplace_back(value);
        JOLV_TRACE("Added value [%s] to attribute list; now %d entries\n", value,
                   static_cast<int>(s->attributes.size()));
    } else if (jolv::iequals(name, "filter_incl")) {
        add_value(s, value, false, false);
    } else if (jolv::iequals(name, "filter_excl")) {
        add_value(s, value, true, false);
    } else if (jolv::iequals(name, "filter_regex")) {
        add_value(s, value, false, true);
    }
}

// The view type the views are compared with: the named one, else in views-only mode the platform's
// default, else "view". Nothing with an object type.
int find_view_type(Selection* s, tag_t* viewType) {
    int status = 0;
    *viewType = NULLTAG;
    // An object type takes precedence over the view settings: passes_type_test then leaves isView
    // false, so is_chosen would not use a view type.
    if (!s->objectType.empty()) return 0;
    if (!s->viewTypeName.empty()) {
        s->viewsOnly = true;
        JOLV_TRACED_CALL(status, OCC_find_view_type(s->viewTypeName.c_str(), viewType));
    } else if (s->viewsOnly) {
        JOLV_TRACED_CALL(status, OCC_ask_default_view_type(viewType));
        // The call for the default can succeed and still leave NULLTAG, hence the second lookup by
        // name.
        if (status == 0 && *viewType == NULLTAG) JOLV_TRACED_CALL(status, OCC_find_view_type(kFallbackViewType, viewType));
    }
    return status;
}

// Whether the attachment passes the type test; *isView tells a BOM view or view revision recognised by it.
int passes_type_test(const Selection& s, tag_t object, bool* passes, bool* isView) {
    int status = 0;
    *isView = false;
    *passes = true;
    if (!s.objectType.empty()) {
        JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(object, s.objectType.c_str(), passes, true));
    } else if (s.viewsOnly) {
        // Either class counts as a view; the second call is made only when the first one succeeded
        // and said no.
        JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(object, "PSBOMViewRevision", isView));
        if (status == 0 && !*isView) JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(object, "PSBOMView", isView));
        *passes = *isView;
    }
    return status;
}

// Tests in the order type, properties, view type, newest status. Each step runs only while the
// status is 0 and the object is still chosen, so a rejected attachment costs no further calls.
int is_chosen(const Selection& s, tag_t viewType, tag_t object, bool* chosen) {
    bool isView = false;
    int status = passes_type_test(s, object, chosen, &isView);
    if (status == 0 && *chosen && !s.attributes.empty())
        JOLV_TRACED_CALL(status, CheckFilterValues(object, s.attributes, s.values, s.exclude, s.regex, chosen));
    if (status == 0 && *chosen && isView) {
        *chosen = false;
        // A view must match positively: when the lookup left viewType at NULLTAG, no view is
        // chosen.
        if (viewType != NULLTAG) JOLV_TRACED_CALL(status, JOLV_IsViewOfType(object, viewType, chosen));
    }
    if (status == 0 && *chosen && !s.status.empty()) {
        char newest[33] = "";
        // Only the newest status counts. An attachment without one leaves the buffer empty and is
        // rejected, as an empty name never passes.
        JOLV_TRACED_CALL(status, JOLV_ask_latest_status(object, newest));
        *chosen = status == 0 && *newest && jolv::iequals(newest, s.status.c_str());
    }
    // A test may have set the flag before a later call failed; clearing it keeps the caller from
    // collecting the object.
    if (status != 0) *chosen = false;
    return status;
}

// Removes the chosen attachments and, when moving, adds them back with the other type. When that adding
// fails they are added back with their old type, so that the job loses none, and its failure is returned.
int change_attachments(tag_t root, const Selection& s, const std::vector<tag_t>& chosen) {
    const int count = static_cast<int>(chosen.size());
    int status = 0;
    JOLV_TRACED_CALL(status, WKF_remove_attachments(root, count, chosen.data()));
    if (status != 0 || !s.move) return status;
    // The add call takes one type per attachment, so the same type is repeated: three chosen
    // references become {target, target, target}.
    std::vector<int> types(chosen.size(), s.otherKind());
    JOLV_TRACED_CALL(status, WKF_add_attachments(root, count, chosen.data(), types.data()));
    if (status == 0) return 0;
    std::vector<int> oldTypes(chosen.size(), s.kind);
    int restored = 0;
    JOLV_TRACED_CALL(restored, WKF_add_attachments(root, count, chosen.data(), oldTypes.data()));
    (void)restored;  // logged by the wrapper; the move's own failure is what the caller hears of
    return status;
}

int process_attachments(tag_t root, Selection* s) {
    JOLV_TRACE("Process %s attachments\n", s->kindName());
    int count = 0, status = 0;
    HpaBlock<tag_t> owned;  // freed also when the choosing unwinds
    JOLV_TRACED_CALL(status, WKF_ask_attachments(root, s->kind, &count, owned.out()));
    const tag_t* attachments = owned.get();
    if (status == 0) JOLV_TRACE("Job has [%d] targets\n", count);
    tag_t viewType = NULLTAG;
    if (status == 0) status = find_view_type(s, &viewType);
    std::vector<tag_t> chosen;
    for (int i = 0; status == 0 && i < count; ++i) {
        bool take = false;
        status = is_chosen(*s, viewType, attachments[i], &take);
        if (take) chosen.push_back(attachments[i]);
    }
    // When nothing was chosen the handler succeeds without calling the platform to change
    // anything.
    if (status == 0 && !chosen.empty()) {
        JOLV_TRACE("%soving %d of %d %s attachments\n", s->move ? "M" : "Rem", static_cast<int>(chosen.size()), count,
                   s->kindName());
        status = change_attachments(root, *s, chosen);
    }
    return status;
}

// The property's current value as the filter compares it (HPA, the caller's; may be null).
int ask_filter_value(tag_t object, const char* property, char** value) {
    int status = 0, valueType = 0, max = 0;
    HpaBlock<char> typeName;
    *value = nullptr;
    JOLV_TRACED_CALL(status, PRV_ask_value_type(object, property, &valueType, typeName.out()));
    // max stays 0 for other value types, so only a string property holding a single value is read
    // directly below. String arrays and other types go through the UIF call.
    if (status == 0 && valueType == PRV_string) JOLV_TRACED_CALL(status, PRV_ask_max_num_elements(object, property, &max));
    if (status != 0) return status;
    if (valueType == PRV_string && max == 1) {
        JOLV_TRACED_CALL(status, PRV_ask_value_string(object, property, value));
    } else {
        JOLV_TRACED_CALL(status, PRV_UIF_ask_value(object, property, value));
    }
    return status;
}

// One pair: the current value against a filter value.
int compare_pair(const char* current, const std::string& value, bool exclude, bool regex, bool* match) {
    if (regex) {
        // An empty pattern matches everything, also a property without a value, and the regex call
        // is spared.
        if (value.empty()) return *match = true, 0;
        int status = 0;
        JOLV_TRACED_CALL(status, ApplyRegexToString(current ? current : "", value.c_str(), false, match));
        return status;
    }
    // The special words and the empty cases come before strcmp, which must not see a null current
    // value. Against the filter value "A", a current "A" passes include and fails exclude, "B"
    // does the reverse, and an empty current value fails include and passes exclude.
    if (jolv::iequals(value.c_str(), kNoneValue)) {
        *match = exclude ? !empty(current) : empty(current);
    } else if (value.empty() || jolv::iequals(value.c_str(), kAnyValue)) {
        *match = !empty(current);
    } else if (empty(current)) {
        *match = exclude;
    } else {
        *match = (std::strcmp(current, value.c_str()) == 0) != exclude;
    }
    return 0;
}

}  // namespace

// Pairs are joined by "and". exclude and regex must have an entry for each pair compared. Without
// attributes everything matches; with attributes but no values nothing does.
int CheckFilterValues(tag_t object, const std::vector<std::string>& attributes, const std::vector<std::string>& values,
                      const std::vector<bool>& exclude, const std::vector<bool>& regex, bool* match) {
    *match = attributes.empty();
    const size_t pairs = std::min(attributes.size(), values.size());
    int status = 0;
    // match starts out false when there are attributes, so the first pair is let in by i == 0;
    // after that the first mismatch ends the loop.
    for (size_t i = 0; status == 0 && i < pairs && (i == 0 || *match); ++i) {
        HpaBlock<char> current;  // freed also when the comparison unwinds
        status = ask_filter_value(object, attributes[i].c_str(), current.out());
        if (status == 0) status = compare_pair(current.get(), values[i], exclude[i], regex[i], match);
    }
    if (status != 0) *match = false;
    return status;
}

// If no argument sets a criterion and viewsOnly is off, all targets pass the tests and are moved
// or removed.
int MoveOrRemoveAttachments(const WKF_action_message_t& msg, bool move, bool viewsOnly) {
    Selection s;
    s.move = move;
    s.viewsOnly = viewsOnly;
    HandlerArguments arguments;
    int status = read_handler_arguments(msg, &arguments);
    if (status == 0) {
        JOLV_TRACE("Number of AH arguments = [%d]\n", arguments.count);
        status = for_each_argument(arguments, [&s](const char* name, const char* value) {
            apply_argument(name, value, &s);
            return 0;
        });
    }
    return status == 0 ? process_attachments(arguments.root, &s) : status;
}

}  // namespace ah
}  // namespace jolv

JOLV_ACTION_HANDLER(JOLV_AH_MoveAttachments, msg) {
    return jolv::ah::MoveOrRemoveAttachments(msg, true, false);
}

JOLV_ACTION_HANDLER(JOLV_AH_move_bvr, msg) {
    return jolv::ah::MoveOrRemoveAttachments(msg, true, true);
}

// The arguments can widen or redirect this: without status it does not look at statuses, and
// from=reference makes it work on references.
JOLV_ACTION_HANDLER(JOLV_AH_removeTargetsWithStatus, msg) {
    return jolv::ah::MoveOrRemoveAttachments(msg, false, false);
}

JOLV_ACTION_HANDLER(JOLV_AH_remove_bvr, msg) {
    return jolv::ah::MoveOrRemoveAttachments(msg, false, true);
}
