// The attach handlers and their worker: object-path rows for the mode, evaluated from every input
// attachment, and what is new added to the root task in one call.
#include <jolv/jolv_ah_attach.h>

#include <jolv/jolv_attachments.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_doors.h>
#include <jolv/jolv_fct_dyn_prop.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/qdk.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <strings.h>

#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "jolv_ah_attach.hpp"
#include "jolv_hpa_texts.hpp"
#include "jolv_path_rows.hpp"
#include "jolv_tag_list.hpp"

namespace {

constexpr const char* kRowsName = "JOLV-AH-attach-related-objects";  // every row's configuration name
constexpr const char* kPrimaryHandler = "JOLV-AH-attachPrimaryRelatedObjects";
using jolv::code::kMissingArgument;
constexpr int kTaskAttachment = 9;
// The order matters, because a count selects the leading entries: 2 takes targets and references,
// 3 adds the task attachments. A new kind belongs at the end, or "both" changes its meaning.
int kInputTypes[] = {WKF_target_attachment, WKF_reference_attachment, kTaskAttachment};

using Texts = HpaTexts;
using jolv::HpaBlock;

// What the arguments of one call set.
struct Settings {
    std::string relation;
    // Used when -type is absent or empty, so that the relation alone decides which primary objects
    // are found.
    std::string primaryType = "WorkspaceObject";
    int newType = WKF_target_attachment;
    int inputType = WKF_target_attachment;
    // A count other than 0 takes precedence over inputType, which is why set_input_attachments
    // puts it back to 0 for a single kind.
    int inputTypeCount = 0;  // 2 or 3: that many entries of kInputTypes; 0: inputType alone
    Texts allowed, disallowed;
    bool latestStatusOnly = false;
    std::vector<std::string> rows;
};

int split_statuses(const char* value, Texts* list) {
    // The argument can occur more than once. The texts of the earlier one are released before the
    // split writes new pointers, so the last occurrence counts.
    list->clear();
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_splitItemString(value, ",", &list->count, &list->texts));
    // Decision D-WKF-208: the split's answers for memory running out are 2002 on the error stack
    if (status == 0) return 0;
    // Every failure of the split is reported as memory running out, whatever status the split
    // itself gave.
    jolv::guard::store_no_memory();
    return HPA_ERR_NO_MEMORY;
}

int read_row_preference(const char* name, std::vector<std::string>* rows) {
    Texts values;
    int status = 0;
    // settings: <path_pref>
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(name, &values.count, &values.texts));
    if (status != 0) return status;
    // The preference replaces the rows collected so far, but later -path arguments still add to
    // them. With -path=A, then a preference holding X and Y, then -path=B, the rows are X, Y, B. A
    // failed read returns before this line and leaves the rows alone.
    rows->clear();
    for (int i = 0; i < values.count; ++i)
        if (values.texts[i]) rows->push_back(values.texts[i]);
    return 0;
}

// Text that matches none of the four words, "target" included, changes nothing. Targets are then
// used by default, unless an earlier from_att chose something else.
void set_input_attachments(const char* value, Settings* s) {
    if (jolv::iequals(value, "reference")) {
        s->inputType = WKF_reference_attachment;
        s->inputTypeCount = 0;
    } else if (jolv::iequals(value, "both")) {
        s->inputTypeCount = 2;
    } else if (jolv::iequals(value, "all")) {
        s->inputTypeCount = 3;
    } else if (jolv::iequals(value, "task")) {
        s->inputType = kTaskAttachment;
        s->inputTypeCount = 0;
    }
}

// Applies one argument (value substituted, null when absent); a failing call's status.
int apply_argument(int mode, const char* name, const char* value, Settings* s) {
    // This flag counts by its presence, so it is tested before the null check below, which would
    // otherwise drop it when it comes without a value.
    if (jolv::iequals(name, "latest_status_only")) {
        s->latestStatusOnly = true;
        return 0;
    }
    if (!value) return 0;
    if (jolv::iequals(name, "relation")) {
        s->relation = value;
    } else if (jolv::iequals(name, "type")) {
        if (*value) s->primaryType = value;
    } else if (jolv::iequals(name, "att_type") || jolv::iequals(name, "to_att")) {
        if (jolv::iequals(value, "reference")) s->newType = WKF_reference_attachment;
    } else if (jolv::iequals(name, "from_att")) {
        set_input_attachments(value, s);
    } else if (jolv::iequals(name, "status_allow")) {
        // The status lists are read only in the modes that use them: status_allow and
        // status_disallow for primary objects, status for part family members. In other modes the
        // argument is passed over without an error.
        if (mode == kAttachPrimaryObjects) return split_statuses(value, &s->allowed);
    } else if (jolv::iequals(name, "status_disallow")) {
        if (mode == kAttachPrimaryObjects) return split_statuses(value, &s->disallowed);
    } else if (jolv::iequals(name, "status")) {
        if (mode == kAttachPartfamilyMembers) return split_statuses(value, &s->allowed);
    } else if (jolv::iequals(name, "path")) {
        s->rows.push_back(value);
    } else if (jolv::iequals(name, "path_pref")) {
        return read_row_preference(value, &s->rows);
    }
    return 0;
}

// Reads the handler's arguments into the settings; the root task comes with them.
int read_arguments(const WKF_action_message_t& msg, int mode, tag_t* root, Settings* s) {
    jolv::HandlerArgumentList arguments;
    int status = 0;
    JOLV_TRACED_CALL(status, GetArgumentsFromPrefAndWorkflow(msg.task, root, msg.arguments, &arguments.count,
                                                             &arguments.list));
    for (int i = 0; status == 0 && i < arguments.count; ++i) {
        HpaBlock<char> name, value, substituted;
        JOLV_TRACED_CALL(status, QDK_ask_argument_named_value(arguments.list[i], name.out(), value.out()));
        if (status == 0) {
            JOLV_TRACE("Argument = [%s]\tValue = [%s]\n", name.get() ? name.get() : "", value.get() ? value.get() : "");
            // An argument without a value skips the substitution. substituted then stays null,
            // which is how apply_argument learns that the value is absent.
            if (value.get()) JOLV_TRACED_CALL(status, WKF_substitute_keyword(value.get(), substituted.out()));
        }
        if (status == 0 && name.get()) status = apply_argument(mode, name.get(), substituted.get(), s);
    }
    return status;
}

// The result is kMissingArgument even if storing the error fails; the local status exists for the
// traced call.
int missing_argument(const char* handler, const char* argument) {
    int status = 0;
    JOLV_TRACED_CALL(status, DGN_store_error(DGN_severity_error, kMissingArgument));
    JOLV_ERROR("%s: missing required argument (%s)\n", handler, argument);
    return kMissingArgument;
}

// The one row of modes 1 and 2, in place of any -path or -path_pref rows.
void build_mode_row(int mode, Settings* s) {
    std::string regex;
    CreateRegexForStatusAllowAndDisallow(s->allowed.count, s->allowed.texts, s->disallowed.count,
                                         s->disallowed.texts, &regex);
    JOLV_TRACE("Regex for status allow/disallow: %s\n", regex.c_str());
    // The -path and -path_pref arguments are collected in every mode, so rows given to the other
    // two handlers are dropped here.
    s->rows.clear();
    if (mode == kAttachPrimaryObjects) {
        // With relation R and no -type, the row is "SEC2PRIM:R.WorkspaceObject;;;" followed by the
        // status expression.
        s->rows.push_back("SEC2PRIM:" + s->relation + "." + s->primaryType + ";;;" + regex);
    } else {
        // In this mode apply_argument fills only the allowed list, so the expression never rejects
        // a status by name.
        s->rows.push_back("ITEM->PRIM2SEC:ROMB_reference.Folder->PROP:contents->REV:LATEST;;;" + regex);
    }
}

// The input attachments of the settings and every current attachment of the root task.
int ask_attachments(tag_t root, const Settings& s, int* inputCount, tag_t** inputs, int* currentCount,
                    tag_t** current) {
    int status = 0;
    if (s.inputTypeCount == 0) {
        JOLV_TRACED_CALL(status, WKF_ask_attachments(root, s.inputType, inputCount, inputs));
    } else {
        JOLV_TRACED_CALL(status, JOLV_GetWorkflowAttachments(root, s.inputTypeCount, kInputTypes, inputCount, inputs));
    }
    // All three kinds are asked for, whichever kind serves as input. An object already attached as
    // a reference is therefore not attached again as a target.
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_GetWorkflowAttachments(root, 3, kInputTypes, currentCount, current));
    return status;
}

// Collects, from every input, the objects its rows reach that are not attached yet, each once.
int collect_new_objects(ObjectPathRows* rows, bool latestStatusOnly, int inputCount, const tag_t* inputs,
                        int currentCount, const tag_t* current, HeldTagList* list) {
    // Held as a set, so that each found object is checked by one lookup instead of a walk through
    // all current attachments.
    const std::unordered_set<tag_t> attached(current, current + currentCount);
    int status = 0;
    for (int i = 0; status == 0 && i < inputCount; ++i) {
        std::vector<tag_t> found;
        status = rows->objects_from(inputs[i], kRowsName, latestStatusOnly, &found);
        for (size_t k = 0; status == 0 && k < found.size(); ++k) {
            if (attached.count(found[k])) continue;
            bool added = false;
            JOLV_TRACED_CALL(status, list->add(found[k], &added));
        }
    }
    return status;
}

// Takes the status of the collecting step as well. After a failure there, the count is still
// logged, but the partly filled list is not attached and that status is returned.
int attach_new_objects(tag_t root, int newType, int count, const tag_t* list, int status) {
    JOLV_TRACE("Adding %d new %s attachments\n", count, newType == WKF_target_attachment ? "target" : "reference");
    if (status != 0) return status;
    // WKF_add_attachments expects one type per object, so the single type is repeated: three new
    // targets need three equal entries.
    std::vector<int> types(static_cast<size_t>(count), newType);
    JOLV_TRACED_CALL(status, WKF_add_attachments(root, count, list, types.data()));
    return status;
}

int attach_entry(const char* name, WKF_action_message_t msg, int mode) {
    JOLV_FUNCTION_TRACE(name);
    int status = AttachObjectsToJob(msg, mode);
    JOLV_FUNCTION_EXIT();
    return status;
}

}  // namespace

// The arguments become rows, the rows are evaluated from the inputs, and the new objects are
// attached at the end. Nothing is added to the task until the collecting has finished without a
// failure.
int AttachObjectsToJob(WKF_action_message_t msg, int mode) {
    Settings s;
    tag_t root = NULLTAG;
    int status = read_arguments(msg, mode, &root, &s);
    if (status != 0) return status;
    // Must be tested before build_mode_row, which would otherwise build a row with nothing in the
    // relation's place.
    if (mode == kAttachPrimaryObjects && s.relation.empty()) return missing_argument(kPrimaryHandler, "-relation");
    if (mode == kAttachRelatedObjects && s.rows.empty()) return missing_argument(kRowsName, "-path= or -path_pref=");
    if (mode != kAttachRelatedObjects) build_mode_row(mode, &s);

    ObjectPathRows rows;
    status = rows.parse(s.rows, kRowsName);
    // The root task normally comes with the arguments. It is asked for here only when they left it
    // unset, since all attachment calls below need it.
    if (status == 0 && root == NULLTAG) JOLV_TRACED_CALL(status, WKF_ask_root_task(msg.task, &root));
    int inputCount = 0, currentCount = 0;
    HpaBlock<tag_t> ownedInputs, ownedCurrent;  // freed also when the attaching unwinds
    if (status == 0) status = ask_attachments(root, s, &inputCount, ownedInputs.out(), &currentCount, ownedCurrent.out());
    const tag_t* inputs = ownedInputs.get();
    const tag_t* current = ownedCurrent.get();
    HeldTagList list;
    // If no row could be parsed, the list stays empty, nothing is attached, and the status of the
    // steps before is returned.
    if (status == 0 && rows.valid > 0) {
        try {
            status = collect_new_objects(&rows, s.latestStatusOnly, inputCount, inputs, currentCount, current, &list);
        } catch (const std::bad_alloc&) {
            // The collecting fills standard containers, which throw when memory runs out. The
            // exception becomes a status here, so the partial list takes the same path as after
            // any other failure.
            status = HPA_ERR_NO_MEMORY;
        }
    }
    if (list.count > 0) status = attach_new_objects(root, s.newType, list.count, list.list, status);
    return status;
}

// The three handlers differ only in the name they trace and in the mode, which decides which
// arguments count and where the rows come from.
JOLV_ACTION_HANDLER_OWN_TRACE(JOLV_AH_AttachPrimary, msg) {
    return attach_entry("JOLV_AH_AttachPrimary", msg, kAttachPrimaryObjects);
}

JOLV_ACTION_HANDLER_OWN_TRACE(JOLV_AH_attachPartfamilyMembers, msg) {
    return attach_entry("JOLV_AH_attachPartfamilyMembers", msg, kAttachPartfamilyMembers);
}

JOLV_ACTION_HANDLER_OWN_TRACE(JOLV_AH_attachRelatedObjects, msg) {
    return attach_entry("JOLV_AH_attachRelatedObjects", msg, kAttachRelatedObjects);
}
