// The signoff data handler: reads its arguments, collects the sources, finds one
// destination per target and stores each config entry's values there.
#include <jolv/jolv_ah_signoff.h>
#include <jolv/jolv_application_bypass.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_doors.h>
#include <jolv/jolv_forms.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_related.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/grd.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/qdk.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <utility>

#include "jolv_signoff_entries.hpp"
#include "jolv_signoff_sources.hpp"
#include "jolv_store_signoffs.hpp"

namespace {

constexpr const char* kMessageName = "JOLV-AH-store-signoff-data";
constexpr const char* kDatasetListPref = "JOLV_Store_Signoff_Dataset_List";
constexpr const char* kNamedRefForm = "NQPART-ATTR";
// Serves twice: as the -dest value that selects the named reference form of a listed dataset, and
// as the form type asked for when find_destination fetches that form.
constexpr const char* kNamedRefFormType = "NQPartAttr";
using jolv::code::kInvalidArgument;
using jolv::code::kMissingArgument;
using jolv::code::kHandlerMessage;
// The limits that cut() applies to the -mode, -dest and -parentjobtemplate values before they are
// compared or passed on.
constexpr size_t kModeMax = 240;
constexpr size_t kDestMax = 240;
constexpr size_t kTemplateMax = 81;

const char* const kUsage1 =
    "Usage: -name=<Form Field> -date=<Form Field> -mode=[jobowner|parentjobowner [-parentjobtemplate=<process "
    "template name>]|signoff|owner|ownerfirstrev|modifier|delete] [-overwrite] -dest=[IRM|IR|NQPartAttr|<formtype>|"
    "<revtype>]";
const char* const kUsage2 = "       -person=[PA1|PA2|PA3|PA4|PA5|PA6|PA7|PA8|PA9|PA10|user_name]";

// The dataset types of the preference, kept for the process.
struct DatasetTypes {
    // A count above 0 is the sign for read_dataset_types that the list is already loaded, so count
    // and names must change together.
    int count = 0;
    char** names = nullptr;
};
DatasetTypes& dataset_types() {
    static DatasetTypes types;
    return types;
}
// The struct is reset after freeing, so a second call has no old list to free again and
// read_dataset_types loads the preference anew.
void free_dataset_types() {
    DatasetTypes& t = dataset_types();
    jolv::free_text_array(t.count, t.names);
    t = DatasetTypes();
}

// read_mode rejects a mode that is not listed here. A new job-based mode has to be added to
// is_job_mode as well, or its sources would be asked per target.
bool is_known_mode(const std::string& mode) {
    for (const char* m : {"signoff", "jobowner", "parentjobowner", "performer", "owner", "ownerfirstrev", "modifier",
                          "delete", "delete_all"})
        if (jolv::iequals(mode.c_str(), m)) return true;
    return false;
}

// Chooses between the two GetSourceObjectsAndDate overloads: for these modes run() collects the
// sources once and all targets share them, for the others store_target collects them for each
// target.
bool is_job_mode(const std::string& mode) {
    for (const char* m : {"signoff", "jobowner", "parentjobowner", "performer"})
        if (jolv::iequals(mode.c_str(), m)) return true;
    return false;
}

// The state of one call.
struct Call {
    // The handler fills this before run(), which needs the task, the arguments and the action from
    // it.
    WKF_action_message_t msg;
    int status = 0;
    // The defaults count like written arguments: without -mode the call is a signoff call,
    // including the action check in run(), and without -dest a revision's values go to its master
    // form.
    std::string mode = "signoff";
    std::string dest = "IRM";
    std::string parentTemplate;
    jolv::HpaText level;
    jolv::HpaText personAttribute;
    bool lDelete = false, lDeleteJustLastSet = true, lOverwrite = false;
    bool returnAtOnce = false;  // the status goes back without the closing error
    SignoffConfigEntries entries;
    // job feeds the job owner modes, root holds the target attachments and is where -level is
    // searched, and current is the task that supplies signoffs or the performer.
    tag_t job = NULLTAG, root = NULLTAG, current = NULLTAG;
    jolv::HandlerArgumentList arguments;
    int targetCount = 0;
    jolv::HpaBlock<tag_t> targets;
    // Job-based sources, for the whole call.
    int sourceCount = 0;
    // Filled once in run() and owned by the call. store_target only borrows these pointers, so
    // they must stay valid until the last target is done.
    tag_t *users = nullptr, *groups = nullptr, *roles = nullptr, *signoffs = nullptr;
    date_s* dates = nullptr;

    Call() = default;
    // Not copyable, because the destructor frees the raw lists and the entries, and a copy would
    // free them a second time.
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call() {
        FreeSignoffSources(&sourceCount, &users, &groups, &roles, &signoffs, &dates);
        FreeConfigEntries(&entries);
    }
};

void log_usage() { JOLV_ERROR("%s\n%s\n", kUsage1, kUsage2); }

// Logs the argument with the usage, stores the error and returns its code, so a reader can return
// the result directly and the argument loop stops there.
int invalid_argument(const char* name) {
    JOLV_ERROR("ERROR: Invalid argument to handler \"%s\": \"%s\"\n", kMessageName, name);
    log_usage();
    DGN_store_error(DGN_severity_error, kInvalidArgument);
    return kInvalidArgument;
}

// A null text becomes an empty one, so callers can build a std::string from the result without a
// check of their own.
std::string cut(const char* text, size_t max) { return jolv::cut_text(text ? text : "", max); }

// One entry is spread over parallel arrays that share an index. The index is taken before the call
// because AddConfigEntry receives the count by address and may change it. Only a result of 1 is
// turned into an invalid argument; other codes, 0 included, go back as they are.
int add_entry(Call& c, const char* name, const char* value) {
    SignoffConfigEntries& e = c.entries;
    if (e.count >= e.capacity) return invalid_argument(name);
    int i = e.count;
    int result = AddConfigEntry(name, value, &e.count, &e.kinds[i], &e.inputs[i], &e.referenceFlags[i],
                                &e.outputCounts[i], &e.outputLists[i]);
    return result == 1 ? invalid_argument(name) : result;
}

int read_mode(Call& c, const char* name, const char* value) {
    c.mode = cut(value, kModeMax);
    // Both delete modes set lDelete, and lDeleteJustLastSet tells them apart: "delete" gives true
    // and true, "delete_all" gives true and false. StoreSignoffs receives both flags.
    c.lDelete = jolv::iequals(c.mode.c_str(), "delete") || jolv::iequals(c.mode.c_str(), "delete_all");
    c.lDeleteJustLastSet = jolv::iequals(c.mode.c_str(), "delete");
    // This mode overwrites even without -overwrite. Nothing resets the flag, so it holds whatever
    // the order of the arguments.
    if (jolv::iequals(c.mode.c_str(), "ownerfirstrev")) c.lOverwrite = true;
    return is_known_mode(c.mode) ? 0 : invalid_argument(name);
}

int read_dest(Call& c, const char* name, const char* value) {
    int status = 0;
    c.dest = cut(value, kDestMax);
    // The three keywords are not looked up as types. Only IRM is matched regardless of case here;
    // "ir", for example, goes on to the type lookup below.
    if (jolv::iequals(c.dest.c_str(), "IRM") || c.dest == "IR" || c.dest == kNamedRefFormType) return 0;
    tag_t type = NULLTAG;
    // A failed lookup returns its own status, while a lookup that succeeds without finding a type
    // is reported as an invalid argument.
    JOLV_TRACED_CALL(status, KND_find_type(c.dest.c_str(), nullptr, &type));
    if (status != 0) return status;
    if (type) return 0;
    JOLV_ERROR("ERROR: Invalid argument to handler \"%s\": \"-%s=%s\" (maybe destination type doesn't exist)\n",
               kMessageName, name, value);
    return invalid_argument(name);
}

// Only the parsed input is kept, for ApplyPersonOverride; kind and flag are there because
// ParseConfigInput fills them. The member is replaced only after a successful parse.
int read_person_attribute(Call& c, const char* name, const char* value) {
    int kind = 0;
    jolv::HpaText input;
    bool flag = false;
    int result = ParseConfigInput(name, &kind, &input.slot(), &flag, value);
    if (result != 0) return invalid_argument(name);
    c.personAttribute = std::move(input);
    return 0;
}

// One argument by its name; value is the substituted value, raw the one as written.
int read_argument(Call& c, const char* name, const char* raw, const char* value) {
    bool fieldArg = false;
    for (const char* n : {"name", "date", "group", "role", "signoff", "user"})
        fieldArg = fieldArg || jolv::iequals(name, n);
    // These switches need no value, so they are handled before the test for a missing one.
    if (jolv::iequals(name, "overwrite") || jolv::iequals(name, "cleanfields")) {
        c.lOverwrite = true;
        return 0;
    }
    bool known = fieldArg || jolv::iequals(name, "person") || jolv::iequals(name, "parentjobtemplate") ||
                 jolv::iequals(name, "level") || jolv::iequals(name, "mode") || jolv::iequals(name, "dest");
    if (!known) return invalid_argument(name);
    // A known argument without a value is ignored: a bare -mode leaves the default "signoff" in
    // place. An unknown name has already been rejected above, with or without a value.
    if (!raw) return 0;
    // A -person value with a bar in it, such as "a|b", becomes an entry of its own. Without a bar
    // it names one attribute, which run() later applies to the entries through
    // ApplyPersonOverride.
    if (fieldArg || (jolv::iequals(name, "person") && std::strchr(value, '|'))) return add_entry(c, name, value);
    if (jolv::iequals(name, "person")) return read_person_attribute(c, name, raw);
    if (jolv::iequals(name, "parentjobtemplate")) {
        c.parentTemplate = cut(value, kTemplateMax);
        return 0;
    }
    if (jolv::iequals(name, "level")) {
        c.level.reset(JOLV_CopyString(value));
        return 0;
    }
    if (jolv::iequals(name, "mode")) return read_mode(c, name, value);
    return read_dest(c, name, value);
}

int read_arguments(Call& c) {
    int status = 0;
    // Besides the argument list this call supplies the root task, which run() and
    // find_current_task depend on.
    JOLV_TRACED_CALL(status, GetArgumentsFromPrefAndWorkflow(c.msg.task, &c.root, c.msg.arguments,
                                                             &c.arguments.count, &c.arguments.list, "source_pref",
                                                             false, "args_from_pref", "args_from_type",
                                                             "args_from_att", "args_from_attrs"));
    if (status != 0) return status;
    JOLV_TRACED_CALL(status, WKF_ask_job(c.msg.task, &c.job));
    if (status != 0) return status;
    if (c.arguments.count <= 0) {
        JOLV_ERROR("ERROR: No arguments supplied to handler \"%s\"!", kMessageName);
        log_usage();
        DGN_store_error(DGN_severity_error, kMissingArgument);
        return kMissingArgument;
    }
    // Each argument adds at most one entry, so the argument count is enough room; add_entry still
    // checks the capacity before it writes.
    if ((status = AllocConfigEntries(c.arguments.count, &c.entries)) != 0) return status;
    JOLV_TRACE("Number of AH arguments = [%d]\n", c.arguments.count);
    for (int i = 0; status == 0 && i < c.arguments.count; ++i) {
        // Decision D-WKF-220: the argument's texts are held, so they are freed also when reading it unwinds
        jolv::HpaText name, value, norm;
        JOLV_TRACED_CALL(status, QDK_ask_argument_named_value(c.arguments.list[i], &name.slot(), &value.slot()));
        // Keywords are substituted only when there is a value. The raw value is passed along as
        // well, since its being null is how read_argument recognizes a bare argument.
        if (status == 0 && value) JOLV_TRACED_CALL(status, WKF_substitute_keyword(value.get(), &norm.slot()));
        if (status == 0) {
            JOLV_TRACE("Argument (%d): [%s]\tValue = [%s] NormValue = [%s]\n", i + 1, name.get() ? name.get() : "NULL",
                       value.get() ? value.get() : "NULL", norm.get() ? norm.get() : "NULL");
            status = read_argument(c, name.c_str(), value.get(), norm.c_str());
        }
    }
    return status;
}

// The task that supplies signoffs or the performer: the handler's, or the one -level names
// (its "perform-signoffs" subtask when it has one).
int find_current_task(Call& c) {
    int status = 0;
    c.current = c.msg.task;
    if (!c.level.get() || !*c.level.get()) return 0;
    // Cleared so that a level that is not found does not fall back to the handler's own task. With
    // no task, the signoff and performer modes collect no source and still return 0.
    c.current = NULLTAG;
    tag_t level = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_search_task_in_job(c.root, c.level.get(), &level));
    if (status != 0 || !level) return status;
    tag_t sub = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_ask_sub_task(level, "perform-signoffs", &sub));
    c.current = sub ? sub : level;
    return status;
}

int read_dataset_types(Call& c) {
    int status = 0;
    DatasetTypes& t = dataset_types();
    // A loaded list is reused by later calls. An empty one is read again each time, since its
    // count of 0 looks the same as not loaded.
    if (t.count > 0) return 0;
    free_dataset_types();
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(kDatasetListPref, &t.count, &t.names));
    (void)c;
    return status;
}

// Whether the target is a revision, or else a dataset of a listed type.
int classify_target(tag_t target, bool* isRevision, bool* isListedDataset) {
    int status = 0;
    *isListedDataset = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(target, ART_rev_class_name_c, isRevision, true));
    // A revision ends the test here, so the two flags are never both true and the preference list
    // matters only for other targets.
    if (status != 0 || *isRevision) return status;
    DatasetTypes& t = dataset_types();
    for (int i = 0; status == 0 && i < t.count; ++i) {
        JOLV_TRACE("in Preference: sDatasetTypes[%d] = <%s>\n", i, t.names[i] ? t.names[i] : "");
        JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(target, t.names[i], isListedDataset, true));
        if (status == 0 && *isListedDataset) {
            JOLV_TRACE("A valid dataset type based on preference found\n");
            break;
        }
    }
    return status;
}

// The first form of exactly the destination type among the revision's secondary objects.
int find_related_form(tag_t revision, const char* type, tag_t* dest) {
    // The search goes on only while *dest is null, so the caller must clear it first, as
    // find_destination does. Objects that are not forms are skipped before their type is asked.
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> related;
    JOLV_TRACE("Now looking under revision for form %s\n", type);
    JOLV_TRACED_CALL(status, JOLV_GetAttachedObjs(revision, nullptr, &count, &related.slot()));
    for (int i = 0; status == 0 && i < count && !*dest; ++i) {
        bool isForm = false, isType = false;
        JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(related[i], "Form", &isForm));
        if (status == 0 && isForm) JOLV_TRACED_CALL(status, JOLV_isObjectOfType(related[i], type, &isType));
        if (status == 0 && isForm && isType) *dest = related[i];
    }
    return status;
}

// Status 0 with a null *dest is a normal result meaning that the target has nowhere to store;
// store_entry then writes nothing. The order of the cases matters, as each one relies on those
// before it having returned.
int find_destination(const Call& c, tag_t target, bool isRevision, bool isListedDataset, tag_t* dest) {
    int status = 0;
    *dest = NULLTAG;
    const char* d = c.dest.c_str();
    if (isListedDataset && jolv::iequals(d, kNamedRefFormType)) {
        jolv::ApplicationBypass bypass;
        bypass.on();
        JOLV_TRACED_CALL(status, JOLV_GetNamedRefForm(target, kNamedRefForm, dest, true, kNamedRefFormType));
        return status;
    }
    // From here on only revisions are left; a listed dataset with any other destination gets none.
    if (!isRevision) return 0;
    if (jolv::iequals(d, "IRM")) {
        JOLV_TRACED_CALL(status, JOLV_GetFirstAttachedObj(target, "ROMB_master_form", dest));
        return status;
    }
    // The named reference form belongs to datasets, so a revision gets no destination instead of a
    // search for a related form of that type.
    if (jolv::iequals(d, kNamedRefFormType)) return 0;
    // "IR" accepts any revision as its own destination. Another type name first has to match the
    // revision itself, and only when it does not is it taken as the type of a related form.
    bool ofType = c.dest == "IR";
    if (!ofType) {
        JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(target, d, &ofType, true));
        if (status != 0) return status;
        JOLV_TRACE("Current target revision is %sof destination type %s\n", ofType ? "" : "NOT ", d);
    }
    if (ofType) {
        *dest = target;
        return 0;
    }
    return find_related_form(target, d, dest);
}

// The values of entry e for the sources, then each source into the entry's fields.
int store_entry(Call& c, int e, tag_t target, bool isRevision, tag_t dest, int count, tag_t* users, tag_t* groups,
                tag_t* roles, tag_t* signoffs, date_s* dates) {
    SignoffConfigEntries& en = c.entries;
    // At least one element is allocated, so that a null result always means lack of memory and not
    // an empty request: 0 sources give n = 1, 3 sources give n = 3.
    size_t n = static_cast<size_t>(count > 0 ? count : 1);
    // Decision D-WKF-220: the entry's values and references are held, so they are freed also when the store unwinds
    jolv::HpaTexts valueList;
    valueList.texts = static_cast<char**>(HPA_alloc(sizeof(char*) * n));
    // The slots are nulled before the count is set, so that the holder never frees an
    // uninitialized pointer if computing the values stops halfway.
    for (size_t i = 0; valueList.texts && i < n; ++i) valueList.texts[i] = nullptr;
    if (valueList.texts) valueList.count = static_cast<int>(n);
    jolv::HpaBlock<tag_t> refList(static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * n)));
    char** values = valueList.texts;
    tag_t* refs = refList.get();
    int status = values && refs ? 0 : HPA_ERR_NO_MEMORY;
    if (status == 0)
        status = ComputeEntryValues(en.kinds[e], en.inputs[e], en.referenceFlags[e], count, users, groups, roles,
                                    signoffs, dates, values, refs);
    JOLV_TRACE("We have %d inputs and %d possible outputs\n", count, en.outputCounts[e]);
    // Starts at -1, meaning no field used yet; StoreSignoffs reports the index of the last used
    // field through it.
    int written = -1;
    for (int k = 0; status == 0 && k < count; ++k) {
        // Stops when the fields run out: with 3 sources and 2 fields, source 2 meets k >= 2 and is
        // not stored.
        if (k >= en.outputCounts[e] || written >= en.outputCounts[e]) break;
        JOLV_TRACE("Current Output Value (%s):<%s>\n", en.inputs[e] ? en.inputs[e] : "", values[k] ? values[k] : "");
        // Without a destination the values are still computed and traced, but nothing is stored.
        if (!dest) continue;
        jolv::ApplicationBypass bypass;
        bypass.on();
        // k is passed by address because one call may deal with several sources. If it comes back
        // as 1, the loop's increment continues with source 2. The revision is passed only when the
        // target is one.
        JOLV_TRACED_CALL(status, StoreSignoffs(isRevision ? target : NULLTAG, dest, en.outputCounts[e],
                                               en.outputLists[e], count, values, refs, dates, c.lDelete,
                                               c.lOverwrite, c.lDeleteJustLastSet, en.referenceFlags[e], &written,
                                               &k));
        JOLV_TRACE("Index of used output attribute now %d\n", written);
        JOLV_TRACE("Index of last processed source now %d\n", k);
    }
    return status;
}

// The sources of one target (the target-based modes), freed with it, also when the store unwinds.
struct TargetSources {
    int count = 0;
    tag_t *users = nullptr, *groups = nullptr, *roles = nullptr;
    date_s* dates = nullptr;
    TargetSources() = default;
    // Not copyable for the same reason as Call: two owners would free the same lists.
    TargetSources(const TargetSources&) = delete;
    TargetSources& operator=(const TargetSources&) = delete;
    // Decision D-WKF-220: a target's own sources are freed when the store unwinds
    ~TargetSources() { FreeSignoffSources(&count, &users, &groups, &roles, nullptr, &dates); }
};

int store_target(Call& c, int i, bool jobMode) {
    int status = 0;
    tag_t target = c.targets[i];
    bool isRevision = false, isListedDataset = false;
    status = classify_target(target, &isRevision, &isListedDataset);
    JOLV_TRACE("Target i=%d/%d\n", i, c.targetCount);
    // Targets that are neither a revision nor a listed dataset are skipped without an error, so
    // other kinds of attachment do not stop the call.
    if (status != 0 || (!isRevision && !isListedDataset)) return status;
    // Starts with the shared job-based sources, which stay owned by the call; they are replaced
    // below when the mode is target-based.
    int count = c.sourceCount;
    tag_t *users = c.users, *groups = c.groups, *roles = c.roles, *signoffs = c.signoffs;
    date_s* dates = c.dates;
    TargetSources own;
    // The delete modes come through here too: they get a count of 1 with no user, group or date,
    // and this one empty source makes the loop in store_entry run once, so that StoreSignoffs is
    // reached. For ownerfirstrev without an item the count is 0 and nothing is stored.
    if (!jobMode) {
        JOLV_TRACED_CALL(status, GetSourceObjectsAndDate(c.mode.c_str(), target, isRevision, isListedDataset,
                                                         &own.count, &own.users, &own.groups, &own.roles, &own.dates));
        count = own.count;
        users = own.users, groups = own.groups, roles = own.roles, signoffs = nullptr, dates = own.dates;
    }
    tag_t dest = NULLTAG;
    if (status == 0) status = find_destination(c, target, isRevision, isListedDataset, &dest);
    for (int e = 0; status == 0 && e < c.entries.count; ++e)
        status = store_entry(c, e, target, isRevision, dest, count, users, groups, roles, signoffs, dates);
    return status;
}

int run(Call& c) {
    int status = read_arguments(c);
    if (status != 0) return status;
    // Done after all arguments are read, so -person may stand before or after the entries it
    // affects.
    ApplyPersonOverride(c.personAttribute.get(), &c.entries);
    JOLV_TRACED_CALL(status, WKF_ask_attachments(c.root, WKF_target_attachment, &c.targetCount, &c.targets.slot()));
    JOLV_TRACE("sMode = %s\n", c.mode.c_str());
    bool jobMode = is_job_mode(c.mode);
    if (jobMode) {
        // In signoff mode, also when it is only the default, the handler's own task may be used
        // only on the complete action; -level lifts this because it names another task.
        if (jolv::iequals(c.mode.c_str(), "signoff") && c.msg.action != WKF_complete_action && !c.level.get()) {
            JOLV_ERROR("ERROR: mode is signoff and the action is not in the complete for perform-signoffs -> this is "
                       "not allowed \n");
            DGN_store_error(DGN_severity_error, kInvalidArgument);
            // The error for this case is already stored, so the handler is told not to add its
            // closing one.
            c.returnAtOnce = true;
            return kInvalidArgument;
        }
        if (status == 0) status = find_current_task(c);
        if (status == 0)
            JOLV_TRACED_CALL(status, GetSourceObjectsAndDate(c.mode.c_str(), c.current, c.job, c.parentTemplate.c_str(),
                                                             &c.sourceCount, &c.users, &c.groups, &c.roles,
                                                             &c.signoffs, &c.dates));
    }
    // Must come before the target loop, because classify_target reads the list without loading it.
    if (status == 0) status = read_dataset_types(c);
    // The first failing target ends the loop; nothing here takes back what was stored for the
    // targets before it.
    for (int i = 0; status == 0 && i < c.targetCount; ++i) status = store_target(c, i, jobMode);
    return status;
}

void store_closing_error() {
    char text[1025];
    std::snprintf(text, sizeof text, "%s\n\tAn error occurred while storing date/user\n", kMessageName);
    DGN_store_error_s1(DGN_severity_error, kHandlerMessage, text);
}

}  // namespace

JOLV_ACTION_HANDLER_OWN_TRACE(JOLV_AH_store_signoff_data, msg) {
    JOLV_FUNCTION_TRACE("JOLV_AH_store_signoff_data");
    JOLV_TRACE("msg.action=%d\n", msg.action);
    // Any other action is a successful no-op: it returns before the arguments are read, so even
    // wrong ones go unreported.
    if (msg.action != 2 && msg.action != WKF_complete_action && msg.action != 8) {
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    JOLV_TRACE("\n==========\nIn Action Handler \"%s\"\n", kMessageName);
    int status = 0;
    bool atOnce = false;
    try {
        // Declared inside the try so that its destructor has freed the lists and entries before
        // the closing error is stored. For the same reason the flag is copied to atOnce, which
        // outlives it.
        Call c;
        c.msg = msg;
        status = run(c);
        atOnce = c.returnAtOnce;
    } catch (const std::bad_alloc&) {
        JOLV_ERROR("ERROR: not enough memory available");
        status = HPA_ERR_NO_MEMORY;
    }
    // Added after any more specific error that was stored on the way. Running out of memory also
    // ends here, since atOnce is still false then.
    if (status != 0 && !atOnce) store_closing_error();
    // With the cache disabled the next call reads the preference afresh. Otherwise a non-empty
    // list stays for the process, and a later change of the preference is not seen.
    if (JOLV_IsLocPrefCacheDisabled()) free_dataset_types();
    JOLV_FUNCTION_EXIT();
    return status;
}
