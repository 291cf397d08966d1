// The release status check (JOLV-RH-checkStatus): the release statuses of the job's targets
// (or references) of a type, and of their earlier and later revisions, against lists of status
// conditions; earlier or later revisions may be demanded.
#include <jolv/jolv_doors.h>
#include <jolv/jolv_rh_check_status.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_status_conditions.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "jolv_rh_check_status.hpp"
#include "jolv_rule_arguments.hpp"

namespace {

constexpr const char* kHandlerName = "JOLV-RH-checkStatus";
constexpr const char* kListDelimiter = ";";  // JOLV_CJF_TYPE_DELIMITER
constexpr const char* kRevisionType = "ItemRevision";
using jolv::code::kHandlerMessage;
using jolv::code::kUsageError;
// Decision D-WKF-171: messages are formatted within 1024 characters and cut there, never overrun.
constexpr size_t kMessageMax = 1024;

// All five formats take two %s, the handler name and then an object id, because report and
// check_missing_revisions pass exactly these. They reach snprintf through a variable, so a format
// with other placeholders would read wrong arguments.
constexpr const char* kCurrentFailed = "%s: \nTarget %s has invalid status or is missing a wanted status.\n";
constexpr const char* kPreviousFailed = "%s: \nPrevious revision %s with not allowed status or without a wanted status.\n";
constexpr const char* kLaterFailed = "%s: \nLater revision %s with not allowed status or without a wanted status.\n";
constexpr const char* kNoPrevious = "%s: \nTarget %s has no previous revisions.\n";
constexpr const char* kNoLater = "%s: \nTarget %s has no newer revisions.\n";

// One condition list as the splitter hands it out.
struct Conditions {
    int count = 0;
    char** entries = nullptr;
    Conditions() = default;
    // The destructor frees the entries, so a copy would free the same block twice.
    Conditions(const Conditions&) = delete;
    Conditions& operator=(const Conditions&) = delete;
    ~Conditions() { clear(); }
    void clear() {
        if (entries) VL_free_strings(entries);
        entries = nullptr;
        count = 0;
    }
};

// Starts with what holds when an argument is absent: revision targets, a failed condition stops
// the check, just the nearest revisions, nothing mandatory. read_argument changes it; after that
// the check reads it as const.
struct Settings {
    Conditions previous, current, next;
    std::string objectType = kRevisionType;
    bool previousAll = false, currentAll = false, nextAll = false, allRevs = false;
    bool stop = true, previousMandatory = false, nextMandatory = false;
    int attachmentType = WKF_target_attachment;
};

// A list argument: split at once and validated; a later one replaces an earlier one.
int read_conditions(const char* value, Conditions* list) {
    if (!value) return 0;
    // The old entries are released before the splitter overwrites the pointer, otherwise they
    // would leak. A missing value has returned above and leaves an earlier list in place.
    list->clear();
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_splitItemString(value, kListDelimiter, &list->count, &list->entries));
    // An unknown status name is refused here, while the arguments are read and before any target
    // is looked up.
    if (status == 0) JOLV_TRACED_CALL(status, ValidateStatusList(list->count, list->entries));
    return status;
}

// Looks the name up in three steps: the condition lists, the switches, then the two single values.
// A name found in none of them is an error that stores the usage message with that name at its
// end.
int read_argument(const char* name, const char* value, Settings* s) {
    struct ListArgument {
        const char* name;
        Conditions* list;
    };
    for (const ListArgument& a : {ListArgument{"previous_status", &s->previous}, ListArgument{"current_status", &s->current},
                                  ListArgument{"next_status", &s->next}})
        if (jolv::iequals(name, a.name)) return read_conditions(value, a.list);
    struct Switch {
        const char* name;
        bool* flag;
        const char* word;  // the flag is on for this value (null: for any value)
    };
    // Each occurrence sets the flag afresh, on or off, so the last one counts: stop=N gives false,
    // and previous_check=last gives false because "last" is not "all".
    for (const Switch& w : {Switch{"previous_check", &s->previousAll, "all"}, Switch{"current_check", &s->currentAll, "all"},
                            Switch{"next_check", &s->nextAll, "all"}, Switch{"check_revs", &s->allRevs, "all"},
                            Switch{"stop", &s->stop, "Y"}, Switch{"previous_mandatory", &s->previousMandatory, nullptr},
                            Switch{"next_mandatory", &s->nextMandatory, nullptr}}) {
        if (!jolv::iequals(name, w.name)) continue;
        *w.flag = !w.word || jolv::iequals(value, w.word);
        return 0;
    }
    if (jolv::iequals(name, "object_type")) {
        if (value && *value) s->objectType = value;
        return 0;
    }
    if (jolv::iequals(name, "att_type")) {
        s->attachmentType = jolv::iequals(value, "reference") ? WKF_reference_attachment : WKF_target_attachment;
        return 0;
    }
    int status = PrintCheckStatusUsage(name);
    JOLV_ERROR("JOLV_RH_checkStatus -> ERROR  Invalid argument!\n");
    return status;
}

// The 22115 message when no condition list was given.
int store_missing_lists() {
    JOLV_ERROR("One of the arguments previous_status current_status or next_status must be given!\n");
    // The one byte beyond the limit holds the terminator, so a text of exactly 1024 characters is
    // kept whole and snprintf cuts a longer one.
    char text[kMessageMax + 1];
    std::snprintf(text, sizeof text,
                  "%s: \nOne of the arguments previous_status current_status or next_status must be given!\n"
                  "Contact your systemadministrator!",
                  kHandlerName);
    DGN_store_error_s1(DGN_severity_error, kHandlerMessage, text);
    std::printf("%s\n", text);
    std::fflush(stdout);
    JOLV_ERROR("JOLV_RH_checkStatus -> ERROR  Invalid argument!\n");
    return kHandlerMessage;
}

// The state of one call.
struct Call {
    WKF_rule_message_t msg;
    RuleArguments args;
    Settings s;
    int targetCount = 0;
    jolv::HpaBlock<tag_t> targets;
};

// Stores the message on the object's id; with -stop the check ends (22115), else the id lookup's status.
int report(const Settings& s, const char* format, tag_t object) {
    int status = 0;
    jolv::HpaText id;
    JOLV_TRACED_CALL(status, ELM_ask_object_id_string(object, &id.slot()));
    if (status != 0) return status;
    char text[kMessageMax + 1];
    std::snprintf(text, sizeof text, format, kHandlerName, id.c_str());
    JOLV_ERROR("%s", text);
    DGN_store_error_s1(DGN_severity_error, kHandlerMessage, text);
    // With stop off the 0 lets the callers' loops go on, so further revisions and targets are
    // reported too. The message stays stored, but this failure alone no longer leads to WKF_nogo.
    return s.stop ? kHandlerMessage : 0;
}

// Evaluates the conditions on the object and reports it when they are not satisfied.
int check_object(const Settings& s, tag_t object, bool all, const Conditions& list, const char* failedFormat) {
    int status = 0;
    bool answer = false;
    JOLV_TRACED_CALL(status, CheckObjStatus(object, all, list.count, list.entries, &answer));
    // A failure of the evaluation itself is kept apart from an unsatisfied condition: it ends the
    // check whatever stop says and is not reported as a bad status.
    if (status != 0) return status;
    JOLV_TRACE("answer = <%d> \n\n\n", answer ? 1 : 0);
    return answer ? 0 : report(s, failedFormat, object);
}

int check_missing_revisions(const Settings& s, tag_t target, int previousCount, int laterCount) {
    bool noPrevious = s.previousMandatory && previousCount == 0, noLater = s.nextMandatory && laterCount == 0;
    if (!noPrevious && !noLater) return 0;
    int status = 0;
    jolv::HpaText id;
    JOLV_TRACED_CALL(status, ELM_ask_object_id_string(target, &id.slot()));
    if (status != 0) return status;
    // The id is looked up once for both messages. With both mandatory flags on and both counts 0,
    // two messages are stored for the target before stop is considered.
    for (const char* format : {noPrevious ? kNoPrevious : nullptr, noLater ? kNoLater : nullptr}) {
        if (!format) continue;
        char text[kMessageMax + 1];
        std::snprintf(text, sizeof text, format, kHandlerName, id.c_str());
        JOLV_ERROR("%s", text);
        DGN_store_error_s1(DGN_severity_error, kHandlerMessage, text);
    }
    return s.stop ? kHandlerMessage : 0;
}

// The earlier and later revisions of a revision target against their conditions.
int check_revisions(const Settings& s, tag_t target, int* previousCount, int* laterCount) {
    jolv::HpaBlock<tag_t> previous;
    jolv::HpaBlock<tag_t> later;
    int status = 0;
    // A side without conditions is not fetched and its count stays 0. Without check_revs=all just
    // the nearest neighbour on each side is taken: for the third of five revisions that is the
    // second and the fourth. With it, two are taken on each side.
    JOLV_TRACED_CALL(status, GetPreviousAndOrLaterRevs(target, s.previous.count > 0, s.next.count > 0, !s.allRevs,
                                                       previousCount, &previous.slot(), laterCount, &later.slot()));
    for (int i = 0; status == 0 && i < *previousCount; ++i)
        status = check_object(s, previous[i], s.previousAll, s.previous, kPreviousFailed);
    for (int i = 0; status == 0 && i < *laterCount; ++i)
        status = check_object(s, later[i], s.nextAll, s.next, kLaterFailed);
    return status;
}

int check_target(const Settings& s, int index, tag_t target) {
    JOLV_TRACE("Target No. = %d\n", index);
    int status = 0;
    bool matches = false, isRevision = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(target, s.objectType.c_str(), &matches, true));
    if (status != 0 || !matches) return status;
    JOLV_TRACE("Matching type found\n");
    bool revisionConditions = s.previous.count > 0 || s.next.count > 0;
    if (revisionConditions) {
        JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(target, kRevisionType, &isRevision, true));
        if (status != 0) return status;
        // Such a target still gets its current_status check below; its revision counts stay 0.
        if (!isRevision) JOLV_WARNING("Skipping previous and/or next revision status checks: non-revision type given\n");
    }
    if (s.current.count > 0) {
        JOLV_TRACE("--------------  check current target ----------\n");
        status = check_object(s, target, s.currentAll, s.current, kCurrentFailed);
    }
    int previousCount = 0, laterCount = 0;
    if (status == 0 && isRevision && revisionConditions) status = check_revisions(s, target, &previousCount, &laterCount);
    // Runs last, so with stop on, a target that already failed a condition is not also reported
    // for missing revisions.
    if (status == 0) status = check_missing_revisions(s, target, previousCount, laterCount);
    return status;
}

// Reads the settings, refuses a call without any condition list, then checks the attachments one
// by one until a status other than 0 comes back. When there are no attachments of the chosen kind,
// the check passes.
int check(Call& c) {
    int status = ReadRuleArguments(c.msg, &c.args, nullptr);
    if (status == 0)
        status = VisitRuleArguments(
            c.args, [&c](const char* name, const char* value) { return read_argument(name, value, &c.s); }, false);
    JOLV_TRACE("--------------  Start of checking arguments ----------\n");
    const Settings& s = c.s;
    // Tested even when reading failed: with an unknown argument and no list, the usage message and
    // this one are both stored, and this status replaces the first. Either one leads to WKF_nogo.
    if (s.previous.count == 0 && s.current.count == 0 && s.next.count == 0) status = store_missing_lists();
    JOLV_TRACE("previous_status: %d, current_status: %d, next_status: %d\n", s.previous.count, s.current.count,
               s.next.count);
    JOLV_TRACE("check_revs all: %d, stop: %d, previous_mandatory: %d, next_mandatory: %d, att_type: %d\n", s.allRevs,
               s.stop, s.previousMandatory, s.nextMandatory, s.attachmentType);
    if (status != 0) return status;
    JOLV_TRACED_CALL(status, WKF_ask_attachments(c.args.root, s.attachmentType, &c.targetCount, c.targets.out()));
    if (status != 0) return status;
    JOLV_TRACE("Job has [%d] targets\n", c.targetCount);
    for (int i = 0; status == 0 && i < c.targetCount; ++i) status = check_target(s, i, c.targets[i]);
    return status;
}

}  // namespace

// Finds the revision in the list of its item's revisions and copies its neighbours from there.
// Lower indexes count as earlier and higher ones as later, so the result depends on the list
// running from the oldest to the newest.
int GetPreviousAndOrLaterRevs(tag_t revision, bool wantPrevious, bool wantLater, bool onlyNearest, int* previousCount,
                              tag_t** previous, int* laterCount, tag_t** later) {
    *previousCount = *laterCount = 0;
    *previous = *later = nullptr;
    int status = 0, count = 0;
    tag_t item = NULLTAG;
    jolv::HpaBlock<tag_t> revisions;
    JOLV_TRACED_CALL(status, ART_ask_item_of_rev(revision, &item));
    if (status == 0) JOLV_TRACED_CALL(status, ART_list_all_revs(item, &count, &revisions.slot()));
    if (status != 0) return status;
    JOLV_TRACE("Item with %d revisions found \n", count);
    // Stays -1 when the list does not hold the revision; both sides are then returned empty with
    // status 0.
    int at = -1;
    for (int i = 0; i < count && at < 0; ++i)
        if (revisions[i] == revision) at = i;
    JOLV_TRACE("Current revision found at index=%d\n", at);
    // Copies outwards from the revision. With five revisions and at = 2, step -1 has 2 available
    // and reads the indexes 1 and 0; step 1 has 5 - 1 - 2 = 2 and reads 3 and 4. An empty side
    // returns true and leaves null and 0; false means that the allocation failed.
    auto take = [&](int available, int step, int* n, tag_t** out) {
        if (available <= 0) return true;
        int wanted = onlyNearest ? 1 : available;
        *out = static_cast<tag_t*>(HPA_alloc(wanted * sizeof(tag_t)));
        if (!*out) return false;
        for (int k = 0; k < wanted; ++k) (*out)[k] = revisions[at + step * (k + 1)];
        *n = wanted;
        return true;
    };
    // The test at < 0 has to come first: with -1 and five revisions, the later side would have 5 -
    // 1 + 1 = 5 available and return the whole list as later revisions.
    bool taken = at < 0 || ((!wantPrevious || take(at, -1, previousCount, previous)) &&
                            (!wantLater || take(count - 1 - at, 1, laterCount, later)));
    if (!taken) {
        // The later side can fail after the earlier one was allocated. Both are freed and set to
        // null, so the caller gets no half result and holds no freed pointer that it would release
        // again.
        HPA_free(*previous);
        HPA_free(*later);
        *previous = *later = nullptr;
        *previousCount = *laterCount = 0;
        return HPA_ERR_NO_MEMORY;
    }
    if (wantPrevious) JOLV_TRACE("Returning %d previous revisions\n", *previousCount);
    if (wantLater) JOLV_TRACE("Returning %d later revisions\n", *laterCount);
    return 0;
}

int ValidateStatusList(int count, char** entries) {
    JOLV_TRACE("iStatusCount = <%d>\n", count);
    int status = 0;
    for (int i = 0; status == 0 && i < count; ++i) {
        JOLV_TRACE("check StatusList[%d]=%s\n", i, entries[i]);
        const char* bare = nullptr;
        bool positive = true, valid = false;
        JOLV_TRACED_CALL(status, ValidateSingleStatus(entries[i], &bare, &positive, &valid, nullptr, nullptr));
        // A failed lookup keeps its own status; the usage message is for a lookup that worked and
        // found the entry invalid. Its non-zero status also ends the loop, so one list stores at
        // most one usage message.
        if (status == 0 && !valid) {
            JOLV_ERROR("ERROR: unknown status type %s\n", entries[i]);
            status = PrintCheckStatusUsage(entries[i]);
        }
    }
    return status;
}

int PrintCheckStatusUsage(const char* offending) {
    std::string text = std::string(kHandlerName) + ": \nCheck the parameters of the handler.\n" +
                       "Invalid argument or statusname passed to handler \"" + kHandlerName + "\": \n" + "Usage:\n" +
                       "-previous_status = <statuslist> which may contain any and none\n" +
                       "-current_status  = <statuslist> which may contain any and none\n" +
                       "-previous_check  = all|last\n" + "-current_check   = all|last\n" + "-stop            = Y|N\n" +
                       "One of the arguments -previous_status or -current_status must be given.\n\nError at:\n" +
                       (offending ? offending : "");
    // The offending text stands last, so an overlong one loses its own tail and the usage lines
    // stay complete.
    text = jolv::cut_text(text, kMessageMax);
    DGN_store_error_s1(DGN_severity_error, kUsageError, text.c_str());
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    return kUsageError;
}

JOLV_RULE_HANDLER(JOLV_RH_checkStatus, msg) {
        Call c;
        c.msg = msg;
        // Any status other than 0 refuses, be it a failed condition, a wrong argument or a failed
        // lookup. With stop off, failed conditions return 0 and so let the task pass.
        return check(c) == 0 ? WKF_go : WKF_nogo;
}
