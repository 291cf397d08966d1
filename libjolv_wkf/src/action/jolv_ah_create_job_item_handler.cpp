// The job-item handler: its arguments as the settings of one job item for the job's targets.
#include <jolv/jolv_ah_arguments.h>
#include <jolv/jolv_ah_job_item.h>

#include <jolv/jolv_doors.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/qdk.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "jolv_ah_handler_args.hpp"
#include "jolv_job_item.h"

#undef JOLV_FILE
// Collects the settings for one job item from a workflow action's arguments and hands them on
// together with the job's targets. For the actions it serves, the handler calls handle, which
// needs at least one argument; read_arguments checks each argument it reaches against kRules and
// stores it in a Settings that starts with defaults. A refused argument ends the run with its code
// before a job item is made. A failing call merely ends the reading, and the job item is then made
// from what was stored so far.
#define JOLV_FILE "jolv_ah_create_job_item"

namespace {

constexpr const char* kHandlerName = "JOLV-AH-createJobItem";
using jolv::code::kInvalidArgument;
using jolv::code::kMissingArgument;
using jolv::code::kInvalidValue;
// Names accepted by kRules but not listed here are typ, status, owner and group.
const char* const kUsage =
    "Usage: [-queue_name=<queue name>] [-type=<WorkspaceObject type list>] [-all_types={true|false|yes|no|y|n}] "
    "[-target={true|false|yes|no|y|n}] [-relation=<relation type list>] [-user={JOBOWNER|SIGNOFF}] "
    "[-options=<options>] [-jobtype=<jobtype>]";
const char* const kEquals = "================================================================\n";

// The defaults stand for whatever the arguments leave out; typeList separates its entries by
// semicolons.
struct Settings {
    std::string queueName = "default", typeList = "NQPART;NQMASTER", relation = "ROMB_specification", jobType,
                options, user = "SIGNOFF", status = "IREV", owner = "IREV", group = "IREV";
    bool allTypes = false, targetFlag = false;
};

// Text is only checked for length, User must be one of two words, Flag is a truth word, and Queue
// is looked up as a preference and then checked like Text.
enum class Kind { Text, User, Flag, Queue };

struct ArgumentRule {
    const char* name;
    Kind kind;
    // Measured on the final value, after keyword substitution and any preference lookup.
    size_t longest;  // 0: no limit of its own
};

// A Text or Queue entry needs a matching branch in text_setting, because a name unknown there ends
// up in relation. Names are compared exactly, so "Type" is refused while "type" passes.
const ArgumentRule kRules[] = {
    {"typ", Kind::Text, 128},     {"type", Kind::Text, 128},    {"queue_name", Kind::Queue, 128},
    {"user", Kind::User, 0},      {"jobtype", Kind::Text, 240}, {"options", Kind::Text, 240},
    {"status", Kind::Text, 32},   {"owner", Kind::Text, 32},    {"group", Kind::Text, 128},
    {"all_types", Kind::Flag, 0}, {"target", Kind::Flag, 0},    {"relation", Kind::Text, 240},
};

const ArgumentRule* rule_of(const char* name) {
    // A null name matches no rule and so is refused as invalid.
    for (const ArgumentRule& r : kRules)
        if (name && std::strcmp(name, r.name) == 0) return &r;
    return nullptr;
}

std::string* text_setting(Settings& s, const std::string& name) {
    if (name == "typ" || name == "type") return &s.typeList;
    if (name == "queue_name") return &s.queueName;
    if (name == "user") return &s.user;
    if (name == "jobtype") return &s.jobType;
    if (name == "options") return &s.options;
    if (name == "status") return &s.status;
    if (name == "owner") return &s.owner;
    if (name == "group") return &s.group;
    return &s.relation;
}

// 1 sets, 0 leaves the flag, -1 refuses.
int truth_word(const std::string& v) {
    // Only these spellings count: "True" or an empty text gives -1.
    for (const char* t : {"true", "TRUE", "yes", "YES", "y", "Y"})
        if (v == t) return 1;
    for (const char* f : {"false", "FALSE", "no", "NO", "n", "N"})
        if (v == f) return 0;
    return -1;
}

// Writes to standard output only, without an entry in the error store, and returns the given code
// so that callers can refuse in one statement.
int refuse(const char* name, int status) {
    std::printf("Invalid argument to handler \"%s\": \"%s\"\n", kHandlerName, name);
    std::printf("%s\n", kUsage);
    return status;
}

const char* yes_no(bool b) { return b ? "true" : "false"; }

// Stores one argument's substituted value; *stop is set when a call failed (the reading ends).
int store_argument(Settings& s, const ArgumentRule& r, const char* name, const char* written, const char* value,
                   bool* stop) {
    std::string v = value;
    // The text as written names the preference; the substituted one is handed along and also
    // stands in when no text comes back.
    if (r.kind == Kind::Queue) {
        int status = 0;
        jolv::HpaText queue;
        // settings: <queue_name>
        JOLV_TRACED_CALL(status, JOLV_get_string_pref(0, written, queue.out(), value));
        if (status != 0) {
            // Returning 0 with *stop set marks a failed call, not a refusal, so the reading ends
            // but handle goes on.
            DGN_store_error(DGN_severity_error, status);
            *stop = true;
            return 0;
        }
        v = queue ? queue.get() : value;
    }
    if (r.kind == Kind::User && v != "JOBOWNER" && v != "SIGNOFF") return refuse(name, kInvalidValue);
    if (r.kind == Kind::Flag) {
        int t = truth_word(v);
        if (t < 0) return refuse(name, kInvalidValue);
        bool& flag = std::strcmp(name, "all_types") == 0 ? s.allTypes : s.targetFlag;
        // Flags start false and are not set back: target=yes followed by target=no leaves true.
        if (t == 1) flag = true;
        return 0;
    }
    // For a limit of 128 a value of 128 bytes passes and one of 129 is refused.
    if (r.longest && v.size() > r.longest) {
        std::printf("ERROR: argument \"%s\" for handler \"%s\" exceeds max length of %d charactes.\n", name,
                    kHandlerName, static_cast<int>(r.longest));
        return kInvalidValue;
    }
    *text_setting(s, name) = v;
    return 0;
}

std::string stored(const Settings& s, const std::string& name) {
    // The flags must be answered first, since text_setting would return relation for their names.
    if (name == "all_types") return yes_no(s.allTypes);
    if (name == "target") return yes_no(s.targetFlag);
    return *text_setting(const_cast<Settings&>(s), name);
}

// Reads every argument; a refusal returns its status, a failing call ends the reading with 0.
int read_arguments(WKF_action_message_t& msg, Settings& s) {
    int status = 0;
    VL_argument_list_s* list = msg.arguments;
    int count = list ? list->count : 0;
    JOLV_TRACE("Number of AH arguments = [%d]\n", count);
    JOLV_TRACE("%s", kEquals);
    JOLV_TRACE("arguments\n");
    JOLV_TRACE("%s", kEquals);
    // If this fails, the loop does not run and the defaults stand.
    JOLV_TRACED_CALL(status, WKF_setup_parser(msg.task));
    bool stop = status != 0;
    for (int i = 0; !stop && i < count; ++i) {
        const char* text = VL_ask_next_argument(list);
        JOLV_TRACE("Argument = [%s]\n", text ? text : "");
        // Declared inside the loop so that each pass frees its own texts; name and value below
        // point into them and end with the pass.
        jolv::HpaText heldName, heldValue, substituted;  // freed also when an argument's storing unwinds
        JOLV_TRACED_CALL(status, QDK_ask_argument_named_value(text, heldName.out(), heldValue.out()));
        const char* name = heldName.get();
        const char* value = heldValue.get();
        stop = status != 0;
        int refused = 0;
        if (!stop) {
            if (value) {
                JOLV_TRACE("Argument = [%s]\tValue = [%s]\n", name, value);
            } else {
                JOLV_TRACE("Argument = [%s]\tValue = not present\n", name);
            }
            const ArgumentRule* r = rule_of(name);
            if (!r) {
                refused = refuse(name ? name : "", kInvalidArgument);
            } else {
                // A missing value is treated as an empty text from here on.
                JOLV_TRACED_CALL(status, WKF_substitute_keyword(value ? value : "", substituted.out()));
                stop = status != 0;
                if (!stop) refused = store_argument(s, *r, name, value ? value : "", substituted.c_str(), &stop);
                if (!stop && !refused)
                    JOLV_TRACE("Argument (%d) %s : Value = [%s]\n", i + 1, name, stored(s, name).c_str());
            }
        }
        // The first refusal leaves the remaining arguments unread.
        if (refused) return refused;
    }
    return 0;
}

void trace_settings(const Settings& s) {
    JOLV_TRACE("%s", kEquals);
    JOLV_TRACE("arguments end\n");
    JOLV_TRACE("%s", kEquals);
    JOLV_TRACE("szQueueName=%s\n", s.queueName.c_str());
    JOLV_TRACE("szTyp=%s\n", s.typeList.c_str());
    JOLV_TRACE("lAllTypesFlag=%s\n", yes_no(s.allTypes));
    JOLV_TRACE("lTargetFlag=%s\n", yes_no(s.targetFlag));
    JOLV_TRACE("szRelation=%s\n", s.relation.c_str());
    JOLV_TRACE("szOptions=%s\n", s.options.c_str());
    JOLV_TRACE("szUser=%s\n", s.user.c_str());
    JOLV_TRACE("szStatus=%s\n", s.status.c_str());
    JOLV_TRACE("szOwner=%s\n", s.owner.c_str());
    JOLV_TRACE("szGroup=%s\n", s.group.c_str());
}

int handle(WKF_action_message_t& msg) {
    JOLV_TRACE("\n==========\nIn Action Handler \"%s\"\n", kHandlerName);
    Settings s;
    // An empty list is refused here although the settings have defaults; read_arguments itself
    // would accept it.
    if (!msg.arguments || msg.arguments->count < 1) {
        std::printf("No arguments supplied to handler \"%s\"!", kHandlerName);
        std::printf("%s\n", kUsage);
        return kMissingArgument;
    }
    if (int refused = read_arguments(msg, s)) return refused;
    trace_settings(s);
    return JOLV_createJobItemFromHandler(&msg, s.queueName.c_str(), s.typeList.c_str(), s.allTypes, s.targetFlag,
                                         s.relation.c_str(), s.jobType.c_str(), s.options.c_str(), s.user.c_str(),
                                         s.status.c_str(), s.owner.c_str(), s.group.c_str());
}

}  // namespace

int JOLV_createJobItemFromHandler(WKF_action_message_t* msg, const char* queueName, const char* typeList,
                                  logical allTypes, logical targetFlag, const char* relation, const char* jobType,
                                  const char* options, const char* user, const char* status, const char* owner,
                                  const char* group) {
    // Here status is one of the job item's texts, so the return code is kept in result. The target
    // block stays owned by this function and is passed on by pointer, valid until the call
    // returns.
    JOLV_FUNCTION_TRACE("JOLV_createJobItemFromHandler");
    tag_t job = NULLTAG;
    int count = 0;
    jolv::HpaBlock<tag_t> targets;
    int result = JOLV_getAHTargetObjects(msg, &job, &count, targets.out());
    if (result == 0)
        result = JOLV_createJobItem(count, targets.get(), job, queueName, typeList, allTypes, targetFlag, relation,
                                    jobType, options, user, status, owner, group);
    JOLV_FUNCTION_EXIT();
    return result;
}

JOLV_ACTION_HANDLER(JOLV_AH_createJobItem, msg) {
        JOLV_TRACE("msg.action=%d\n", msg.action);
        // Other actions return 0 without looking at the arguments.
        const bool acts = msg.action == 2 || msg.action == 4 || msg.action == 8;
        return acts ? handle(msg) : 0;
}
