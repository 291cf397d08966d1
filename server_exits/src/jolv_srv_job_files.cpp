// The job-file client call (JOLV_SrvCallCRJFromVantix): job files for an outside job processor written
// by the short-form writer into a new job directory below a configured root, then, when the client names
// one the server lists, a program started on that directory.
#include <jolv/jolv_class_test.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_se.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/lnk.h>
#include <velmora/uax.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "jolv_crj_guards.hpp"
#include "jolv_crj_writer.hpp"
#include "service_frame.hpp"

#undef JOLV_FILE
#define JOLV_FILE "jolv_srv_job_files"

namespace {


constexpr const char* kServiceName = "JOLV_SrvCallCRJFromVantix";
using jolv::code::kJobFileInvalidArgument;
constexpr const char* kDefaultTypes = "NQPART;NQMASTER";
constexpr const char* kDefaultRelation = "ROMB_specification";
constexpr const char* kEveryRelation = "all";

// What the service fixes for the writer, whatever the client sent.
constexpr const char* kTargetFlag = "false";
constexpr const char* kFileFlag = "false";
constexpr const char* kUserFlag = "currentUserId";
constexpr const char* kMailFlag = "true";
constexpr const char* kCityFlag = "true";
constexpr const char* kJobState = "IREV";  // the status, owner and group
constexpr bool kFileOnlyPid = false;

// The client's nine texts in their order; the tenth argument is the array of targets.
enum Text {
    kTypes, kWinDestination, kUnixDestination, kJobType, kState, kOptions, kAllTypes, kRelation, kProgram, kTexts
};
const char* const kCleanUpLines[] = {"Cleaned up szTyp\n",       "Cleaned up szWinDestinationPath\n",
                                     "Cleaned up szUnixDestinationPath\n", "Cleaned up szJobType\n",
                                     "Cleaned up szStateFlag\n", "Cleaned up szOptions\n",
                                     "Cleaned up szRelation\n",  "Cleaned up programexe\n"};

bool empty_or_blank(const char* text) { return !*text || std::strcmp(text, " ") == 0; }

// The relation types the writer follows (an HPA array; one empty tag for every relation).
struct RelationTypes {
    jolv::HpaBlock<tag_t> tags;
    int count = 0;
};

struct JobCall : jolv_se::ClientArguments<kTexts> {
    std::string types, destination;
    RelationTypes relations;
};

int read_text(JobCall* call, int i) {
    int status = 0;
    JOLV_TRACED_CALL(status, UAX_get_string_argument(&call->texts[i]));
    return status;
}

// "Argument [<name>] value is not valid.\n" at error level, pushed with 919998 unless only logged.
int invalid_argument(const char* name, bool push = true) {
    std::string text = std::string("Argument [") + name + "] value is not valid.\n";
    JOLV_ERROR("%s", text.c_str());
    if (push) DGN_store_error_s1(DGN_severity_error, kJobFileInvalidArgument, text.c_str());
    return kJobFileInvalidArgument;
}

// Arguments 1 to 3: the type list (with its default) and the destination (argument 3; argument 2 is
// traced only).
int read_types_and_destination(JobCall* call) {
    int status = read_text(call, kTypes);
    if (status != 0) return status;
    JOLV_TRACE("New stringToServer = %s\n", call->text(kTypes));
    call->types = empty_or_blank(call->text(kTypes)) ? kDefaultTypes : call->text(kTypes);
    JOLV_TRACE("New stringToServer = %s\n", call->types.c_str());
    for (int i : {kWinDestination, kUnixDestination}) {
        status = read_text(call, i);
        if (status != 0) return status;
        JOLV_TRACE("New stringToServer = %s\n", call->text(i));
    }
    return 0;
}

// The default root <temporary directory>/job, made when missing: 2002 when its name cannot be had, 919998
// when it is no folder of the server's own (a link, another user's) and so no place to write in.
int default_root(std::string* root) {
    jolv::HpaBlock<char> text;
    int status = JOLV_getDefaultJobRoot(text.out());
    if (status == HPA_ERR_NO_MEMORY) return status;
    if (status != 0) return invalid_argument("destination");
    *root = text.get();
    return 0;
}

// The name of the default root, not made (2002 when it cannot be had).
int default_root_name(std::string* root) {
    jolv::HpaBlock<char> tmp;
    getTmpDir(tmp.out());
    if (!tmp.get()) return HPA_ERR_NO_MEMORY;
    *root = std::string(tmp.get()) + jolv::item::kDefaultJobFolder;
    return 0;
}

// Whether the default root may serve as the client's destination below the configured roots: checked by
// its name before it is made, so a call refused leaves nothing made (919998 when it lies outside).
int default_root_within(const std::vector<std::string>& roots) {
    std::string name, checked;
    int status = default_root_name(&name);
    if (status != 0) return status;
    bool allowed = false;
    jolv_se::crj::destination_within(name, roots, &allowed, &checked);
    return allowed ? 0 : invalid_argument("destination");
}

// The destination with its %NAME% references expanded (2010 from the expansion when it grows too long),
// then held to the configured roots (without values, the default root): 919998 for any other place,
// before anything is written. The default root serves only when the client names no destination or no
// roots are configured; below configured roots it is checked before it is made.
int settle_destination(JobCall* call) {
    std::vector<std::string> roots;
    int status = jolv_se::crj::configured_roots(&roots);
    if (status != 0) return status;
    const bool given = !empty_or_blank(call->text(kUnixDestination));
    // Decision D-SE-024: below configured roots the default root is checked by its name before it is made.
    if (!given && !roots.empty()) status = default_root_within(roots);
    std::string fallback;
    if (status == 0 && (!given || roots.empty())) status = default_root(&fallback);
    if (status != 0) return status;
    if (roots.empty()) roots.push_back(fallback);
    std::string destination = given ? call->text(kUnixDestination) : fallback;
    JOLV_TRACE("ExtendPathVar:\n");
    std::vector<char> buffer(std::max(destination.size(), static_cast<size_t>(JOLV_MAX_PATH_LEN)) + 1, '\0');
    std::memcpy(buffer.data(), destination.c_str(), destination.size() + 1);
    JOLV_TRACED_CALL(status, JOLV_ExtendPathVar(buffer.data(), buffer.data()));
    if (status != 0) return status;
    destination = buffer.data();
    JOLV_TRACE("Destination-Path with extended path-variable will be <%s>\n", destination.c_str());
    bool allowed = false;
    jolv_se::crj::destination_within(destination, roots, &allowed, &call->destination);
    return allowed ? 0 : invalid_argument("destination");
}

// Arguments 4 to 7 with the fixed settings' traces; the all-types flag must be "true" or "false"
// ("" and " " count as "false").
int read_job_texts(JobCall* call) {
    JOLV_TRACE("szFileFlag:%s\n", kFileFlag);
    JOLV_TRACE("bFileOnlyPid:%d\n", kFileOnlyPid ? 1 : 0);
    JOLV_TRACE("current user:%s\n", kUserFlag);
    JOLV_TRACE("szMailFlag = %s\n", kMailFlag);
    JOLV_TRACE("szCityFlag = %s\n", kCityFlag);
    const char* const lines[] = {"New stringToServer (szJobType) = %s\n", "New stringToServer (szStateFlag) = %s\n",
                                 "New stringToServer (szOptions) = %s\n"};
    for (int i : {kJobType, kState, kOptions}) {
        int status = read_text(call, i);
        if (status != 0) return status;
        JOLV_TRACE(lines[i - kJobType], call->text(i));
    }
    for (const char* line : {"szStatus = %s\n", "szOwner = %s\n", "szGroup = %s\n"}) JOLV_TRACE(line, kJobState);
    int status = read_text(call, kAllTypes);
    if (status != 0) return status;
    const char* all = call->text(kAllTypes);
    JOLV_TRACE("New stringToServer = %s\n", all);
    if (!empty_or_blank(all) && std::strcmp(all, "true") != 0 && std::strcmp(all, "false") != 0)
        return invalid_argument("all_types");
    JOLV_TRACE("szAllTypesFlag = %s\n", all);
    JOLV_TRACE("szTargetFlag = %s\n", kTargetFlag);
    return 0;
}

// The named relation types, in list order; the first name not found ends the lookups with 919998.
int find_relation_types(const char* list, RelationTypes* out) {
    int status = 0;
    jolv::HpaTexts names;
    JOLV_TRACED_CALL(status, JOLV_splitItemString(list, ";", &names.count, &names.texts));
    if (status != 0) return status;
    const int count = names.texts ? names.count : 0;
    JOLV_TRACE("iRelationTypeCount = %d\n", count);
    out->tags.reset(static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * static_cast<size_t>(std::max(count, 1)))));
    if (!out->tags.get()) return HPA_ERR_NO_MEMORY;
    for (int i = 0; i < count && status == 0; ++i) {
        out->tags.get()[i] = NULLTAG;
        JOLV_TRACED_CALL(status, LNK_find_relation_type(names.texts[i], &out->tags.get()[i]));
        out->count = i + 1;
        if (status != 0) break;
        if (out->tags.get()[i] == NULLTAG) {
            char text[64];
            std::snprintf(text, sizeof text, "type NOT found: no:%d; name:", count);
            std::string message = text + std::string(names.texts[i]) + "\n";
            JOLV_TRACE("%s", message.c_str());
            DGN_store_error_s1(DGN_severity_error, kJobFileInvalidArgument, message.c_str());
            status = kJobFileInvalidArgument;
        } else {
            JOLV_TRACE("type found: no:%d; name:%s, tag:%d\n", count, names.texts[i],
                       static_cast<int>(out->tags[i]));
        }
    }
    return status;
}

// Argument 8: "all" is every relation (one empty tag), "" and " " are ROMB_specification.
int read_relations(JobCall* call) {
    int status = read_text(call, kRelation);
    if (status != 0) return status;
    JOLV_TRACE("New stringToServer (szRelation) = %s\n", call->text(kRelation));
    std::string list = empty_or_blank(call->text(kRelation)) ? kDefaultRelation : call->text(kRelation);
    if (list == kEveryRelation) {
        call->relations.tags.reset(static_cast<tag_t*>(HPA_alloc(sizeof(tag_t))));
        if (!call->relations.tags.get()) return HPA_ERR_NO_MEMORY;
        call->relations.tags.get()[0] = NULLTAG;
        call->relations.count = 1;
        return 0;
    }
    status = find_relation_types(list.c_str(), &call->relations);
    if (status != 0) invalid_argument("reference", false);
    return status;
}

// Argument 9: nothing to start, or a program the server lists (919998 for any other).
int read_program(JobCall* call) {
    int status = read_text(call, kProgram);
    if (status != 0) return status;
    JOLV_TRACE("New stringToServer (programexe) = %s\n", call->text(kProgram));
    if (jolv_se::crj::starts_nothing(call->text(kProgram))) return 0;
    bool listed = false;
    status = jolv_se::crj::program_listed(call->text(kProgram), &listed);
    if (status != 0) return status;
    return listed ? 0 : invalid_argument("programexe");
}

int test_item(tag_t target, bool* item) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, JOLV_isObjectOfTypeExt(target, "Item", item, true));
    return 0;
}

// The object's id string for the trace ("" when it cannot be asked: the failure is only logged).
std::string id_string(tag_t object) {
    jolv::HpaBlock<char> id;
    int status = 0;
    JOLV_TRACED_CALL(status, ELM_ask_id_string(object, id.out()));
    return id.get() ? id.get() : "";
}

// An item target becomes its latest revision (the empty tag when it has none); a failing type test or
// latest-revision query ends the call with its status.
int latest_revision(tag_t* target) {
    bool item = false;
    int status = test_item(*target, &item);
    if (status != 0 || !item) return status;
    std::string name = id_string(*target);
    JOLV_TRACED_CALL(status, ART_ask_latest_rev(*target, target));
    if (status != 0) return status;
    if (*target != NULLTAG)
        JOLV_TRACE("Latest ItemRevision for Item found.\n");
    else
        JOLV_TRACE("An Item with name <%s> has no revision\n", name.c_str());
    JOLV_TRACE("Cleaned up sItemRevName\n");
    return 0;
}

// Argument 10 and the targets' latest revisions.
int read_targets(JobCall* call) {
    JOLV_TRACE("Start getting tags \n");
    int status = 0;
    JOLV_TRACED_CALL(status, UAX_get_tag_array_argument(&call->tagCount, &call->tags));
    if (status != 0) return status;
    JOLV_TRACE("Number of given tags: [%d]\n", call->tagCount);
    for (int i = 0; i < call->tagCount && call->tags; ++i) {
        JOLV_TRACE("Targets-tags %d\n", static_cast<int>(call->tags[i]));
        status = latest_revision(&call->tags[i]);
        if (status != 0) return status;
        JOLV_TRACE("id = %s\n", id_string(call->tags[i]).c_str());
        JOLV_TRACE("Cleaned up sItemRevName\n");
    }
    return 0;
}

// The writer (which takes the targets over) and the program on the job directory it made, whole.
int write_and_start(JobCall* call) {
    char job_directory[kJobDirectorySize + 1] = "";
    tag_t* targets = call->tags;
    call->tags = nullptr;
    int status = JOLV_fct_CRJ_from_vantix(call->destination.c_str(), call->types.c_str(), call->text(kAllTypes),
                                          kTargetFlag, call->relations.tags.get(), call->relations.count,
                                          call->text(kJobType), call->text(kOptions), call->text(kState), kFileFlag,
                                          kUserFlag, kMailFlag, kCityFlag, kJobState, kJobState, kJobState,
                                          kFileOnlyPid, call->tagCount, targets, job_directory);
    JOLV_TRACE("Call from client passed.\n");
    const char* program = call->text(kProgram);
    if (status != 0 || jolv_se::crj::starts_nothing(program)) return status;
    JOLV_TRACE("Calling the command!\n");
    JOLV_TRACE("system_command <%s %s>\n", program, job_directory);
    if (jolv_se::crj::run_program(program, job_directory)) return 0;
    std::fputs("ERROR starting the server!\n", stdout);
    std::fflush(stdout);
    const char text[] = "ERROR: \"JOLV_CRJ_from_vantix\" did not start the server.\n";
    JOLV_ERROR("%s", text);
    DGN_store_error_s1(DGN_severity_error, kJobFileInvalidArgument, text);
    return kJobFileInvalidArgument;
}

// Every step in its order; the first that fails ends the call with its status.
int run(JobCall* call) {
    int status = read_types_and_destination(call);
    if (status == 0) status = settle_destination(call);
    if (status == 0) status = read_job_texts(call);
    if (status == 0) status = read_relations(call);
    if (status == 0) status = read_program(call);
    if (status == 0) status = read_targets(call);
    if (status == 0) status = write_and_start(call);
    return status;
}

}  // namespace

// The client is handed 0 in every case; the outcome is the status returned and the error-stack entry.
JOLV_SERVICE_DOOR(int JOLV_SrvCallCRJFromVantix(void* return_value)) {
    JOLV_FUNCTION_TRACE(kServiceName);
    jolv_se::store_int(return_value, 0);
    int status = 0;
    {
        JobCall call;
        status = run(&call);
        JOLV_TRACE("Clean up:\n");
        for (const char* line : kCleanUpLines) JOLV_TRACE("%s", line);
        JOLV_TRACE("Clean up tp... spRelationTypes.\n");
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_SERVICE_END
