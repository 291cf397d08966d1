// JOLV-RH-checkBomChildStatusList: before an assembly is released, the components below the job's view
// revisions (to a depth, under a revision rule) must carry a valid release status, unless their type is
// excluded, a BOM-line attribute condition holds, they are targets of the job or, on request, in a workflow
// towards a listed status. On no-go the components are listed in a report attached to the job.
#include <jolv/jolv_doors.h>
#include <jolv/jolv_rh_check_bom_child_status.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_condition_tasks.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_helpers.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_occurrences.h>
#include <jolv/jolv_owned_handles.h>
#include <jolv/jolv_status.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_text_datasets.h>
#include <jolv/jolv_traced_call.h>
#include <jolv/jolv_whole_file.hpp>

#include <velmora/art.h>
#include <velmora/asb.h>
#include <velmora/dgn.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/qdk.h>
#include <velmora/rvr.h>
#include <velmora/stu.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "jolv_hpa_texts.hpp"
#include "jolv_rh_check_bom_child_status_list.hpp"
#include "jolv_rule_arguments.hpp"
#include "jolv_run_tmp_dir.hpp"

#undef JOLV_FILE
// Decides whether the components below a job's targets carry an accepted release status, and lists
// those that do not. ChildStatusRun::run reads the arguments and lends them as a BomChildCheck to
// CheckBomComps, which opens one BOM window per view revision and walks its lines recursively.
// Each line is judged by judge_line and recorded by ComponentsListAdd; rows and recorded revisions
// are shared by all targets, so a configured revision appears once. A row without a passing result
// makes the decision no-go and triggers the report. The condition task must get its result before
// decide may soften a no-go.
#define JOLV_FILE "jolv_rh_check_bom_child_status_list"

namespace {

constexpr const char* kHandlerName = "JOLV-RH-checkBomChildStatusList";
constexpr const char* kLogDatasetName = "RH-check-bom-child";  // LOG_DATASET_NAME, LOG_DATASET_DESC
constexpr const char* kLogDatasetType = "Text";                // LOG_DATASET_TYPE, LOG_DATASET_NRTYPE
// Matches whatever status a component has, but a component without one still fails, because
// judge_line tests for an empty name before it looks at the list.
constexpr const char* kAny = "$ANY";
// Accepted by the test of the list although it is no status type. status_listed gives it no
// special meaning, so a list of $NONE alone lets pass only what is exempt for another reason.
constexpr const char* kNone = "$NONE";
using jolv::code::kHandlerMessage;
using jolv::code::kInvalidValue;
using jolv::code::kInvalidArgument;
using jolv::code::kNoTargets;
using jolv::code::kMissingArgument;
using jolv::code::kArgumentNeeded;
using jolv::code::kUnknownRevisionRule;
using jolv::code::kUnknownStatus;
using jolv::code::kLogNotOpened;
using jolv::code::kLogNotDeleted;
constexpr size_t kShortLimit = 128, kListLimit = 1024, kTaskLimit = 240;

// Relies on the order of the result constants: the passing ones start at
// JOLV_COMP_CHECK_valid_status. A new constant has to be placed on its side of that border, or the
// decision, the exemptions and the report filter all read it wrongly.
bool is_valid(int result) { return result >= JOLV_COMP_CHECK_valid_status; }

const char* message_of(int result) {
    switch (result) {
        case JOLV_COMP_CHECK_invalid_status: return "ERROR: latest release status is invalid";
        case JOLV_COMP_CHECK_no_revision: return "ERROR: no configured revision found";
        case JOLV_COMP_CHECK_no_status: return "ERROR: no release status at all";
        case JOLV_COMP_CHECK_valid_status: return "OK: valid status";
        case JOLV_COMP_CHECK_in_workflow: return "OK: invalid status but in workflow leading to valid status";
        case JOLV_COMP_CHECK_job_target: return "OK: invalid status but target in same workflow";
        default: return "OK: no statuscheck for this itemtype";
    }
}

// An entry of the status list names the status (any letter case), or is $ANY.
bool status_listed(int count, char** statuses, const char* name) {
    // An empty list matches nothing; check sets $ANY when the argument was left out.
    for (int i = 0; i < count; ++i)
        if (jolv::iequals(statuses[i], kAny) || jolv::iequals(statuses[i], name)) return true;
    return false;
}

bool is_target(const BomChildCheck& check, tag_t revision) {
    return std::find(check.targets, check.targets + check.targetCount, revision) != check.targets + check.targetCount;
}

using TextArray = HpaTexts;

// The result of one child line before the row is recorded (a failure is returned).
int judge_line(tag_t child, tag_t revision, const BomChildCheck& check, char* statusName, int* result) {
    int status = 0;
    // The caller has preset the result, so an excluded type or a line without a configured
    // revision keeps it and none of the exemptions below is tried.
    if (*result == JOLV_COMP_CHECK_type_excluded || revision == NULLTAG) return 0;
    JOLV_TRACED_CALL(status, JOLV_ask_latest_status(revision, statusName));
    if (status != 0) return status;
    if (*statusName == '\0') *result = JOLV_COMP_CHECK_no_status;
    else if (status_listed(check.statusCount, check.statuses, statusName)) *result = JOLV_COMP_CHECK_valid_status;
    else *result = JOLV_COMP_CHECK_invalid_status;
    // The exemptions run in a fixed order, attribute, job target, workflow, and each is asked only
    // while the result still fails. A component in status "Draft" with only "Released" listed
    // starts as invalid; if no attribute condition holds and it is a target of the job, it ends as
    // JOLV_COMP_CHECK_job_target without CheckJob being called.
    if (!is_valid(*result)) status = CheckBomLineAttr(child, check.conditionCount, check.conditions, result);
    if (status == 0 && !is_valid(*result) && is_target(check, revision)) *result = JOLV_COMP_CHECK_job_target;
    if (status == 0 && !is_valid(*result) && check.checkJob) {
        bool inWorkflow = false;
        status = CheckJob(revision, check.statusCount, check.statuses, &inWorkflow);
        if (status == 0 && inWorkflow) *result = JOLV_COMP_CHECK_in_workflow;
    }
    return status;
}

// The item type of the line is checked only when the type list names it (any letter case).
bool type_checked(const BomChildCheck& check, const char* type) {
    if (check.typeCount == 0) return true;
    for (int i = 0; i < check.typeCount; ++i) {
        JOLV_TRACE("Test %s vs. %s from valid type list\n", type, check.types[i]);
        if (jolv::iequals(type, check.types[i])) return true;
    }
    return false;
}

// The view revisions of one target to walk.
int view_revisions_of(tag_t target, const BomChildCheck& check, std::vector<tag_t>* bvrs) {
    int status = 0;
    bool isBvr = false, isRevision = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(target, "PSBOMViewRevision", &isBvr));
    if (status == 0 && isBvr) {
        bool ofType = true;
        if (check.viewType) JOLV_TRACED_CALL(status, JOLV_IsViewOfType(target, check.viewType, &ofType));
        if (status == 0 && ofType) bvrs->push_back(target);
        else if (status == 0) JOLV_TRACE("BVR found as target - does not match type=%s\n", check.viewType);
        return status;
    }
    // Item revisions count only with -view_under_rev; a target of another class adds nothing and
    // is not a failure.
    if (status != 0 || !check.viewUnderRev) return status;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(target, "ItemRevision", &isRevision));
    if (status != 0 || !isRevision) return status;
    if (check.viewType) {
        tag_t view = NULLTAG, bvr = NULLTAG;
        JOLV_TRACED_CALL(status, JOLV_GetBVandBVR(target, &view, &bvr, check.viewType));
        if (status == 0 && bvr != NULLTAG) bvrs->push_back(bvr);
        return status;
    }
    int count = 0;
    // Decision D-WKF-213: every block of the child status check is held by its owner, given back when it unwinds.
    jolv::HpaBlock<tag_t> all;
    JOLV_TRACED_CALL(status, ART_rev_list_all_bom_view_revs(target, &count, all.out()));
    if (status == 0) bvrs->insert(bvrs->end(), all.get(), all.get() + count);
    return status;
}

// The report's lines of the rows; the first failing id-text query ends them.
int write_rows(jolv::WholeFile& file, int rowCount, const char* viewType, const BomComponentRow* rows, bool logAll) {
    file.print(" %3s %-25s %-25s %-15s %-20s %s\n", "No. ", "Assembly", "Component", "ViewType",
                 "Release Status", "Message");
    int status = 0, listed = 0;
    for (int i = 0; status == 0 && i < rowCount; ++i) {
        const BomComponentRow& r = rows[i];
        jolv::HpaText assembly, component;
        // Without a component revision there is no revision id to query, so the item's id is shown
        // instead.
        bool unconfigured = r.check_result == JOLV_COMP_CHECK_no_revision || r.comp_rev == NULLTAG;
        // Both ids are asked for before the filter, so a failing query ends the report even for a
        // row that would not have been printed.
        JOLV_TRACED_CALL(status, ELM_ask_object_id_string(r.assy_rev, assembly.out()));
        if (status == 0)
            JOLV_TRACED_CALL(status,
                             ELM_ask_object_id_string(unconfigured ? r.comp_item : r.comp_rev, component.out()));
        if (status == 0 && (logAll || !is_valid(r.check_result))) {
            std::string column = component.c_str();
            if (r.check_result == JOLV_COMP_CHECK_no_revision) column += "/???";
            // listed counts printed lines, not rows: if row 1 passes and rows 2 and 3 fail, the
            // failing ones are numbered 1 and 2 unless all rows are logged.
            file.print("%3d   %-25s %-25s %-15s %-20s %s\n", ++listed, assembly.c_str(),
                         column.c_str(), viewType ? viewType : "all BVRs", r.status_name,
                         message_of(r.check_result));
        }
    }
    return status;
}

// The report file's name: "jolv_rh_cbcsl_<user id>_<process id>.txt", the user id made file-name safe.
int report_name(std::string* name) {
    // User id and process number together keep the names of parallel runs apart: user u1 in
    // process 4711 gets jolv_rh_cbcsl_u1_4711.txt.
    int status = 0;
    jolv::HpaText user;
    JOLV_TRACED_CALL_SHORT(status, KDB_get_user_id(user.out()));
    if (status != 0) return status;
    std::string id = user.c_str();
    user.reset();
    std::vector<char> safe(id.begin(), id.end());
    safe.push_back('\0');
    JOLV_KillExtraChars(safe.data());
    *name = "jolv_rh_cbcsl_" + std::string(safe.data()) + "_" + std::to_string(static_cast<long>(getpid())) + ".txt";
    return 0;
}

// ---- The handler ----

struct Settings {
    std::string rule, stateList, typesOnly, conditionTask, viewType;
    // The default 1 stops at the direct children; 0 walks all levels.
    int depth = 1;
    // rulegiven is kept apart from rule, so that an argument with an empty value is looked up like
    // any other name rather than reported as missing.
    bool rulegiven = false, checkJob = false, stop = true, viewUnderRev = false, logAll = false;
    // Each bomlineattr argument adds one entry; one condition that holds is enough to pass a line.
    TextArray conditions;
};

// A yes/no value: on or off, false when it is neither.
bool yes_no(const char* value, bool* on) {
    for (const char* yes : {"yes", "y", "true"})
        if (jolv::iequals(value, yes)) return *on = true;
    for (const char* no : {"no", "n", "false"})
        if (jolv::iequals(value, no)) return !(*on = false);
    return false;
}

// An empty text passes and null does not. The limit itself is allowed, so with 128 a text of 128
// characters passes and one of 129 does not.
bool within(const char* value, size_t limit) { return value && std::strlen(value) <= limit; }

// Checks and keeps one argument: 0, kInvalidValue for a value out of its limit or form (the caller stores
// it with the name), kInvalidArgument for a name outside the table, 1 when memory runs out.
int keep_argument(const char* name, const char* value, Settings* s) {
    auto text = [&](size_t limit, std::string* into) {
        if (!within(value, limit)) return kInvalidValue;
        *into = value;
        return 0;
    };
    auto flag = [&](bool* into) { return within(value, kShortLimit) && yes_no(value, into) ? 0 : kInvalidValue; };
    if (jolv::iequals(name, "rule") || jolv::iequals(name, "RevRule")) {
        s->rulegiven = true;
        return text(kShortLimit, &s->rule);
    }
    if (jolv::iequals(name, "maxdepth")) {
        // 0 is allowed and lifts the depth limit; 3 means three levels below the view revision.
        if (!within(value, kShortLimit) || std::atoi(value) < 0) return kInvalidValue;
        s->depth = std::atoi(value);
        return 0;
    }
    if (jolv::iequals(name, "statelist")) return text(kListLimit, &s->stateList);
    if (std::strcmp(name, "types_only") == 0) return text(kListLimit, &s->typesOnly);
    if (jolv::iequals(name, "check_job")) return flag(&s->checkJob);
    if (jolv::iequals(name, "stop")) return flag(&s->stop);
    if (jolv::iequals(name, "view_under_rev")) return flag(&s->viewUnderRev);
    if (jolv::iequals(name, "log")) {
        if (!within(value, kShortLimit)) return kInvalidValue;
        s->logAll = std::strcmp(value, "all") == 0;
        return 0;
    }
    if (jolv::iequals(name, "set_task_result")) return text(kTaskLimit, &s->conditionTask);
    if (jolv::iequals(name, "bomlineattr")) {
        // The colon is required here because evaluateBomLineAttrValues yields no attribute without
        // one, and the condition could then never hold.
        if (!value || !*value || !std::strchr(value, ':')) return kInvalidValue;
        return increaseStrPtrArray(value, &s->conditions.count, &s->conditions.texts);
    }
    if (jolv::iequals(name, "ViewType") || jolv::iequals(name, "view_type")) {
        if (value && *value) s->viewType = value;
        return 0;
    }
    return kInvalidArgument;
}

// Reads the arguments in their order until one fails.
int read_arguments(const RuleArguments& args, Settings* s) {
    int status = 0;
    for (int i = 0; status == 0 && i < args.count; ++i) {
        jolv::HpaText name, value, substituted;
        JOLV_TRACED_CALL(status, QDK_ask_argument_named_value(args.list[i], &name.slot(), &value.slot()));
        // With no value there is nothing to substitute; keep_argument then gets null and decides
        // by the name whether that is allowed.
        if (status == 0 && value) JOLV_TRACED_CALL(status, WKF_substitute_keyword(value.get(), &substituted.slot()));
        if (status == 0) {
            const char* given = name.c_str();
            JOLV_TRACE("Argument = [%s]\n", given);
            if (!jolv::iequals(given, "ViewType") && !jolv::iequals(given, "view_type"))
                JOLV_TRACE("Value = [%s]\n", substituted.get() ? substituted.get() : "(null)");
            status = keep_argument(given, substituted.get(), s);
            if (status == kInvalidValue) DGN_store_error_s1(DGN_severity_error, kInvalidValue, given);
        }
    }
    return status;
}

int find_rule(const Settings& s, tag_t* rule) {
    if (!s.rulegiven) {
        DGN_store_error_s1(DGN_severity_information, kArgumentNeeded, "-rule");
        DGN_store_error(DGN_severity_error, kMissingArgument);
        return kMissingArgument;
    }
    int status = 0;
    JOLV_TRACED_CALL(status, RVR_find(s.rule.c_str(), rule));
    // The search can succeed and still leave a null tag for an unknown name, so that case is
    // turned into a status of its own; otherwise the walk would start without a rule.
    if (status == 0 && *rule == NULLTAG) {
        JOLV_ERROR("unknown revision rule %s\n", s.rule.c_str());
        DGN_store_error_s1(DGN_severity_error, kUnknownRevisionRule, s.rule.c_str());
        status = kUnknownRevisionRule;
    }
    return status;
}

int split(const std::string& text, TextArray* words) {
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_splitItemString(text.c_str(), ",", &words->count, &words->texts));
    return status;
}

// Every word of the status list but $ANY and $NONE names a release-status type.
int check_status_types(const TextArray& statuses) {
    int status = 0;
    for (int i = 0; status == 0 && i < statuses.count; ++i) {
        const char* word = statuses.texts[i] ? statuses.texts[i] : "";
        if (jolv::iequals(word, kAny) || jolv::iequals(word, kNone)) continue;
        tag_t type = NULLTAG;
        JOLV_TRACED_CALL(status, STU_find_status_type(word, &type));
        // A misspelt status would match no component and make them fail one by one later. It is
        // caught here by name, and the first one ends the loop.
        if (status == 0 && type == NULLTAG) {
            JOLV_ERROR("unknown status type %s\n", word);
            DGN_store_error_s1(DGN_severity_error, kUnknownStatus, word);
            status = kUnknownStatus;
        }
    }
    return status;
}

// The proposed actions the check runs for.
bool checked_action(int action) { return action == 2 || action == 4 || action == 8; }

struct ChildStatusRun {
    explicit ChildStatusRun(WKF_rule_message_t m) : msg(m) {}
    ChildStatusRun(const ChildStatusRun&) = delete;
    ChildStatusRun& operator=(const ChildStatusRun&) = delete;

    WKF_rule_message_t msg;
    RuleArguments args;
    Settings s;
    TextArray statuses, types;
    tag_t job = NULLTAG, rule = NULLTAG;
    int targetCount = 0;
    jolv::HpaBlock<tag_t> targets;
    int status = 0;
    // Starts as go because only CheckBomComps can find a reason against it; failures are held in
    // status, and decide turns them into a no-go.
    WKF_decision_t decision = WKF_go;

    void check() {
        status = ReadRuleArguments(msg, &args, &job, "Number of RH arguments = [%d]\n");
        if (status == 0) status = read_arguments(args, &s);
        if (status == 0) status = find_rule(s, &rule);
        // An omitted status list asks for any status at all, so components without a status still
        // fail.
        if (s.stateList.empty()) s.stateList = kAny;
        if (status == 0) status = split(s.stateList, &statuses);
        if (status == 0) status = check_status_types(statuses);
        if (status == 0 && !s.typesOnly.empty()) status = split(s.typesOnly, &types);
        if (status == 0)
            JOLV_TRACED_CALL(status,
                             WKF_ask_attachments(args.root, WKF_target_attachment, &targetCount, targets.out()));
        if (status != 0) return;
        JOLV_TRACE("Job has [%d] targets\n", targetCount);
        if (targetCount == 0) DGN_store_error(DGN_severity_error, kNoTargets);
        status = CheckBomComps(walk(), &decision);
    }

    // Lends the walk plain pointers into this run's members: the arrays are not copied, and the
    // result is valid only while the run lives and its settings stay unchanged.
    BomChildCheck walk() const {
        BomChildCheck c;
        c.job = job;
        c.targetCount = targetCount;
        c.targets = targets.get();
        c.rule = rule;
        c.depth = s.depth;
        c.statusCount = statuses.count;
        c.statuses = statuses.texts;
        c.conditionCount = s.conditions.count;
        c.conditions = s.conditions.texts;
        c.typeCount = types.count;
        c.types = types.texts;
        c.checkJob = s.checkJob;
        c.viewUnderRev = s.viewUnderRev;
        c.logAll = s.logAll;
        // Null, not an empty text, is the sign for no view type in the walk and in the report
        // column.
        c.viewType = s.viewType.empty() ? nullptr : s.viewType.c_str();
        return c;
    }

    // The condition task gets the check's own result only: after a failure it is left as it was.
    void set_task_result() {
        if (s.conditionTask.empty() || status != 0) return;
        // Uses the decision as the walk left it, before decide may turn a no-go into go: with
        // stop=n and a failing component the job goes on, yet the condition task gets false. If
        // this call itself fails, status makes decide answer no-go.
        JOLV_TRACED_CALL(status, JOLV_set_named_condition_task_result(
                                     job, s.conditionTask.c_str(),
                                     decision == WKF_go ? JOLV_QDKWKF_CONDITION_RESULT_TRUE
                                                        : JOLV_QDKWKF_CONDITION_RESULT_FALSE));
    }

    void decide() {
        // A failure is a no-go even with stop=n, which softens only the check's own finding.
        if (status != 0) {
            DGN_store_error(DGN_severity_error, kHandlerMessage);
            decision = WKF_nogo;
            return;
        }
        if (decision != WKF_nogo) return;
        int severity = DGN_severity_error;
        if (!s.stop) {
            JOLV_TRACE("Error Occured, but stop=n given\n");
            severity = DGN_severity_warning;
            decision = WKF_go;
        }
        JOLV_ERROR("not all %s components have a valid status of: %s\n", s.typesOnly.c_str(), s.stateList.c_str());
        std::string text = std::string(kHandlerName) + "\n                 not all compoments have a ";
        text += s.stateList.find(kAny) != std::string::npos ? "status\n" : "valid status: " + s.stateList + "\n";
        DGN_store_error_s1(severity, kHandlerMessage, text.c_str());
    }

    WKF_decision_t run() {
        // A proposed action other than 2, 4 and 8 is answered here, before the arguments are read
        // or the condition task is touched.
        if (!checked_action(msg.proposed_action)) return WKF_nogo;
        check();
        set_task_result();
        decide();
        JOLV_TRACE("decision == %s\n", decision == WKF_go ? "WKF_go" : "WKF_nogo");
        return decision;
    }
};

}  // namespace

void FreeStrPtrArray(int count, char** array) {
    jolv::free_text_array(count, array);
}

int increaseStrPtrArray(const char* text, int* count, char*** array) {
    JOLV_FUNCTION_TRACE("increaseStrPtrArray");
    // An empty text adds no entry and is no failure, so the condition "a:x,,y" yields the two
    // values x and y.
    if (!text || !*text) return 0;
    // The longer block is filled completely before the old one goes, so a lack of memory leaves
    // array and count as they were.
    jolv::HpaBlock<char*> grown(static_cast<char**>(HPA_alloc((*count + 1) * sizeof(char*))));
    char* copy = grown.get() ? JOLV_CopyString(text) : nullptr;
    if (!copy) {
        JOLV_TRACE("Memory allocation error !\n");
        return 1;
    }
    for (int i = 0; i < *count; ++i) grown[i] = (*array)[i];
    grown[(*count)++] = copy;
    // Frees the pointer block only; the texts now belong to the new one.
    HPA_free(*array);
    *array = grown.release();
    return 0;
}

int evaluateBomLineAttrValues(const char* condition, char** attribute, int* valueCount, char*** values) {
    JOLV_FUNCTION_TRACE("evaluateBomLineAttrValues");
    *attribute = nullptr;
    *valueCount = 0;
    *values = nullptr;
    std::string text = condition ? condition : "";
    // The first colon divides name and values, so later ones stay in the values: "a:b:c,d" gives
    // the attribute a with the values b:c and d.
    size_t colon = text.find(':');
    if (colon == std::string::npos) return 0;
    *attribute = JOLV_CopyString(text.substr(0, colon).c_str());
    if (!*attribute) return 1;
    size_t at = colon + 1;
    // For "attr:x,y", 8 characters long, at starts at 5 and takes x up to the comma at 6, then
    // moves to 7 and takes y up to the end at 8. The next at is 9, beyond the size, which ends the
    // loop.
    while (at <= text.size()) {
        size_t comma = std::min(text.find(',', at), text.size());
        if (increaseStrPtrArray(text.substr(at, comma - at).c_str(), valueCount, values) != 0) return 1;
        at = comma + 1;
    }
    return 0;
}

int CheckBomLineAttr(tag_t line, int conditionCount, char** conditions, int* result) {
    JOLV_FUNCTION_TRACE("CheckBomLineAttr");
    int status = 0;
    // Conditions are alternatives: the first that holds sets the result and ends the loop. If none
    // holds, the caller's result stays.
    for (int i = 0; i < conditionCount && *result != JOLV_COMP_CHECK_valid_status; ++i) {
        jolv::HpaText attribute;
        TextArray values;
        status = evaluateBomLineAttrValues(conditions[i], &attribute.slot(), &values.count, &values.texts);
        if (attribute) JOLV_TRACE("attrTitle= %s\n", attribute.get());
        for (int k = 0; k < values.count; ++k) JOLV_TRACE("attrValues[%d]= %s\n", k, values.texts[k]);
        if (status == 0 && attribute && *attribute.get() && values.count > 0) {
            jolv::HpaText shown;
            // The comparison below uses the displayed text, including its case. An attribute with
            // no displayed text matches nothing, whatever the values are.
            PRV_UIF_ask_value(line, attribute.get(), &shown.slot());
            for (int k = 0; shown.get() && *shown.get() && k < values.count; ++k) {
                if (std::strcmp(shown.get(), values.texts[k]) != 0) continue;
                JOLV_TRACE("JOLV_COMP_CHECK_valid_status because of attrTitle = %s\tattrValues[%d]= %s\n",
                           attribute.get(), k, values.texts[k]);
                *result = JOLV_COMP_CHECK_valid_status;
                break;
            }
        }
    }
    return status;
}

int CheckJob(tag_t revision, int statusCount, char** statuses, bool* inWorkflow) {
    JOLV_FUNCTION_TRACE("CheckJob");
    *inWorkflow = false;
    int status = 0, length = 0;
    tag_t attribute = NULLTAG;
    jolv::HpaBlock<tag_t> tasks;
    jolv::HpaBlock<logical> isNull, isEmpty;
    JOLV_TRACED_CALL(status, KDB_attr_id_of_attr("WorkspaceObject", "process_stage_list", &attribute));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_length_of_attr(revision, attribute, &length));
    // A revision in no workflow has an empty list; nothing is fetched then and the answer stays
    // false.
    if (status == 0 && length > 0)
        JOLV_TRACED_CALL(
            status, KDB_ask_attr_tags(revision, attribute, 0, length, &tasks.slot(), &isNull.slot(), &isEmpty.slot()));
    for (int i = 0; status == 0 && !*inWorkflow && tasks && i < length; ++i) {
        if (isNull[i] || isEmpty[i]) continue;
        tag_t root = NULLTAG;
        int count = 0;
        jolv::HpaBlock<tag_t> releaseStatuses;
        // The release statuses are read from the root task, not from the single task the revision
        // refers to.
        JOLV_TRACED_CALL(status, WKF_ask_root_task(tasks[i], &root));
        if (status == 0)
            JOLV_TRACED_CALL(status,
                             WKF_ask_attachments(root, WKF_release_status_attachment, &count, releaseStatuses.out()));
        // With $ANY in the list the first release status found is enough. A workflow without a
        // release status attachment does not count even then.
        for (int k = 0; status == 0 && !*inWorkflow && k < count; ++k) {
            jolv::HpaText name;
            JOLV_TRACED_CALL(status, PRV_ask_value_string(releaseStatuses[k], "name", name.out()));
            if (status == 0 && status_listed(statusCount, statuses, name.c_str())) *inWorkflow = true;
        }
    }
    return status;
}

int ComponentsListAdd(int* rowCount, BomComponentRow** rows, bool* added, tag_t parentRev, tag_t item, tag_t revision,
                      const char* statusName, int result, RowRevisions* recorded) {
    JOLV_FUNCTION_TRACE("ComponentsListAdd");
    *added = false;
    // A revision recorded before is skipped with success, and added stays false so that the caller
    // does not walk its children again. Lines without a revision bypass this test: they have
    // nothing to compare, and each gets its own row.
    if (recorded && revision != NULLTAG && recorded->count(revision)) return 0;
    for (int i = 0; !recorded && revision != NULLTAG && i < *rowCount; ++i)
        if ((*rows)[i].comp_rev == revision) return 0;
    // The block holds room for the next power of two of rows: a walk over many lines copies them a few
    // times instead of once for every row.
    BomComponentRow* grown = *rows;
    const int count = *rowCount;
    // The room is not stored but follows from the count: the block grows at 0, 1, 2, 4, 8 rows to
    // 1, 2, 4, 8, 16. At 3 rows, 3 & 2 is not 0, and the room for 4 from before still suffices.
    // This holds only if rows has been grown by this function alone.
    if (count == 0 || (count & (count - 1)) == 0) {
        const size_t room = count == 0 ? 1 : 2 * static_cast<size_t>(count);
        grown = static_cast<BomComponentRow*>(HPA_realloc(*rows, room * sizeof(BomComponentRow)));
        if (!grown) {
            DGN_store_error(DGN_severity_error, HPA_ERR_NO_MEMORY);
            return HPA_ERR_NO_MEMORY;
        }
    }
    BomComponentRow& row = grown[*rowCount];
    row.assy_rev = parentRev;
    row.comp_item = item;
    row.comp_rev = revision;
    jolv::copy_bounded(row.status_name, sizeof row.status_name, statusName);
    row.check_result = result;
    *rows = grown;
    ++*rowCount;
    *added = true;
    // Entered only once the row exists, so the set does not name a revision that has no row.
    if (recorded && revision != NULLTAG) recorded->insert(revision);
    return 0;
}

int GetBOMLineChildrenByStatus(tag_t parentRev, tag_t line, int depth, const BomChildCheck& check, int* rowCount,
                               BomComponentRow** rows, RowRevisions* recorded) {
    JOLV_FUNCTION_TRACE("GetBOMLineChildrenByStatus");
    // 0 has to stay 0, as it means no limit; a depth of 3 becomes 2.
    int next = depth >= 1 ? depth - 1 : 0;
    int status = 0, count = 0;
    jolv::HpaBlock<tag_t> children;
    JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(line, &count, children.out()));
    for (int i = 0; status == 0 && i < count; ++i) {
        // The preset for a line the revision rule finds no revision for; judge_line leaves it
        // standing.
        int result = JOLV_COMP_CHECK_no_revision;
        tag_t revision = NULLTAG, item = NULLTAG;
        char type[ELM_type_size + 1] = "", statusName[33] = "";
        JOLV_TRACED_CALL(status, PRV_ask_value_tag(children[i], "bl_revision", &revision));
        if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_tag(children[i], "bl_item", &item));
        if (status == 0) JOLV_TRACED_CALL(status, ELM_ask_object_type(item, type));
        if (status != 0) break;
        JOLV_TRACE("ELM_ask_object_type returned: %s\n", type);
        // An excluded type skips the judgement only; the line still gets its row and its children
        // are walked.
        if (!type_checked(check, type)) result = JOLV_COMP_CHECK_type_excluded;
        status = judge_line(children[i], revision, check, statusName, &result);
        bool added = false;
        if (status == 0)
            status = ComponentsListAdd(rowCount, rows, &added, parentRev, item, revision, statusName, result, recorded);
        // next alone does not tell the last level from an unlimited walk, since both give 0: depth
        // 1 ends here, depth 0 goes on. added keeps a subassembly used in several places from
        // being walked again.
        if (status == 0 && added && (next > 0 || depth == 0))
            status = GetBOMLineChildrenByStatus(revision, children[i], next, check, rowCount, rows, recorded);
    }
    return status;
}

int GetBomComponentsByStatus(tag_t bvr, const BomChildCheck& check, int* rowCount, BomComponentRow** rows,
                             RowRevisions* recorded) {
    JOLV_FUNCTION_TRACE("GetBomComponentsByStatus");
    RowRevisions own;
    // A caller without a set gets one for this call, filled from the rows it already has, so that
    // earlier components are recognised too.
    if (!recorded) {
        for (int i = 0; i < *rowCount; ++i)
            if ((*rows)[i].comp_rev != NULLTAG) own.insert((*rows)[i].comp_rev);
        recorded = &own;
    }
    int status = 0;
    jolv::OwnedWindow owned;  // closed also when the check unwinds
    tag_t window = NULLTAG, top = NULLTAG, topRevision = NULLTAG;
    JOLV_TRACED_CALL(status, ASB_create_window(&owned.tag));
    window = owned.tag;
    if (status != 0) return status;
    JOLV_TRACED_CALL(status, ASB_set_window_config_rule(window, check.rule));
    if (status == 0) JOLV_TRACED_CALL(status, ASB_set_window_pack_all(window, true));
    if (status == 0) JOLV_TRACED_CALL(status, ASB_set_window_top_line_bvr(window, bvr, &top));
    // Lines the rule finds no revision for have to be among the children, otherwise
    // JOLV_COMP_CHECK_no_revision could not be found.
    if (status == 0) JOLV_TRACED_CALL(status, ASB_window_show_unconfigured(window));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_tag(top, "bl_revision", &topRevision));
    if (status == 0)
        status = GetBOMLineChildrenByStatus(topRevision, top, check.depth, check, rowCount, rows, recorded);
    int closed = 0;
    // Emptying the owner while closing keeps it from closing the same window a second time.
    JOLV_TRACED_CALL(closed, ASB_close_window(std::exchange(owned.tag, NULLTAG)));
    return status != 0 ? status : closed;
}

namespace {
// A report file that cannot be opened, or could not be written whole: 1071 with its path.
int refuse_report(const std::string& path) {
    JOLV_TRACE("Unable to open temp logfile <%s>\n", path.c_str());
    DGN_store_error_s1(DGN_severity_error, kLogNotOpened, path.c_str());
    return kLogNotOpened;
}
}  // namespace

int GenerateErrorReport(tag_t job, int rowCount, const char* viewType, const BomComponentRow* rows, bool logAll) {
    JOLV_FUNCTION_TRACE("GenerateErrorReport");
    std::string name;
    int status = report_name(&name);
    if (status != 0) return status;
    jolv::PrivateFolder dir;
    std::string path = JOLV_make_run_tmp_dir(dir) ? dir.file(name) : name;
    jolv::WholeFile file(dir.made() ? JOLV_open_run_file(path) : nullptr);
    if (!file.is_open()) return refuse_report(path);
    JOLV_TRACE("Successfully opened temp logfile <%s>\n", path.c_str());
    status = write_rows(file, rowCount, viewType, rows, logAll);
    if (!file.close_reporting(path)) {  // a cut report is never attached
        // An earlier failure of write_rows keeps its status; the path is put on the error stack in
        // either case.
        const int refused = refuse_report(path);
        if (status == 0) status = refused;
    }
    tag_t root = NULLTAG;
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_root_task(job, &root));
    if (status == 0)
        JOLV_TRACED_CALL(status, JOLV_AddDatasetToJob(root, path.c_str(), NULLTAG, kLogDatasetName, kLogDatasetName,
                                                      kLogDatasetType, kLogDatasetType, WKF_reference_attachment, true));
    // Runs after a failure too, so that no report is left behind. A file that cannot be deleted is
    // stored as an error but does not change the status, as the dataset may be attached already.
    if (std::remove(path.c_str()) != 0) {
        JOLV_ERROR("unable to delete temp logfile %s\n", path.c_str());
        DGN_store_error_s1(DGN_severity_error, kLogNotDeleted, path.c_str());
    }
    return status;
}

int CheckBomComps(const BomChildCheck& check, WKF_decision_t* decision) {
    JOLV_FUNCTION_TRACE("CheckBomComps");
    int status = 0, rowCount = 0;
    jolv::HpaBlock<BomComponentRow> rows;
    RowRevisions recorded;
    for (int i = 0; status == 0 && i < check.targetCount; ++i) {
        std::vector<tag_t> bvrs;
        status = view_revisions_of(check.targets[i], check, &bvrs);
        for (size_t k = 0; status == 0 && k < bvrs.size(); ++k)
            status = GetBomComponentsByStatus(bvrs[k], check, &rowCount, &rows.slot(), &recorded);
    }
    JOLV_TRACE("iComponentsCount: %d\n", rowCount);
    *decision = WKF_go;
    // One failing row settles it. After a failure the loop does not run and go is left standing,
    // which decide overrides, as it looks at status first.
    for (int i = 0; status == 0 && i < rowCount && *decision == WKF_go; ++i)
        if (!is_valid(rows[i].check_result)) *decision = WKF_nogo;
    // A go leaves no report, even with log=all, which only widens the report of a no-go.
    if (status == 0 && *decision == WKF_nogo)
        status = GenerateErrorReport(check.job, rowCount, check.viewType, rows.get(), check.logAll);
    return status;
}

JOLV_RULE_HANDLER_OWN_TRACE(JOLV_RH_checkBomChildStatusList, msg) {
    JOLV_FUNCTION_TRACE("JOLV_RH_checkBomChildStatusList");
    try {
        // The run lives inside the try block, so its memory blocks and settings are given back
        // before the error is stored.
        ChildStatusRun run(msg);
        return run.run();
    } catch (const std::bad_alloc&) {
        JOLV_ERROR("ERROR: not enough memory available");
        DGN_store_error(DGN_severity_error, HPA_ERR_NO_MEMORY);
        return WKF_nogo;
    }
}
