// The form and object field check handlers: the arguments, the walk over the targets, the check of
// one target with its field lists from the site preferences, and the error dataset.
#include <jolv/jolv_doors.h>
#include <jolv/jolv_rh_check_form.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_error.h>
#include <jolv/jolv_forms.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_related.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_text_datasets.h>
#include <jolv/jolv_traced_call.h>
#include <jolv/jolv_whole_file.hpp>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/frm.h>
#include <velmora/fxr.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/qdk.h>
#include <velmora/vl.h>

#include <regex.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "jolv_ah_handler_args.hpp"
#include "jolv_check_form.hpp"
#include "jolv_run_tmp_dir.hpp"

namespace {

using jolv::code::kFormSummaryToDatasets;
using jolv::code::kFormSummaryOnStack;
using jolv::code::kFormFieldMessage;
using jolv::code::kMissingArgument;
using jolv::code::kGeneralError;
// Both ways of making the error dataset, on an object and on the job, use this one description,
// which is why it names both handlers.
constexpr const char* kDatasetDescription = "ERRORS: JOLV-RH-checkForm / JOLV-RH-checkObject";
// Starting value of infoName. It stays in place for a target that is neither a workspace object
// nor an item or revision, so a dataset made for such a target still has a name.
constexpr const char* kNoWorkspaceName = "JOLV-RH-check-form";
constexpr const char* kErrorExit = "JOLV_RH_check_fields_internal -> ERROR";

// Null becomes the empty text. The cap matters to label_message, whose buffer is sized for texts
// of at most kCheckFieldsTextMax.
std::string cut(const char* text) { return jolv::cut_text(text ? text : "", kCheckFieldsTextMax); }

// An empty value is neither yes nor no: "must" with an empty value is therefore off, while "stop"
// with an empty value stays on, because stop is the negation of begins_with_no.
bool begins_with_yes(const char* value) { return value[0] == 'Y' || value[0] == 'y'; }
bool begins_with_no(const char* value) { return value[0] == 'N' || value[0] == 'n'; }
// Fills the gap in the trace format "WKF_%sgo", giving WKF_nogo or WKF_go.
const char* go_text(WKF_decision_t d) { return d == WKF_nogo ? "no" : ""; }
const char* decision_name(WKF_decision_t d) { return d == WKF_nogo ? "WKF_nogo" : "WKF_go"; }

// A POSIX extended pattern; false when it does not compile.
class Pattern {
public:
    // REG_NOSUB because only match or no match is wanted; matches() accordingly passes no match
    // array to regexec.
    explicit Pattern(const std::string& text) : ok_(regcomp(&re_, text.c_str(), REG_EXTENDED | REG_NOSUB) == 0) {}
    ~Pattern() {
        // After a failed regcomp the contents of re_ are undefined, so regfree may only run on a
        // pattern that compiled.
        if (ok_) regfree(&re_);
    }
    // re_ owns memory from regcomp; a copy would lead to a second regfree of the same memory.
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    bool compiled() const { return ok_; }
    // The search is not anchored: the pattern "A1" matches "XA12", and only "^A1$" demands the
    // whole text. A pattern that did not compile matches nothing, so a caller that must tell the
    // two cases apart asks compiled() as well.
    bool matches(const std::string& text) const { return ok_ && regexec(&re_, text.c_str(), 0, nullptr, 0) == 0; }

private:
    regex_t re_;
    bool ok_;
};

// A list of HPA texts in an HPA array, as the preference reader hands it out.
struct TextList {
    int count = 0;
    char** texts = nullptr;
    TextList() = default;
    TextList(const TextList&) = delete;  // the owner of the texts: a copy would free them twice
    TextList& operator=(const TextList&) = delete;
    ~TextList() { clear(); }
    // Resetting both members after the free lets the same list be filled again and keeps the
    // destructor from freeing the texts a second time.
    void clear() {
        jolv::free_text_array(count, texts);
        count = 0;
        texts = nullptr;
    }
};

// ---- One target ------------------------------------------------------------------------------

// The state of the check of one target: after a failed call the later calls are skipped.
struct TargetCheck {
    tag_t target = NULLTAG;
    // Held by reference, so the arguments must outlive this object; ProcessTargetObject keeps its
    // own copy of them for the whole check.
    const CheckFieldsArguments& args;
    bool datasetMode = false;
    bool formMode = false;
    // The first error code of the check. JOLV_CHECK_CALL runs a call only while this is 0, so a
    // later step cannot overwrite the code, and ProcessTargetObject looks at it once more for the
    // out of memory case.
    int status = 0;
    jolv::WholeFile file;  // the error file (with lOutputToFile)
    std::string filePath;
    std::string className;
    bool isWorkspace = false, isRevision = false, isItem = false, isDataset = false;
    std::string infoName;
    std::string itemType;
    // Set only for item and revision targets: the target itself, or the item the revision belongs
    // to.
    tag_t item = NULLTAG;
    tag_t looked = NULLTAG;  // the object whose fields are tested
    // A finding about the target, such as an empty field or a wrong class. It is kept apart from
    // status, which tells of a call that failed.
    bool objectFailed = false;

    TargetCheck(tag_t t, const CheckFieldsArguments& a) : target(t), args(a) {}
    const char* label() const { return args.lStop ? "Error" : "Warning"; }
    // With stop=no a failed target still yields go, and the messages are labelled "Warning"
    // instead of "Error".
    WKF_decision_t failed_decision() const { return args.lStop ? WKF_nogo : WKF_go; }

    void report(const std::string& message) {
        if (args.lOutputToFile) {
            file.put(message);
        } else {
            // Decision D-WKF-150: the message is an argument of "%s", never the format.
            OutputError(false, kFormFieldMessage, DGN_severity_warning, nullptr, "%s", message.c_str());
        }
    }
    // True when the error file (if there is one) was written whole.
    bool close_file() { return !file.is_open() || file.close_reporting(filePath); }
};

// An error file that cannot be opened, or could not be written whole: the line and error 2010 with it.
void report_unwritable_file(const std::string& path) {
    // One text serves both the log and the error stack. A very long path is cut to fit the buffer,
    // and the path goes through "%s", so a percent sign in it does no harm.
    char text[512];
    std::snprintf(text, sizeof text, "cannot open file %s\n", path.c_str());
    JOLV_ERROR("%s", text);
    DGN_store_error_s1(DGN_severity_error, kGeneralError, text);
}

// The call's arguments are not evaluated either once the status is set, so the output variables of
// a skipped call keep their initial values. Callers therefore initialise them and test the status
// before trusting a result. The do/while form makes the macro a single statement, usable in an
// if/else without braces.
#define JOLV_CHECK_CALL(c, call) \
    do {                         \
        if ((c).status == 0) JOLV_TRACED_CALL((c).status, call); \
    } while (0)

// The format takes the label first and then up to two texts; printf ignores arguments the format
// does not use, so "<%s>: config error" works with the same call. Callers pass literals as the
// format, never text from preferences or arguments, and cut the inserted texts first. The buffer
// has room for three such texts and the fixed words.
std::string label_message(const char* label, const char* format, const char* a = "", const char* b = "") {
    char buffer[3 * kCheckFieldsTextMax + 256];
    std::snprintf(buffer, sizeof buffer, format, label, a, b);
    return buffer;
}

// Collects what the later steps branch on: class name, the four class flags and a first infoName.
// It must run before the target's object is looked for. For items and revisions
// find_object_of_item later replaces infoName with the ids.
void classify(TargetCheck& c) {
    tag_t classId = NULLTAG;
    // Decision D-WKF-211: each block of the field check is held by its owner, given back when the check unwinds.
    jolv::HpaText name;
    JOLV_CHECK_CALL(c, KDB_class_of_instance(c.target, &classId));
    JOLV_CHECK_CALL(c, KDB_name_of_class(classId, name.out()));
    c.className = name.c_str();
    name.reset();
    JOLV_TRACE("class name <%s>\n", c.className.c_str());
    JOLV_CHECK_CALL(c, JOLV_isWorkspaceObject(c.target, &c.isWorkspace));
    JOLV_CHECK_CALL(c, JOLV_isObjectOfClass(c.target, "ItemRevision", &c.isRevision));
    JOLV_CHECK_CALL(c, JOLV_isObjectOfClass(c.target, "Item", &c.isItem));
    JOLV_CHECK_CALL(c, JOLV_isObjectOfClass(c.target, "Dataset", &c.isDataset));
    c.infoName = kNoWorkspaceName;
    if (c.isWorkspace) {
        // The extra byte is for the terminating zero, and the empty start value keeps the text
        // valid if the call is skipped or fails.
        char objectName[ELM_name_size + 1] = "";
        JOLV_CHECK_CALL(c, ELM_ask_name(c.target, objectName));
        c.infoName = cut(objectName);
    }
}

// The first form among the related objects (of the master-form relation with "$MASTER").
void find_related_form(TargetCheck& c, tag_t owner) {
    // The owner is the revision or the item, as the caller decides. The result goes to c.looked,
    // which stays NULLTAG when nothing fits; the caller takes that as "no object".
    int count = 0;
    jolv::HpaBlock<tag_t> related;
    const CheckFieldsArguments& a = c.args;
    JOLV_CHECK_CALL(c,
                    JOLV_GetAttachedObjs(owner, a.iIsMasterForm ? "ROMB_master_form" : nullptr, &count, related.out()));
    JOLV_TRACE("Now processing attachments for %s%s: InfoDatasetName=%s, Look for FormType=%s\n", "Item",
               owner == c.item ? "" : "Revision", c.infoName.c_str(), a.szObjToCheckType.c_str());
    // Setting c.looked ends the loop, so the first fitting form wins and further ones are not
    // tested.
    for (int i = 0; c.status == 0 && i < count && !c.looked; ++i) {
        bool workspace = false, form = false, ofType = false;
        JOLV_CHECK_CALL(c, JOLV_isWorkspaceObject(related[i], &workspace));
        if (c.status != 0) break;
        if (!workspace) {
            JOLV_TRACE("%d is NOT a workspace object, skipping.\n", static_cast<int>(related[i]));
            continue;
        }
        JOLV_CHECK_CALL(c, JOLV_isObjectOfClass(related[i], "Form", &form));
        // With "$MASTER" the relation already selects the form, and "$MASTER" is no type name, so
        // the type is only asked for in the other case.
        if (form && !a.iIsMasterForm) JOLV_CHECK_CALL(c, JOLV_isObjectOfType(related[i], a.szObjToCheckType.c_str(), &ofType));
        if (c.status == 0 && form && (ofType || a.iIsMasterForm)) {
            JOLV_TRACE("Found a form with type <%s> \n", a.szObjToCheckType.c_str());
            c.looked = related[i];
        }
    }
}

// Tells ProcessTargetObject how to go on: FieldTest tests the fields of c.looked, NoObject may
// report a missing form, and Result ends the target with the decision reached so far, without
// testing any field.
enum class Next { FieldTest, NoObject, Result };

// An item or revision target (or any target outside dataset mode): what is looked at.
Next find_object_of_item(TargetCheck& c, WKF_decision_t* decision) {
    // The order of the tests matters: class first, then the only_for_rev restriction, then the
    // type of the target itself, and only if that does not fit, the attached forms. *decision is
    // written only where the function settles it; otherwise the caller's go stays.
    const CheckFieldsArguments& a = c.args;
    if (!c.isItem && !c.isRevision) {
        // With only_i_ir a target of another class is a failure; without it the target is passed
        // over. Both ways end in NoObject, so in item mode "must" can still add the message about
        // the missing form.
        if (a.lOnlyItemOrRev) {
            char buffer[kCheckFieldsTextMax * 2 + 96];
            std::snprintf(buffer, sizeof buffer, "Object <%s> is not an instance of class <%s> or <%s>\n",
                          c.className.c_str(), "Item", "ItemRevision");
            JOLV_TRACE("%s", buffer);
            c.report(buffer);
            // ProcessTargetObject turns this into the failure flag, since test_fields, which
            // otherwise does so, is not reached from here.
            c.objectFailed = true;
            *decision = c.failed_decision();
        }
        JOLV_TRACE("Current target (%d) not <%s> or <%s>: skipping it!\n", static_cast<int>(c.target), "Item",
                   "ItemRevision");
        return Next::NoObject;
    }
    char revId[ART_id_size + 1] = "";
    c.item = c.target;
    if (c.isRevision) {
        JOLV_CHECK_CALL(c, ART_ask_item_of_rev(c.target, &c.item));
        JOLV_CHECK_CALL(c, ART_ask_rev_id(c.target, revId));
        // Example: with only_for_rev=A a target revision "B" ends here with go and none of its
        // fields are read. Item targets have no revision id and are not restricted by this
        // argument.
        if (a.lOnlyForRevGiven) {
            JOLV_TRACE("OnlyForRev is specified: Comparing rev ids [%s] <-> [%s]\n", revId, a.szOnlyForRev.c_str());
            if (a.szOnlyForRev != revId) {
                *decision = WKF_go;
                return Next::Result;
            }
        }
    }
    char itemId[ART_id_size + 1] = "";
    char itemType[ART_type_size + 1] = "";
    JOLV_CHECK_CALL(c, ART_ask_id(c.item, itemId));
    JOLV_CHECK_CALL(c, ART_ask_type(c.item, itemType));
    c.itemType = itemType;
    // For item 000123 and revision A this gives "000123/A", or "000123" for an item target or with
    // check_type_item. The filter preference is matched against this text and the error dataset is
    // named after it. The temporary string lives until the whole expression ends, so its c_str()
    // is still valid inside cut().
    c.infoName = cut(c.isRevision && !a.lCheckTypeItem ? (std::string(itemId) + "/" + revId).c_str() : itemId);
    bool ofType = false;
    JOLV_CHECK_CALL(c, JOLV_isObjectOfTypeExt(c.target, a.szObjToCheckType.c_str(), &ofType, true));
    if (c.status == 0 && ofType) {
        // With check_type_item the fields are read from the item even when the target is a
        // revision.
        c.looked = a.lCheckTypeItem ? c.item : c.target;
        JOLV_TRACE("Found an Item%s with type <%s>, InfoDatasetName=%s\n", c.isRevision ? "Revision" : "",
                   a.szObjToCheckType.c_str(), c.infoName.c_str());
        return Next::FieldTest;
    }
    // The same choice for forms: those at the revision, unless the target is an item or
    // check_type_item asks for the item.
    find_related_form(c, c.isRevision && !a.lCheckTypeItem ? c.target : c.item);
    return c.looked ? Next::FieldTest : Next::NoObject;
}

// A dataset target in dataset mode: the form it keeps under the named reference.
Next find_object_of_dataset(TargetCheck& c) {
    // None of the early ends is a finding: a dataset of another type, or one without the form,
    // yields Result and the caller's decision stays go.
    const CheckFieldsArguments& a = c.args;
    bool ofType = false;
    JOLV_TRACE("Looking for form as named reference under Dataset:\n");
    JOLV_CHECK_CALL(c, JOLV_isObjectOfType(c.target, a.szDatasetType.c_str(), &ofType));
    JOLV_TRACE("Target is %sof type <%s>\n", ofType ? "" : "NOT ", a.szDatasetType.c_str());
    if (c.status != 0 || !ofType) return Next::Result;
    JOLV_TRACE("Looking for type <%s>\n", a.szDatasetType.c_str());
    JOLV_CHECK_CALL(c, JOLV_GetNamedRefForm(c.target, a.szReference.c_str(), &c.looked, false));
    if (c.status != 0 || !c.looked) return Next::Result;
    JOLV_TRACE("Found [%s], iFormFound = %d\n", a.szReference.c_str(), 1);
    return Next::FieldTest;
}

// Common stem of the preference names. Alias "abc" gives "JOLV_check_form_abc" for the form
// handler and "JOLV_check_object_abc" for the object handler, so the two can be set up
// independently under one alias.
std::string preference_base(const TargetCheck& c) {
    return std::string(c.formMode ? "JOLV_check_form_" : "JOLV_check_object_") + c.args.szAlias;
}

// The field list of the preferences; false when the filter keeps the fields from being tested.
bool read_field_list(TargetCheck& c, TextList* fields) {
    JOLV_TRACE("Perform search with fields from site preferences \n");
    // Two steps: the list is sought under the specific name, then under the plain one; after that
    // the filter decides whether this target is tested. For alias "abc" and item type "Part" the
    // names are JOLV_check_form_abc_Part and then JOLV_check_form_abc. The item type takes
    // precedence over the dataset type.
    std::string base = preference_base(c);
    std::string first = base;
    if (!c.itemType.empty())
        first = base + "_" + c.itemType;
    else if (c.datasetMode)
        first = base + "_" + c.args.szDatasetType;
    // settings: JOLV_check_form_<alias>_<item type> JOLV_check_object_<alias>_<item type>
    // settings: JOLV_check_form_<alias>_<dataset type> JOLV_check_object_<alias>_<dataset type>
    JOLV_CHECK_CALL(c, JOLV_GetPreferenceArray(first.c_str(), &fields->count, &fields->texts));
    JOLV_TRACE("szPrefName=%s: Number of fields = [%d]\n", first.c_str(), fields->count);
    // When neither type is known, first equals base and the same preference would only be read
    // twice.
    if (fields->count == 0 && first != base) {
        // Frees what the first read may have left before the second one overwrites the pointer.
        fields->clear();
        // settings: JOLV_check_form_<alias> JOLV_check_object_<alias>
        JOLV_CHECK_CALL(c, JOLV_GetPreferenceArray(base.c_str(), &fields->count, &fields->texts));
        JOLV_TRACE("szPrefName=%s: Number of fields = [%d]\n", base.c_str(), fields->count);
    }
    // Only a warning: the empty list makes test_fields read all fields of the object instead.
    if (fields->count == 0)
        JOLV_WARNING("Alias (parameter) is given but there is no correct value in vl_preferences: checking all fields\n");
    jolv::HpaText filter;
    // settings: JOLV_check_form_<alias>_FILTER JOLV_check_object_<alias>_FILTER
    JOLV_CHECK_CALL(c, JOLV_GetPreferenceValue((base + "_FILTER").c_str(), filter.out(), nullptr));
    // _REGEX is read only if _FILTER is empty, so _FILTER wins when both are set.
    if (!*filter.c_str()) {
        // settings: JOLV_check_form_<alias>_REGEX JOLV_check_object_<alias>_REGEX
        JOLV_CHECK_CALL(c, JOLV_GetPreferenceValue((base + "_REGEX").c_str(), filter.out(), nullptr));
    }
    std::string pattern = filter.c_str();
    filter.reset();
    // No filter means that every target is tested.
    if (pattern.empty()) return true;
    Pattern p(pattern);
    if (!p.compiled()) {
        // A filter that does not compile leaves the target untested; the log line is the only
        // trace of it, as no message goes to the user.
        JOLV_ERROR("Skipping form check for target %s: regular expression filter %s is incorrect\n",
                   c.infoName.c_str(), pattern.c_str());
        return false;
    }
    // Example: the filter "^0001" lets the target "000123/A" through to the field test and keeps
    // "000200/A" from it.
    return p.matches(c.infoName);
}

// Every field of the object: a form's property names, else the attributes its class adds.
void read_all_fields(TargetCheck& c, TextList* fields) {
    // The list may still hold a block from the preference read; it has to go before count and
    // texts are filled anew.
    fields->clear();
    bool form = false;
    JOLV_CHECK_CALL(c, JOLV_isObjectOfClass(c.looked, "Form", &form));
    if (c.status != 0) return;
    if (!form) {
        // The function allocates the array and the texts itself, and the TextList takes them over
        // and frees them.
        JOLV_CHECK_CALL(c, GetAllNonOOTBAttributes(c.looked, &fields->count, &fields->texts));
        return;
    }
    int count = 0;
    jolv::HpaBlock<char*> names;
    JOLV_CHECK_CALL(c, FRM_ask_prop_names(c.looked, &count, names.out()));
    if (count > 0) fields->texts = static_cast<char**>(HPA_alloc(sizeof(char*) * static_cast<size_t>(count)));
    for (int i = 0; fields->texts && i < count; ++i) {
        // The names are copied because TextList frees each text of its own; the block from
        // FRM_ask_prop_names is released separately at the end of this function.
        fields->texts[i] = static_cast<char*>(HPA_alloc(std::strlen(names[i]) + 1));
        if (!fields->texts[i]) break;
        std::strcpy(fields->texts[i], names[i]);
        // Raised only after the copy is complete, so count covers filled entries only and the list
        // can be freed at any point of the loop.
        fields->count = i + 1;
    }
}

// The entry split at commas into at most two parts, or three with patterns.
std::vector<std::string> split_entry(const std::string& entry, bool withPattern) {
    std::vector<std::string> parts;
    // The last part keeps its commas. "F1,Fill in,a{1,3}" gives "F1", "Fill in" and "a{1,3}" with
    // patterns, so a pattern may contain commas; without patterns it gives "F1" and "Fill
    // in,a{1,3}", so there the message may. An entry without a comma is returned as the field name
    // alone, and the result always has at least one part.
    size_t most = withPattern ? 3 : 2, start = 0;
    while (parts.size() + 1 < most) {
        size_t comma = entry.find(',', start);
        if (comma == std::string::npos) break;
        parts.push_back(entry.substr(start, comma - start));
        start = comma + 1;
    }
    parts.push_back(entry.substr(start));
    return parts;
}

// One entry is "field", "field,message" or, with the regex argument, "field,message,pattern".
// Findings are reported and noted in objectFailed, but the function does not stop the loop in
// test_fields, so one run shows the user all failing fields of a target.
void test_entry(TargetCheck& c, const char* entry) {
    const CheckFieldsArguments& a = c.args;
    JOLV_TRACE("szCurAttrEntry=<%s>\n", entry);
    std::string configError = label_message(c.label(), "<%s>: config error in preferences\n");
    // An empty entry names no field, so nothing can be read for it.
    if (!*entry) {
        c.report(configError);
        c.objectFailed = true;
        return;
    }
    std::vector<std::string> parts = split_entry(entry, a.lRegex);
    JOLV_TRACE("We split entry into %d parts\n", static_cast<int>(parts.size()));
    const std::string& field = parts[0];
    std::string message = parts.size() > 1 ? parts[1] : "";
    jolv::HpaText display;
    JOLV_CHECK_CALL(c, PRV_UIF_ask_value(c.looked, field.c_str(), display.out()));
    // After a failed or skipped read the value is empty, so without patterns the field counts as
    // failed rather than as filled.
    std::string value = c.status == 0 ? display.c_str() : "";
    display.reset();
    bool fieldFails = false, entryBroken = false;
    if (a.lRegex) {
        std::string pattern = parts.size() > 2 ? parts[2] : "";
        // With the regex argument an entry of fewer than three parts has no pattern. That is
        // reported as a configuration error, and the value itself is not judged.
        if (pattern.empty()) {
            entryBroken = true;
        } else {
            Pattern p(pattern);
            // A pattern that does not compile matches nothing, so such an entry sets both flags
            // and yields two messages: the one for the field and the configuration error.
            fieldFails = !p.matches(value);
            entryBroken = !p.compiled();
        }
    } else {
        fieldFails = value.empty();
    }
    if (fieldFails) {
        // A message from the preference replaces the standard one entirely, without the Error or
        // Warning label.
        std::string text = !message.empty()
                               ? message + "\n"
                               : label_message(c.label(), "<%s>: Field %s %s\n", cut(field.c_str()).c_str(),
                                               a.lRegex ? "did not match criteria" : "is empty");
        JOLV_TRACE("szCurAttrEntry=%s, szField=%s, szMessage=%s\n", entry, field.c_str(), text.c_str());
        c.report(text);
        c.objectFailed = true;
    }
    if (entryBroken) {
        c.report(configError);
        c.objectFailed = true;
    }
}

// Picks the field list and tests each entry. Without an alias, or with an alias whose preferences
// are empty, the names come from the object itself. If the filter rules the target out, the
// function returns before anything is marked, so failure and decision keep their values.
void test_fields(TargetCheck& c, bool* failure, WKF_decision_t* decision) {
    TextList fields;
    bool testThem = true;
    if (c.args.lAliasGiven) testThem = read_field_list(c, &fields);
    if (!testThem) return;
    if (fields.count == 0) read_all_fields(c, &fields);
    // A null text is passed on as an empty entry and so ends up as a configuration error instead
    // of a crash.
    for (int i = 0; i < fields.count; ++i) test_entry(c, fields.texts[i] ? fields.texts[i] : "");
    if (c.objectFailed) {
        *failure = true;
        *decision = c.failed_decision();
        JOLV_TRACE("set lFailure = [%d]\n", 1);
    }
}

// Only "must" makes a missing form a failure, and only outside dataset mode. The caller reaches
// this for NoObject alone, so a target that ended with Result, for instance through only_for_rev,
// gets no such message.
void report_missing_object(TargetCheck& c, bool* failure, WKF_decision_t* decision) {
    const CheckFieldsArguments& a = c.args;
    if (c.datasetMode || !a.lMust) return;
    if (a.iIsMasterForm)
        c.report(label_message(c.label(), "<%s>: Master Form is not attached"));
    else
        c.report(label_message(c.label(), "<%s>: Form <%s> is not attached", a.szObjToCheckType.c_str()));
    *failure = true;
    *decision = c.failed_decision();
}

// For trace lines only; summary_place has the wording the user sees.
const char* destination_name(int datasetTo) { return datasetTo == 3 ? "Job" : datasetTo == 2 ? "Item" : "Target"; }

void make_error_dataset(TargetCheck& c, tag_t job) {
    const CheckFieldsArguments& a = c.args;
    // 1 is the target and 2 its item. With 3 the dataset goes to the job and this owner is not
    // used.
    tag_t owner = a.iDatasetTo == 1 ? c.target : c.item;
    JOLV_TRACE("Attaching error dataset to <%s>\n", destination_name(a.iDatasetTo));
    JOLV_TRACE("tObject = %d  szInfoDatasetName = %s\n", static_cast<int>(a.iDatasetTo == 3 ? job : owner),
               c.infoName.c_str());
    // Takes the file name after the last slash. Without a slash rfind gives npos, and npos + 1
    // wraps round to 0, so the whole path is taken.
    std::string base = c.filePath.substr(c.filePath.rfind('/') + 1);
    JOLV_TRACE("logFileName = %s  FILE_NAME = %s\n", c.filePath.c_str(), base.c_str());
    if (a.iDatasetTo == 3)
        JOLV_CHECK_CALL(c, AddDatasetToJob(job, c.filePath.c_str(), c.infoName.c_str()));
    else
        JOLV_CHECK_CALL(c, JOLV_fct_import_text_dataset_desc(owner, c.infoName.c_str(), kDatasetDescription,
                                                            c.filePath.c_str(), base.c_str()));
}

// The decision of a target whose check ended; *written is false when its error file could not be written
// whole: that target ends as one whose error file cannot be opened (2010, no-go, the failure flag cleared so
// that no summary points to an error dataset), and the cut file goes.
WKF_decision_t finish_target(TargetCheck& c, tag_t job, bool* failure, WKF_decision_t decision, bool* written) {
    // The file is closed before anything else because make_error_dataset imports it by its path,
    // and buffered text would otherwise be absent from the dataset.
    const CheckFieldsArguments& a = c.args;
    JOLV_TRACE("iRet = WKF_%sgo   lFailure = %d\n", go_text(decision), *failure ? 1 : 0);
    *written = c.close_file();
    if (!*written) {
        report_unwritable_file(c.filePath);
        unlink(c.filePath.c_str());
        *failure = false;
        return WKF_nogo;
    }
    if (decision == WKF_nogo || *failure) {
        // Brings decision and failure flag into line: whichever of them was set, the stop argument
        // decides between no-go and go.
        decision = c.failed_decision();
        JOLV_TRACE("iDatasetTo = [%d]\n", a.iDatasetTo);
        if (a.lOutputToFile) {
            make_error_dataset(c, job);
            // The dataset step is also skipped when an earlier call of this check has failed, so
            // this line can stem from that earlier error.
            if (c.status != 0) JOLV_ERROR("Error while creating information dataset!!!\n");
        }
    }
    if (a.lOutputToFile && JOLV_GetLogLevel() > 1) unlink(c.filePath.c_str());
    return decision;
}

}  // namespace

// ---- Helpers of the check ----------------------------------------------------------------------

int AddDatasetToJob(tag_t job, const char* filePath, const char* datasetName) {
    // Imports the file, builds a text dataset around it and attaches it to the job's root task as
    // a reference. Each step needs the tags from those before it, so the first error skips the
    // rest and is returned. The imported file is saved before the dataset refers to it.
    int status = 0;
    tag_t file = NULLTAG, type = NULLTAG, tool = NULLTAG, dataset = NULLTAG, root = NULLTAG;
    JOLV_TRACED_CALL(status, FXR_import_file(filePath, nullptr, FXR_text_file, &file, nullptr));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(file));
    if (status == 0) JOLV_TRACED_CALL(status, DSK_find_datasettype("Text", &type));
    if (status == 0) JOLV_TRACED_CALL(status, DSK_ask_datasettype_def_tool(type, &tool));
    // Decision D-WKF-606: the new dataset's lock is given back also when a step fails or the check unwinds
    jolv::ObjectLock datasetLock(&dataset);
    if (status == 0)
        JOLV_TRACED_CALL(status,
                         DSK_create_dataset_with_id(type, datasetName, kDatasetDescription, nullptr, nullptr, &dataset));
    // The tool is the default one of the dataset type, asked for above.
    if (status == 0) JOLV_TRACED_CALL(status, DSK_set_dataset_tool(dataset, tool));
    if (status == 0) JOLV_TRACED_CALL(status, DSK_set_dataset_format(dataset, "TEXT"));
    if (status == 0) JOLV_TRACED_CALL(status, DSK_add_dataset_named_ref(dataset, "Text", 2, file));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(dataset));
    if (status == 0) {
        JOLV_TRACED_CALL(status, PRV_refresh(dataset, false));
        // The refresh has just released the lock, so the guard is told not to release it again
        // when it goes out of scope.
        datasetLock.given_back();
    }
    // Attaching comes last, so the job only ever gets a dataset that was completely built and
    // saved.
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_root_task(job, &root));
    int attachmentType = WKF_reference_attachment;
    if (status == 0) JOLV_TRACED_CALL(status, WKF_add_attachments(root, 1, &dataset, &attachmentType));
    return status;
}

int GetAllNonOOTBAttributes(tag_t object, int* count, char*** names) {
    // Takes the attributes of the object's class and drops those that the standard class Item or
    // ItemRevision has too, comparing ids and not names. With ids 1, 2, 3, 9 on the class and 1,
    // 2, 3 on the standard class, only the name of 9 is returned. The caller owns the array and
    // each text in it.
    int status = 0;
    *count = 0;
    *names = nullptr;
    bool isItem = false, isRevision = false;
    tag_t classId = NULLTAG, standardId = NULLTAG;
    int all = 0, allCapacity = 0, standard = 0, standardCapacity = 0;
    jolv::HpaBlock<tag_t> allIds, standardIds;  // freed also when the list of names unwinds
    jolv::HpaBlock<char*> allNames;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(object, "Item", &isItem));
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(object, "ItemRevision", &isRevision));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_class_of_instance(object, &classId));
    if (status == 0) JOLV_TRACED_CALL(status, ListAllClassAttributes(classId, &all, &allIds.slot(), &allCapacity));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_describe_attrs(all, allIds.get(), &allNames.slot()));
    // Every object that is not an Item is compared with ItemRevision.
    if (status == 0) JOLV_TRACED_CALL(status, KDB_class_id_of_class(isItem ? "Item" : "ItemRevision", &standardId));
    if (status == 0)
        JOLV_TRACED_CALL(status, ListAllClassAttributes(standardId, &standard, &standardIds.slot(), &standardCapacity));
    // Holds pointers into allNames, not copies, so allNames must stay alive until the copying
    // below is done.
    std::vector<const char*> own;
    for (int i = 0; status == 0 && i < all; ++i) {
        bool isStandard = false;
        for (int k = 0; k < standard && !isStandard; ++k) isStandard = standardIds[k] == allIds[i];
        if (!isStandard) own.push_back(allNames[i]);
    }
    // With nothing left over *names stays null and *count 0, which is a valid result and not an
    // error.
    if (!own.empty()) {
        *names = static_cast<char**>(HPA_alloc(sizeof(char*) * own.size()));
        if (!*names) status = HPA_ERR_NO_MEMORY;
    }
    for (size_t i = 0; *names && i < own.size(); ++i) {
        (*names)[i] = static_cast<char*>(HPA_alloc(std::strlen(own[i]) + 1));
        if (!(*names)[i]) {
            // The code reaches the target's status through JOLV_CHECK_CALL and there turns the
            // decision into no-go.
            status = HPA_ERR_NO_MEMORY;
            break;
        }
        std::strcpy((*names)[i], own[i]);
        *count = static_cast<int>(i) + 1;
    }
    // The caller gets either the complete list or null and 0, never a part of it; *count tells how
    // many copies were finished and have to be freed.
    if (status != 0 && *names) {
        for (int i = 0; i < *count; ++i) HPA_free((*names)[i]);
        HPA_free(*names);
        *names = nullptr;
        *count = 0;
    }
    return status;
}

WKF_decision_t ProcessTargetObject(tag_t target, CheckFieldsArguments args, bool datasetMode, tag_t job,
                                   bool formMode, bool* failure) {
    JOLV_FUNCTION_TRACE("ProcessTargetObject");
    // The check refers to this function's own copy of the arguments, which lives as long as c
    // does.
    TargetCheck c(target, args);
    c.datasetMode = datasetMode;
    c.formMode = formMode;
    WKF_decision_t decision = WKF_go;
    if (args.lOutputToFile) {
        // Decision D-WKF-151: the error file keeps its name inside the run's private folder; without one, no file.
        c.filePath = args.szTmpDir.empty()
                         ? std::string()
                         : args.szTmpDir + "/jolv_rh_check_object_error_" + std::to_string(getpid()) + ".txt";
        JOLV_TRACE("file <%s> \n", c.filePath.c_str());
        c.file.adopt(JOLV_open_run_file(c.filePath));
        // An open failure ends the target before any check. It is no-go whatever the stop argument
        // says, and *failure is left alone, so the summary does not announce a dataset for it.
        if (!c.file.is_open()) {
            report_unwritable_file(c.filePath);
            JOLV_FUNCTION_EXIT_AS(kErrorExit);
            return WKF_nogo;
        }
    }
    classify(c);
    // In dataset mode a target that is not a dataset still takes the item path. That path alone
    // gets the decision, because the dataset path never changes it.
    Next next = datasetMode && c.isDataset ? find_object_of_dataset(c) : find_object_of_item(c, &decision);
    if (next == Next::FieldTest) test_fields(c, failure, &decision);
    if (next == Next::NoObject) {
        if (c.objectFailed) *failure = true;
        report_missing_object(c, failure, &decision);
    }
    bool written = true;
    decision = finish_target(c, job, failure, decision, &written);
    // Decision D-WKF-214: a check that ran out of memory is no-go whatever -stop says; the fields it could not
    // read or test are not taken as passed.
    if (c.status == HPA_ERR_NO_MEMORY) decision = WKF_nogo;
    if (!written) {
        JOLV_FUNCTION_EXIT_AS(kErrorExit);
        return decision;
    }
    JOLV_FUNCTION_EXIT();
    return decision;
}

// ---- The handler -------------------------------------------------------------------------------

namespace {

// The first three members are filled by position in JOLV_RH_check_fields_internal, so their order
// must stay as it is.
struct FieldCheckCall {
    WKF_rule_message_t msg;
    const char* handler;
    CheckFieldsArguments args;
    // Counts the datasettype and reference arguments: 0 is item mode, 2 is dataset mode, and 1 is
    // refused by arguments_complete.
    int iComplete = 0;
    tag_t root = NULLTAG, job = NULLTAG;
    jolv::ah::HandlerArguments arguments{};
};

void apply_argument(FieldCheckCall& c, const std::string& name, const char* value) {
    CheckFieldsArguments& a = c.args;
    // Has to come before the null test, because this argument is a switch that works without a
    // value.
    if (name == "regex") {
        a.lRegex = true;
        return;
    }
    // Any other argument without a value is ignored and its default stays.
    if (!value) return;
    if (name == "form_type" || name == "obj_type") {
        a.szObjToCheckType = cut(value);
        if (a.szObjToCheckType == "$MASTER") {
            a.iIsMasterForm = true;
            JOLV_TRACE("szObjToCheckType is MASTER : iIsMasterForm = %d\n", 1);
        }
    } else if (name == "form_alias" || name == "alias") {
        a.szAlias = cut(value);
        a.lAliasGiven = true;
    } else if (name == "must") {
        a.lMust = begins_with_yes(value);
    } else if (name == "only_i_ir") {
        a.lOnlyItemOrRev = begins_with_yes(value);
    } else if (name == "check_type_item") {
        a.lCheckTypeItem = begins_with_yes(value);
    } else if (name == "stop") {
        // Anything that does not begin with n or N keeps stop on, whereas the yes arguments above
        // need a y or Y to be switched on.
        a.lStop = !begins_with_no(value);
    } else if (name == "dataset_to") {
        // An unknown word changes nothing, so the earlier setting stays. In dataset mode the
        // choice is overridden with the job later on.
        if (jolv::iequals(value, "target")) a.iDatasetTo = 1;
        if (jolv::iequals(value, "item")) a.iDatasetTo = 2;
        if (jolv::iequals(value, "job")) a.iDatasetTo = 3;
    } else if (name == "only_for_rev") {
        a.szOnlyForRev = cut(value);
        a.lOnlyForRevGiven = true;
    } else if (name == "datasettype") {
        a.szDatasetType = cut(value);
        ++c.iComplete;
    } else if (name == "reference") {
        a.szReference = cut(value);
        ++c.iComplete;
    } else if (name == "output") {
        // "error" sends the messages to the error stack instead of a file; other values have no
        // effect.
        if (jolv::iequals(value, "error")) a.lOutputToFile = false;
    }
}

// The job is asked for here because an error dataset may be attached to it later. Arguments are
// applied in the order given, so for settings that hold a single value the last one wins.
int read_arguments(FieldCheckCall& c) {
    int status = jolv::ah::read_arguments(c.msg, &c.arguments);
    c.root = c.arguments.root;
    JOLV_TRACE("Number of RH arguments = [%d]\n", c.arguments.count);
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_job(c.msg.task, &c.job));
    if (status != 0) return status;
    int i = 0;
    return jolv::ah::split_each_argument(c.arguments, true, [&](const char* name, const char* value,
                                                                const char* substituted) {
        JOLV_TRACE("Argument (%d) = [%s]\tValue = [%s]\n", i++, name ? name : "", substituted ? substituted : "");
        // A null value says that the argument came without one, which apply_argument treats
        // differently from an empty text. When there is a value, the substituted form of it is
        // used.
        apply_argument(c, name ? name : "", value ? (substituted ? substituted : "") : nullptr);
        JOLV_TRACE("Value of iComplete : %d\n", c.iComplete);
        return 0;
    });
}

// The argument errors: false (after the lines and 33032) when the call cannot go on.
bool arguments_complete(const FieldCheckCall& c) {
    // Valid calls give a type without dataset arguments, or both dataset arguments with or without
    // a type. A type with only one of datasettype and reference gets past the first test and is
    // refused by the second.
    bool typeGiven = !c.args.szObjToCheckType.empty();
    if (!typeGiven && c.iComplete != 2) {
        JOLV_ERROR("Required parameter is not there to handler <%s>\n", c.handler);
        JOLV_ERROR("Usage: -obj_type=<a valid form, revision or item type>\n");
        return false;
    }
    if (c.iComplete == 1) {
        JOLV_ERROR("\n\n%s    ERROR:\n", c.handler);
        JOLV_ERROR("If datasettype is set, reference must be set and vice-versa. Handler: <%s>\n", c.handler);
        JOLV_ERROR("Usage:  -reference   = <a valid Parameter>\n");
        JOLV_ERROR("        -datasettype = <a valid Parameter>\n");
        JOLV_ERROR("Contact your systemadministrator!\n\n");
        return false;
    }
    return true;
}

// Wording for the summary message, with plurals because one summary stands for all targets.
const char* summary_place(int datasetTo) { return datasetTo == 3 ? "Job" : datasetTo == 2 ? "Item(s)" : "Target(s)"; }

}  // namespace

// Common body of both handlers: read and check the arguments, run ProcessTargetObject for each
// target, then store one summary. One no-go target makes the whole result no-go, but the loop goes
// on so that the remaining targets are reported too.
WKF_decision_t JOLV_RH_check_fields_internal(WKF_rule_message_t msg, const char* handlerName, bool formMode) {
    JOLV_FUNCTION_TRACE("JOLV_RH_check_fields_internal");
    FieldCheckCall c{msg, handlerName, CheckFieldsArguments()};
    WKF_decision_t decision = WKF_go;
    bool anyFailure = false;
    int status = read_arguments(c);
    JOLV_TRACE("--------------  End of reading Arguments ----------------\n");
    if (!arguments_complete(c)) {
        JOLV_FUNCTION_EXIT_AS(kErrorExit);
        DGN_store_error(DGN_severity_error, kMissingArgument);
        return WKF_nogo;
    }
    bool datasetMode = c.iComplete == 2;
    // The job is the only destination used in dataset mode, so a dataset_to argument is overruled
    // here, before the targets are processed.
    if (datasetMode) c.args.iDatasetTo = 3;
    int targetCount = 0;
    jolv::HpaBlock<tag_t> targets;
    if (status == 0) {
        JOLV_TRACED_CALL(status, WKF_ask_attachments(c.root, WKF_target_attachment, &targetCount, targets.out()));
        JOLV_TRACE("--------------  Get target objects and start processing: ----------------\n");
        JOLV_TRACE("Job has <%d> targets\n", targetCount);
    }
    // Declared outside the loop because each target writes its error file in this folder. If the
    // folder cannot be made, szTmpDir stays empty and the targets end with the unwritable file
    // error.
    jolv::PrivateFolder tmpDir;
    if (status == 0 && targetCount > 0 && c.args.lOutputToFile && JOLV_make_run_tmp_dir(tmpDir)) c.args.szTmpDir = tmpDir.path();
    for (int i = 0; status == 0 && i < targetCount; ++i) {
        bool failure = false;
        JOLV_TRACE("--------------------- Top of the target-loop, i = %d-----------------\n", i);
        WKF_decision_t result = ProcessTargetObject(targets[i], c.args, datasetMode, c.job, formMode, &failure);
        JOLV_TRACE("Target[%d] returned WKF_%sgo, lCurFailure=%d\n", i, go_text(result), failure ? 1 : 0);
        // Kept apart from the decision: with stop=no a target can fail and still be go, and the
        // summary must appear all the same.
        anyFailure = anyFailure || failure;
        if (result == WKF_nogo) decision = WKF_nogo;
    }
    targets.reset();
    JOLV_TRACE("Just before display error messages\n");
    if (anyFailure) {
        JOLV_TRACE("Display error messages by ERRORS: result=%s\n", decision_name(decision));
        // With go the summary is a warning; it becomes an error as soon as any target was no-go.
        int severity = decision == WKF_go ? DGN_severity_warning : DGN_severity_error;
        char text[32];
        std::snprintf(text, sizeof text, "%s.\n", summary_place(c.args.iDatasetTo));
        if (c.args.lOutputToFile)
            JOLV_TRACED_CALL(status, DGN_store_error_s1(severity, kFormSummaryToDatasets, text));
        else
            JOLV_TRACED_CALL(status, DGN_store_error_s1(severity, kFormSummaryOnStack, ""));
    }
    // Decision D-WKF-214: a check that ran out of memory is no-go, also where its arguments or its targets could
    // not be read and no target was checked
    if (status == HPA_ERR_NO_MEMORY) decision = WKF_nogo;
    JOLV_TRACE(" ... returning %s\n", decision_name(decision));
    JOLV_FUNCTION_EXIT();
    return decision;
}

// The last argument selects the preference names: true reads those that begin with
// JOLV_check_form_.
JOLV_RULE_HANDLER_OWN_TRACE(JOLV_RH_check_form, msg) {
    return JOLV_RH_check_fields_internal(msg, "JOLV-RH-checkForm", true);
}

// Same check as the form handler, but with the preferences that begin with JOLV_check_object_.
JOLV_RULE_HANDLER_OWN_TRACE(JOLV_RH_check_object, msg) {
    return JOLV_RH_check_fields_internal(msg, "JOLV-RH-checkObject", false);
}
