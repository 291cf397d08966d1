// The dispatcher-request handler: one request per primary object found from the root task's
// attachments, each with its secondary object, the call's provider, service, priority, schedule
// and argument texts.
#include <jolv/jolv_ah_dispatcher.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_dates.h>
#include <jolv/jolv_doors.h>
#include <jolv/jolv_fct_dyn_prop.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/qdk.h>
#include <velmora/rqs.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jolv_path_rows.hpp"

#undef JOLV_FILE
#define JOLV_FILE "jolv_ah_create_dispatcher_request"

namespace {

constexpr const char* kHandlerName = "JOLV-AH-createDispatcherRequest";  // the rows' configuration name
// Day, abbreviated English-style month name and four-digit year, then the time on a 24-hour clock.
// Both -start_time and -end_time are read with it.
constexpr const char* kTimeFormat = "%d-%b-%Y %H:%M:%S";
constexpr const char* kTaskPrefix = "WKFTask:";
// Must stay equal to the length of kTaskPrefix: the task name is taken as the text that begins
// this many characters behind the start of the prefix.
constexpr size_t kTaskPrefixLength = 8;
constexpr size_t kPathPrefixLength = 5;  // "PATH:" and "PREF:"
using jolv::code::kMissingArgument;
using jolv::code::kInvalidValue;
// The same numbering as in priority_of, where low is 1, medium 2 and high 3.
constexpr int kMediumPriority = 2;

// Ignores case, unlike the keyword search in argument_text, which is exact.
bool begins(const char* text, const char* prefix) { return jolv::istarts_with(text, prefix); }

// A type, path or task given by -primary_object / -secondary_object.
struct ObjectChoice {
    // Type and path can both be set, by two arguments. For the primary object, the type then picks
    // the attachments and the path leads on from each of them.
    std::string type;
    std::string path;
    bool hasPath = false;
    bool subtypes = true;
};

struct Settings {
    std::string provider, service, requestType;
    bool hasRequestType = false;
    int priority = kMediumPriority;
    // 0 stands for a time that was not given; settle_schedule relies on this.
    long long startTime = 0, endTime = 0;
    int interval = 0;
    int primaryAtt = WKF_target_attachment, secondaryAtt = WKF_target_attachment;
    ObjectChoice primary, secondary;
    std::vector<std::string> arguments;
};

// The state of one call.
struct Call {
    WKF_action_message_t msg;
    tag_t job = NULLTAG, root = NULLTAG;
    Settings s;
    // Shared by the functions below: the first failure is kept here, and later steps test it
    // before they do their work.
    int status = 0;
};

// Any value other than "reference" means targets; an unknown word is not reported.
int attachment_kind(const char* value) {
    return jolv::iequals(value, "reference") ? WKF_reference_attachment : WKF_target_attachment;
}

// The priority is the place in the name list plus 1, so "high" at index 2 gives 3. An unknown name
// leaves *priority as it was and returns kInvalidValue, to which read_arguments adds the
// argument's name.
int priority_of(const char* value, int* priority) {
    static const char* const kNames[] = {"low", "medium", "high"};
    for (int p = 0; p < 3; ++p)
        if (jolv::iequals(value, kNames[p])) {
            *priority = p + 1;
            return 0;
        }
    return kInvalidValue;
}

int time_of(const char* value, long long* time) {
    int status = 0;
    JOLV_TRACED_CALL(status, ConvertStringToTimeUsingFormat(value, kTimeFormat, time));
    return status;
}

// "PATH:" row, "PREF:" preference holding the row, or a type (or $JOB / WKFTask: for the secondary).
int choose_object(const char* value, ObjectChoice* choice) {
    if (begins(value, "PATH:")) {
        choice->path = value + kPathPrefixLength;
        choice->hasPath = true;
        return 0;
    }
    // Text without either prefix is kept as a type name. "$JOB" and "WKFTask:" values also land
    // here and are told apart later, in secondary_of.
    if (!begins(value, "PREF:")) {
        choice->type = value;
        return 0;
    }
    jolv::HpaText row;
    int status = 0;
    // settings: <PREF:name>
    JOLV_TRACED_CALL(status, JOLV_get_string_pref(VL_preference_site, value + kPathPrefixLength, row.out(), ""));
    // An empty preference still sets hasPath, now with an empty path. default_secondary handles
    // that case for the secondary object.
    if (status == 0) {
        choice->path = row.c_str();
        choice->hasPath = true;
    }
    return status;
}

// The UID text of the object, "" when it has none.
std::string uid_of(tag_t object, int* status) {
    jolv::HpaText uid;
    JOLV_TRACED_CALL(*status, KDB_tag_to_uid(object, uid.out()));
    return uid.c_str();
}

// The -argument text: its first keyword and everything behind it replaced by the UID it names.
std::string argument_text(Call& c, const char* value) {
    std::string text = value;
    const struct {
        const char* keyword;
        tag_t object;  // 0 for a task found by name
    } keywords[] = {{"$JOB", c.job}, {"$TASK", c.msg.task}, {"$ROOTTASK", c.root}, {kTaskPrefix, NULLTAG}};
    // The order of this table decides, not the position in the text. "$TASK $JOB" matches $JOB
    // first and becomes "$TASK " plus the job's UID; $TASK stays as written because the loop ends
    // after one keyword.
    for (const auto& k : keywords) {
        size_t at = text.find(k.keyword);
        if (at == std::string::npos) continue;
        // The task prefix has no object of its own. Everything behind the prefix is taken as the
        // task's name, so "WKFTask:Check" looks for the sub task "Check" under the root task.
        tag_t object = k.object;
        if (object == NULLTAG)
            JOLV_TRACED_CALL(c.status, WKF_ask_sub_task(c.root, text.c_str() + at + kTaskPrefixLength, &object));
        std::string uid = c.status == 0 && object != NULLTAG ? uid_of(object, &c.status) : "";
        // Without a UID the text keeps its keyword. With one, the rest of the text goes:
        // "id=$JOB.txt" becomes "id=" plus the UID, without ".txt".
        if (!uid.empty()) text = text.substr(0, at) + uid;
        break;
    }
    return text;
}

// Applies one argument (its substituted value, null when absent) by the first row of the table it matches.
void apply_argument(Call& c, const char* name, const char* value) {
    Settings& s = c.s;
    // An empty value is treated like an absent one, so the default or an earlier setting stays.
    bool given = value && *value;
    // Names tested with begins match any name that starts with the word, while the iequals tests
    // need the whole name. The order of the branches therefore matters when a name is added.
    if (begins(name, "provider")) {
        if (given) s.provider = value;
    } else if (begins(name, "service")) {
        if (given) s.service = value;
    } else if (jolv::iequals(name, "request_type")) {
        if (given) {
            s.requestType = value;
            s.hasRequestType = true;
        }
    } else if (jolv::iequals(name, "priority")) {
        if (given) c.status = priority_of(value, &s.priority);
    } else if (jolv::iequals(name, "interval")) {
        // Text that is not a number gives 0, which settle_schedule then treats as no interval.
        if (given) s.interval = std::atoi(value);
    } else if (jolv::iequals(name, "start_time")) {
        if (given) c.status = time_of(value, &s.startTime);
    } else if (jolv::iequals(name, "end_time")) {
        if (given) c.status = time_of(value, &s.endTime);
    } else if (begins(name, "primary_att")) {
        if (given) s.primaryAtt = attachment_kind(value);
    } else if (begins(name, "secondary_att")) {
        if (given) s.secondaryAtt = attachment_kind(value);
    } else if (jolv::iequals(name, "primary_object") || jolv::iequals(name, "primary_type")) {
        if (given) c.status = choose_object(value, &s.primary);
    } else if (jolv::iequals(name, "secondary_object")) {
        if (given) c.status = choose_object(value, &s.secondary);
    } else if (jolv::iequals(name, "argument")) {
        if (given) s.arguments.push_back(argument_text(c, value));
    } else if (jolv::iequals(name, "primary_excl_subtypes")) {
        // The flag counts by its presence alone; its value is not looked at.
        s.primary.subtypes = false;
    } else if (jolv::iequals(name, "secondary_excl_subtypes")) {
        s.secondary.subtypes = false;
    }
}

void read_arguments(Call& c) {
    jolv::HandlerArgumentList arguments;
    JOLV_TRACED_CALL(c.status, GetArgumentsFromPrefAndWorkflow(c.msg.task, &c.root, c.msg.arguments, &arguments.count,
                                                               &arguments.list));
    // The job and the root task must be known before the loop, because argument_text puts their
    // UIDs into -argument values while the arguments are still being read.
    if (c.status == 0) JOLV_TRACED_CALL(c.status, WKF_ask_job(c.msg.task, &c.job));
    for (int i = 0; c.status == 0 && i < arguments.count; ++i) {
        jolv::HpaText name, value, substituted;  // freed also when the trace line or the argument unwinds
        JOLV_TRACED_CALL(c.status, QDK_ask_argument_named_value(arguments.list[i], name.out(), value.out()));
        if (c.status == 0 && value) JOLV_TRACED_CALL(c.status, WKF_substitute_keyword(value.get(), substituted.out()));
        if (c.status == 0) {
            JOLV_TRACE("Argument = [%s]\tValue = [%s]\n", name.c_str(), substituted.c_str());
            if (name) apply_argument(c, name.get(), substituted.get());
            // The functions that check a value return only the code. The error is stored here,
            // where the argument's name is at hand, and the loop then ends.
            if (c.status == kInvalidValue) DGN_store_error_s1(DGN_severity_error, kInvalidValue, name.c_str());
        }
    }
}

void require_provider_and_service(Call& c) {
    // apply_argument drops empty values, so an empty string here means that the argument was
    // absent or had no text.
    if (!c.s.provider.empty() && !c.s.service.empty()) return;
    JOLV_ERROR("We are missing -provider and/or -service\n");
    DGN_store_error(DGN_severity_error, kMissingArgument);
    c.status = kMissingArgument;
}

// The schedule counts only as a whole: an interval of at least 1 and both times.
void settle_schedule(Settings& s) {
    // With an interval of 10 and a start time but no end time, all three are set to 0, and the
    // request is made without a schedule.
    if (s.interval >= 1 && s.startTime != 0 && s.endTime != 0) return;
    s.interval = 0;
    s.startTime = 0;
    s.endTime = 0;
}

// Whether the type is the named type or one of its subtypes (false for a type the platform does not know).
bool type_is(Call& c, tag_t type, const char* name) {
    tag_t wanted = NULLTAG;
    bool answer = false;
    JOLV_TRACED_CALL(c.status, KND_find_type(name, nullptr, &wanted));
    // An unknown name leaves wanted at NULLTAG, and the comparison is skipped. The answer is then
    // false without an error.
    if (c.status == 0 && type != NULLTAG && wanted != NULLTAG)
        JOLV_TRACED_CALL(c.status, KND_is_type_of(type, wanted, &answer));
    return c.status == 0 && answer;
}

// Without a secondary type or path: the dataset's holder, the revision's item, else the job.
void default_secondary(Call& c) {
    ObjectChoice& secondary = c.s.secondary;
    if (!secondary.type.empty() || !secondary.path.empty() || c.status != 0) return;
    // A "PATH:" or "PREF:" that yielded no text has set hasPath with an empty path. It is cleared
    // so that parse_path does not reject the empty row when the default turns out to be the job.
    secondary.hasPath = false;
    tag_t type = NULLTAG;
    JOLV_TRACED_CALL(c.status, KND_find_type(c.s.primary.type.c_str(), nullptr, &type));
    // Subtypes count too, so a primary type derived from Dataset also gets the path to its holder.
    if (c.status == 0 && type_is(c, type, "Dataset")) {
        secondary.path = "SEC2PRIM:FIRST:ROMB_specification";
        secondary.hasPath = true;
    } else if (c.status == 0 && type_is(c, type, "ItemRevision")) {
        secondary.path = "ITEM";
        secondary.hasPath = true;
    } else if (c.status == 0) {
        // Stored as a type without a path; secondary_of recognises the word and answers with the
        // job.
        secondary.type = "$JOB";
    }
}

void parse_path(Call& c, const ObjectChoice& choice, const char* argument, ObjectPathRows* rows) {
    if (!choice.hasPath || c.status != 0) return;
    c.status = rows->parse({choice.path}, kHandlerName);
    // One usable row is enough to go on. If there is none, the call ends with kInvalidValue,
    // whatever status the parsing gave.
    if (rows->valid > 0) return;
    JOLV_ERROR("We are could not parse %s=%s\n", argument, choice.path.c_str());
    DGN_store_error_s1(DGN_severity_error, kInvalidValue, argument);
    c.status = kInvalidValue;
}

std::vector<tag_t> attachments_of(Call& c, int kind) {
    int count = 0;
    jolv::HpaBlock<tag_t> objects;  // freed also when the copy unwinds
    if (c.status == 0) JOLV_TRACED_CALL(c.status, WKF_ask_attachments(c.root, kind, &count, objects.out()));
    std::vector<tag_t> out;
    // The tags are copied, so the result outlives the platform's block, which is freed at the end
    // of this function.
    if (c.status == 0 && objects) out.assign(objects.get(), objects.get() + count);
    return out;
}

bool has_type(Call& c, tag_t object, const ObjectChoice& choice) {
    bool answer = false;
    JOLV_TRACED_CALL(c.status, JOLV_isObjectOfTypeExt(object, choice.type.c_str(), &answer, choice.subtypes));
    // A failed test also answers false; callers tell the two apart by c.status.
    return c.status == 0 && answer;
}

tag_t secondary_of(Call& c, tag_t primary, ObjectPathRows& rows, const std::vector<tag_t>& secondaryList) {
    const ObjectChoice& secondary = c.s.secondary;
    tag_t found = NULLTAG;
    // A parsed path comes before any type. It is followed from this primary object, and the first
    // object it reaches is taken, so each primary can have its own secondary.
    if (rows.valid > 0) {
        std::vector<tag_t> objects;
        c.status = rows.objects_from(primary, kHandlerName, false, &objects);
        if (!objects.empty()) found = objects[0];
    } else if (begins(secondary.type.c_str(), kTaskPrefix)) {
        JOLV_TRACED_CALL(c.status, WKF_ask_sub_task(c.root, secondary.type.c_str() + kTaskPrefixLength, &found));
    } else if (jolv::iequals(secondary.type.c_str(), "$JOB")) {
        found = c.job;
    } else {
        // Without a path, the first attachment of the wanted type is taken. The list does not
        // depend on the primary object, so every request of the call gets the same secondary.
        for (tag_t candidate : secondaryList) {
            if (has_type(c, candidate, secondary)) found = candidate;
            if (found != NULLTAG || c.status != 0) break;
        }
    }
    return found;
}

void create_request(Call& c, tag_t primary, tag_t secondary) {
    const Settings& s = c.s;
    std::vector<const char*> texts;
    // Only pointers are collected. They stay valid because the argument strings belong to the
    // call's settings and are not changed until the request is made.
    for (const std::string& a : s.arguments) texts.push_back(a.c_str());
    JOLV_TRACE("Will start %s.%s dispatcher request with %d arguments\n", s.provider.c_str(), s.service.c_str(),
               static_cast<int>(texts.size()));
    // The search for the secondary object may have failed just before; the trace line is still
    // written, but no request is made.
    if (c.status != 0) return;
    tag_t request = NULLTAG;
    // Each request carries one primary and one secondary object, hence the count of 1. The request
    // type is passed as null when it was not given, rather than as an empty text.
    JOLV_TRACED_CALL(c.status, RQS_create_request(s.provider.c_str(), s.service.c_str(), s.priority, s.startTime,
                                                  s.endTime, s.interval, 1, &primary, &secondary,
                                                  static_cast<int>(texts.size()), texts.data(),
                                                  s.hasRequestType ? s.requestType.c_str() : nullptr, 0, nullptr,
                                                  nullptr, &request));
}

void create_requests(Call& c) {
    std::vector<tag_t> primaries = attachments_of(c, c.s.primaryAtt);
    // When both kinds are the same, the list already read is reused instead of asking the platform
    // again.
    std::vector<tag_t> secondaries = c.s.secondaryAtt == c.s.primaryAtt ? primaries
                                                                         : attachments_of(c, c.s.secondaryAtt);
    ObjectPathRows primaryRows, secondaryRows;
    // Both paths are parsed before the first request, so a bad secondary path stops the call
    // before anything has been created.
    parse_path(c, c.s.primary, "-path_to_primary", &primaryRows);
    parse_path(c, c.s.secondary, "-path_to_secondary", &secondaryRows);
    for (size_t i = 0; c.status == 0 && i < primaries.size(); ++i) {
        if (!has_type(c, primaries[i], c.s.primary)) continue;
        // Without a path, the attachment itself is the one primary object.
        std::vector<tag_t> objects{primaries[i]};
        if (primaryRows.valid > 0) c.status = primaryRows.objects_from(primaries[i], kHandlerName, false, &objects);
        // The first failure ends both loops. Requests made before it are not taken back here.
        for (size_t k = 0; c.status == 0 && k < objects.size(); ++k) {
            tag_t secondary = secondary_of(c, objects[k], secondaryRows, secondaries);
            create_request(c, objects[k], secondary);
        }
    }
}

}  // namespace

// The settings are completed in steps that build on one another: arguments are read, the required
// ones checked, the schedule settled and the defaults filled in. Only then, and only with status
// 0, are requests created.
JOLV_ACTION_HANDLER_OWN_TRACE(JOLV_AH_CreateDispatcherRequest, msg) {
    JOLV_FUNCTION_TRACE("JOLV_AH_CreateDispatcherRequest");
    Call c;
    c.msg = msg;
    read_arguments(c);
    require_provider_and_service(c);
    settle_schedule(c.s);
    // Must come before default_secondary, which chooses the secondary object by looking up the
    // primary type.
    if (c.s.primary.type.empty()) c.s.primary.type = "Dataset";
    default_secondary(c);
    if (c.status == 0) create_requests(c);
    JOLV_FUNCTION_EXIT();
    return c.status;
}
