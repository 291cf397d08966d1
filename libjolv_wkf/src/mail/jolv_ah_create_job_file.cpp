// The job-file handler: its arguments as the settings of one run of the job-file writer.
#include <jolv/jolv_ah_job_file.h>

#include <jolv/jolv_codes.h>
#include <jolv/jolv_doors.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/lnk.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "jolv_ah_handler_args.hpp"
#include "jolv_job_files.hpp"

namespace {

// Turns the arguments of a workflow action into a request for the job-file writer. Every argument
// is first read as text or switch into a plain structure; settling then splits the type list,
// resolves the destination and the relation types, and copies the remaining settings. The steps
// are chained by a status where 0 means go on, so the writer runs only when reading and settling
// both succeeded. Refused arguments are put on the error stack and logged where they are found.
constexpr const char* kHandlerName = "JOLV_AH_createJobFile";
using jolv::code::kInvalidArgument;
using jolv::code::kInvalidValue;
constexpr int kLastSetupAction = 100;
constexpr const char* kDestinationSetting = "JOLV_CJF_DESTINATION_PATH";
constexpr const char* kHashes = "###########################################################";  // 59

// The banner the handler's log opens with, before its entry line: 59 "#", the name and 24 "#".
// Decision D-WKF-621: written before the door's entry line, nothing allocated.
void log_banner() noexcept { JOLV_TRACE("%s %s %.24s\n", kHashes, kHandlerName, kHashes); }

// The arguments as given, before the defaults.
struct Arguments {
    // Texts stay empty when the argument is missing, and the later steps take emptiness as the
    // sign to use a default.
    std::string types, destination, server, user, job_type, options, status, owner, group, relation;
    // Of the switches only targets_only starts as true, so "target" has to be given as "false" to
    // turn it off.
    bool append = false, file_only_pid = false, additional = false, mail = false, city = false, state = false,
         all_types = false, targets_only = true;
};

// Returns the code it has stored, so callers can refuse and leave in one statement.
int refuse_value(const char* name) {
    DGN_store_error_s1(DGN_severity_error, kInvalidValue, name);
    JOLV_ERROR("Argument [-%s] value of handler \"JOLV-AH-createJobFile\" \nis not valid. See usage for the allowed "
               "values.\n\n%s",
               name, "see documentation");
    return kInvalidValue;
}

// Unlike refuse_value, the stored error carries no argument name; the name appears only in the log
// line.
int refuse_name(const char* name) {
    DGN_store_error(DGN_severity_error, kInvalidArgument);
    JOLV_ERROR("Argument [-%s] for handler \"JOLV-AH-createJobFile\" \nis not valid. See usage for the expected "
               "parameters.\n\n%s",
               name, "see documentation");
    return kInvalidArgument;
}

// A "true"/"false" switch; anything else (no value too) is refused.
int read_switch(const char* name, const char* value, bool* flag) {
    // Letter case does not matter, and a refused value leaves the flag as it was.
    if (value && jolv::iequals(value, "true")) *flag = true;
    else if (value && jolv::iequals(value, "false")) *flag = false;
    else return refuse_value(name);
    return 0;
}

std::string* text_argument(Arguments& a, const char* name) {
    // A prefix test, so "typ", "type" and "Types" all set the types; the names in the table below
    // must match in full.
    if (jolv::istarts_with(name, "typ")) return &a.types;
    // The table is built on each call because its entries point into the structure passed in. A
    // new text argument needs a row here and a field in Arguments.
    const struct {
        const char* name;
        std::string* setting;
    } texts[] = {{"win_destination_path", &a.destination}, {"server", &a.server}, {"jobtype", &a.job_type},
                 {"options", &a.options}, {"status", &a.status}, {"owner", &a.owner}, {"group", &a.group},
                 {"relation", &a.relation}};
    for (const auto& t : texts)
        if (jolv::iequals(name, t.name)) return t.setting;
    return nullptr;
}

// Finds the switches that accept nothing but "true" or "false"; the more lenient ones are handled
// in read_argument itself.
bool* switch_argument(Arguments& a, const char* name) {
    const struct {
        const char* name;
        bool* flag;
    } switches[] = {{"mailto", &a.mail}, {"city", &a.city}, {"state", &a.state}, {"all_types", &a.all_types},
                    {"target", &a.targets_only}};
    for (const auto& s : switches)
        if (jolv::iequals(name, s.name)) return s.flag;
    return nullptr;
}

// Tries the text arguments, then the strict switches, then the names with rules of their own; a
// name that fits none of them is refused.
int read_argument(Arguments& a, const char* name, const char* value) {
    if (std::string* text = text_argument(a, name)) {
        // A text argument without a value is accepted and leaves the setting untouched.
        if (value) *text = value;
        return 0;
    }
    if (bool* flag = switch_argument(a, name)) return read_switch(name, value, flag);
    // For file_flag and file_only_pid, anything but "true", a missing value included, means false
    // and is not refused. So "yes" is refused for mailto, counts as false for file_flag and as
    // true for additional_info.
    const bool yes = value && jolv::iequals(value, "true");
    if (jolv::iequals(name, "file_flag")) a.append = yes;
    else if (jolv::iequals(name, "file_only_pid")) a.file_only_pid = yes;
    else if (jolv::iequals(name, "additional_info")) a.additional = yes || (value && jolv::iequals(value, "yes"));
    else if (!jolv::iequals(name, "user")) return refuse_name(name);
    else if (value && (jolv::iequals(value, "true") || jolv::iequals(value, "false") || jolv::iequals(value, "JOBOWNER") ||
                       jolv::iequals(value, "SIGNOFF")))
        a.user = value;
    else return refuse_value(name);
    return 0;
}

int split(const std::string& text, std::vector<std::string>* words) {
    jolv::HpaTexts list;  // freed also when a word's copy unwinds
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_splitItemString(text.c_str(), ";", &list.count, &list.texts));
    // Decision D-WKF-614: the splitter's answers of exhausted memory (-1, 1) are 2002 on the error stack
    if (status != 0) {
        jolv::guard::store_no_memory();
        return HPA_ERR_NO_MEMORY;
    }
    // A null entry becomes an empty word, so the words keep the positions the splitter gave them.
    for (int i = 0; i < list.count; ++i) words->emplace_back(list.texts[i] ? list.texts[i] : "");
    return status;
}

// The default root <temporary directory>/job, made when missing. When it is no folder of the process's own
// (a link, another user's) no run folder can be made in it: 515186 as for a run folder not made.
int default_root(std::string* folder) {
    jolv::HpaText root;
    int status = JOLV_getDefaultJobRoot(root.out());
    *folder = root.c_str();
    // Success and exhausted memory are passed on as they are; every other status is replaced by
    // the run-folder error below.
    if (status == 0 || status == HPA_ERR_NO_MEMORY) return status;
    JOLV_ERROR("ERROR: Unable to create directory %s.\n", folder->c_str());
    DGN_store_error_s1(DGN_severity_error, kRunFolderNotCreated, "JOLV_createJobFile");
    return kRunFolderNotCreated;
}

// The destination: the argument, else the environment, else the preference, else the default root, with
// its %NAME% references expanded.
int destination_folder(const std::string& given, std::string* folder) {
    int status = 0;
    // Only a missing variable leads on to the preference; one that is set to an empty text still
    // counts as the choice.
    const char* from_environment = std::getenv(kDestinationSetting);  // settings: JOLV_CJF_DESTINATION_PATH
    if (!given.empty()) {
        *folder = given;
    } else if (from_environment) {
        *folder = from_environment;
    } else {
        jolv::HpaText value;
        // settings: JOLV_CJF_DESTINATION_PATH
        JOLV_TRACED_CALL(status, JOLV_GetPreferenceValue(kDestinationSetting, value.out(), nullptr));
        const bool unset = !value;
        *folder = value.c_str();
        // The default root is used only when the lookup succeeded without giving a value; a failed
        // lookup keeps its own status.
        if (status == 0 && unset) status = default_root(folder);
    }
    // An empty destination is handed back unexpanded with the status reached so far.
    if (status != 0 || folder->empty()) return status;
    std::vector<char> expanded(std::max<size_t>(folder->size() + 1, 257));
    JOLV_TRACED_CALL(status, JOLV_ExtendPathVar(folder->c_str(), expanded.data()));
    // If the expansion fails, the folder keeps its unexpanded text and the caller gets the status.
    if (status == 0) {
        *folder = expanded.data();
        JOLV_TRACE("Destination-Path with extended path-variables will be <%s>\n", folder->c_str());
    }
    return status;
}

// The relation types of the names: "all" is the slot 0; a name without a type is left out.
int relation_types(const std::string& names, std::vector<tag_t>* types) {
    std::vector<std::string> words;
    // Without names the list is the single relation type ROMB_specification.
    int status = split(names.empty() ? "ROMB_specification" : names, &words);
    for (size_t i = 0; i < words.size() && status == 0; ++i) {
        const int no = static_cast<int>(i);
        // "all" is not looked up but stored as NULLTAG, and the names after it are still
        // processed.
        if (jolv::iequals(words[i].c_str(), "all")) {
            types->push_back(NULLTAG);
            continue;
        }
        tag_t type = NULLTAG;
        JOLV_TRACED_CALL(status, LNK_find_relation_type(words[i].c_str(), &type));
        // A failed lookup ends the loop with its status, whereas a name that is merely unknown is
        // skipped with a warning. With "all;x" and no type x, the result is one NULLTAG entry and
        // status 0.
        if (status != 0) break;
        if (!type) {
            JOLV_WARNING("type NOT found: no:%d; name:%s - SKIPPING!\n", no, words[i].c_str());
            continue;
        }
        types->push_back(type);
        JOLV_TRACE("type found: no:%d; name:%s, tag:%d\n", no, words[i].c_str(), static_cast<int>(type));
    }
    return status;
}

const char* yes_no(bool value) { return value ? "true" : "false"; }

// Types and relation are traced as given, so a default that was filled in for them shows as an
// empty text; the other values come from the request.
void log_settings(const Arguments& a, const JobFileRequest& r) {
    const char* off = "";
    JOLV_TRACE("szServer=%s\n", r.server.c_str());
    JOLV_TRACE("szDestinationPath=%s\n", r.destination.c_str());
    JOLV_TRACE("szTyp=%s\n", a.types.c_str());
    JOLV_TRACE("szAllTypesFlag=%s\n", yes_no(r.all_types));
    JOLV_TRACE("szTargetFlag=%s\n", yes_no(r.targets_only));
    JOLV_TRACE("szRelation=%s\n", a.relation.c_str());
    JOLV_TRACE("szOptions=%s\n", r.options.c_str());
    // Without additional_info this switch is not copied to the request, so the trace shows an
    // empty text instead of "false"; the same goes for mail and city.
    JOLV_TRACE("szStateFlag=%s\n", a.additional ? yes_no(r.state) : off);
    JOLV_TRACE("szFileFlag=%s\n", yes_no(r.append));
    JOLV_TRACE("szUser=%s\n", r.user_choice.c_str());
    JOLV_TRACE("szMailFlag=%s\n", a.additional ? yes_no(r.mail) : off);
    JOLV_TRACE("szCityFlag=%s\n", a.additional ? yes_no(r.city) : off);
    JOLV_TRACE("szStatus=%s\n", r.status_text.c_str());
    JOLV_TRACE("szOwner=%s\n", r.owner_text.c_str());
    JOLV_TRACE("szGroup=%s\n", r.group_text.c_str());
    JOLV_TRACE("bFileOnlyPid=%s\n", yes_no(r.file_only_pid));
}

// Steps 4 and 5: the writer's request from the arguments.
int settle(const WKF_action_message_t& msg, const Arguments& a, JobFileRequest* r) {
    // The three steps that can fail run in order and stop at the first failure. The plain copies
    // after them are made in any case, so the trace at the end shows the settings of a failed run
    // too.
    int status = split(a.types.empty() ? "NQPART;NQMASTER" : a.types, &r->types);
    if (status == 0) status = destination_folder(a.destination, &r->destination);
    if (status == 0) status = relation_types(a.relation, &r->relation_types);
    r->task = msg.task;
    r->append = a.append;
    r->file_only_pid = a.file_only_pid;
    r->all_types = a.all_types;
    r->targets_only = a.targets_only;
    r->options = a.options;
    r->status_text = a.status;
    r->owner_text = a.owner;
    r->group_text = a.group;
    // Server, user, job type, mail, city and state count only with additional_info. Given without
    // it they are still checked, so a wrong mailto value is refused, but a correct one has no
    // effect and the request keeps its own defaults.
    if (a.additional) {
        r->server = a.server;
        r->user_choice = a.user.empty() ? "false" : a.user;
        r->job_type_name = a.job_type;
        r->mail = a.mail;
        r->city = a.city;
        r->state = a.state;
    }
    log_settings(a, *r);
    // The status is that of the first failed step, which keeps the handler from calling the
    // writer.
    return status;
}

}  // namespace

JOLV_ACTION_HANDLER_AS(JOLV_AH_createJobFile, kHandlerName, log_banner, msg) {
        // Action 100 is still handled; a higher one ends with 0 before any argument is read.
        if (msg.action > kLastSetupAction) return 0;
        Arguments arguments;
        jolv::ah::HandlerArguments list;
        // The callback fills arguments by reference and returns the status of read_argument for
        // each name and value.
        int status = jolv::ah::read_each_argument(
            msg, &list, [&](const char* name, const char* value) { return read_argument(arguments, name, value); });
        JobFileRequest request;
        if (status == 0) status = settle(msg, arguments, &request);
        if (status == 0) status = JOLV_createJobFileExt(request, nullptr);
        return status;
}
