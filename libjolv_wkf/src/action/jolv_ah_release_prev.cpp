// JOLV-AH-releasePrevItemRev: releases the earlier revisions of the job's target revisions with a new
// release status (on their related objects and view revisions too) and may start a new process for them.
#include <jolv/jolv_doors.h>
#include <jolv/jolv_release_handlers.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_status.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "jolv_ah_handler_args.hpp"
#include "jolv_hpa_texts.hpp"
#include "jolv_release_status.hpp"

#undef JOLV_FILE
// Releases other revisions of the items whose revisions are job targets, using a given status and
// optionally starting a process. release_previous reads the arguments into a Run, collects
// candidates over all targets, and only then lets release_matching apply the -rev_status
// conditions and release. A revision thus passes two filters: is_candidate compares its newest
// status with -status, and matches compares its statuses with the wanted words. Each step returns
// a status code, and the first nonzero one stops the run.
#define JOLV_FILE "jolv_ah_release_prev"

namespace {

constexpr const char* kHandlerName = "JOLV-AH-release-previtemrev";
using jolv::code::kInvalidArgument;
using jolv::code::kNoTargets;
using jolv::code::kMissingArgument;

// statusGiven is kept apart from status because status always holds text: the preset
// kNoReleaseStatus must not count as a given -status in is_candidate.
struct Settings {
    std::string status = kNoReleaseStatus, revStatus;
    bool statusGiven = false, latest = false, parallelRevs = false;
    std::vector<std::string> relations;
    ReleaseJobInfo job;
};

// The names the preference holds take the place of the relations gathered so far.
int relations_from_preference(Settings& s, const char* preference) {
    int status = 0;
    HpaTexts values;  // freed also when the copying unwinds
    // settings: <relations_from_pref>
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(preference, &values.count, &values.texts));
    if (status != 0) return status;
    // Cleared only after the preference was read, so a failure keeps the earlier list. Order
    // matters: relation=A, then a preference holding X and Y, then relation=B ends as X, Y, B.
    s.relations.clear();
    for (int i = 0; i < values.count; ++i)
        if (values.texts[i]) s.relations.push_back(values.texts[i]);
    return 0;
}

// Two reserved words select a mode and leave szJobName alone; any other text is taken as the name
// itself with mode 0. With several job_name arguments the last one decides the mode.
void job_name(ReleaseJobInfo& job, const char* value) {
    if (jolv::iequals(value, "$JobPlusCounter")) {
        job.iJobNameMode = 1;
    } else if (jolv::iequals(value, "$ObjectString")) {
        job.iJobNameMode = 2;
    } else {
        job.iJobNameMode = 0;
        job.szJobName = value;
    }
}

// Arguments act in the order given: single values are overwritten by later ones, relations
// accumulate, and switches can only be turned on. Most names with a null value are ignored.
int store_argument(Settings& s, const char* name, const char* value) {
    if (jolv::iequals(name, "status")) {
        if (value) {
            s.status = value;
            s.statusGiven = true;
        }
    } else if (jolv::iequals(name, "rev_status")) {
        if (value) s.revStatus = value;
    } else if (jolv::iequals(name, "relation")) {
        if (value) s.relations.push_back(value);
    } else if (jolv::iequals(name, "relations_from_pref") || jolv::iequals(name, "relation_from_pref")) {
        if (value) return relations_from_preference(s, value);
    } else if (jolv::iequals(name, "latest")) {
        s.latest = true;
    } else if (jolv::iequals(name, "proc_name")) {
        // The switch is set even without a value; szProcName then keeps what it had.
        s.job.lStartProcess = true;
        if (value) s.job.szProcName = value;
    } else if (jolv::iequals(name, "subprocess")) {
        s.job.lSubProcess = true;
    } else if (jolv::iequals(name, "job_name")) {
        if (value) job_name(s.job, value);
    } else if (jolv::iequals(name, "job_desc")) {
        if (value) s.job.szNewJobDesc = value;
    } else if (jolv::iequals(name, "parallelrevs")) {
        s.parallelRevs = true;
    } else if (jolv::iequals(name, "single_process")) {
        s.job.lSingleProcess = true;
    } else {
        // Unlike a null value, an unknown name is an error; release_previous then stops before it
        // looks at a target.
        JOLV_ERROR("Invalid argument to handler \"%s\": \"%s\"\n", kHandlerName, name);
        JOLV_ERROR("Usage: -status=<a valid Release Status>\n");
        DGN_store_error(DGN_severity_error, kInvalidArgument);
        return kInvalidArgument;
    }
    return 0;
}

// The status names of a revision, oldest first.
struct StatusNames : HpaTexts {
    // Gives an empty string both for no statuses and for a null last entry, so callers can compare
    // without a null test.
    const char* last() const { return count > 0 && texts[count - 1] ? texts[count - 1] : ""; }
};

int ask_status_names(tag_t revision, StatusNames* names) {
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_ask_status_names(revision, &names->count, &names->texts));
    return status;
}

// An earlier revision is a candidate without status, or when -status is given and its newest status is
// another (byte for byte).
int is_candidate(const Settings& s, tag_t revision, bool* candidate) {
    // With -status=Obsolete, a revision whose newest status is "Released" is a candidate and one
    // at "Obsolete" is not. Without -status, only revisions with no status at all get through, so
    // the later word test sees no statuses.
    StatusNames names;
    int status = ask_status_names(revision, &names);
    *candidate = status == 0 && (names.count == 0 || (s.statusGiven && s.status != names.last()));
    return status;
}

// The earlier revisions to decide on, each once, in the order they were first found.
struct Candidates {
    std::vector<tag_t> list;
    // Several targets can belong to the same item and bring up the same revisions; the set keeps
    // each from being released twice, while the list keeps the order.
    std::unordered_set<tag_t> held;

    void add(tag_t revision) {
        if (!held.insert(revision).second) return;
        list.push_back(revision);
        JOLV_TRACE("Item Revision added to Release List [Index = %d]\n", static_cast<int>(list.size() - 1));
    }
};

int collect_candidates(const Settings& s, tag_t target, Candidates& candidates) {
    int status = 0;
    bool isRevision = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(target, "ItemRevision", &isRevision));
    // Targets that are not item revisions are skipped with status 0, so they do not end the run.
    if (status != 0 || !isRevision) return status;
    JOLV_TRACE("some ItemRevision found");
    tag_t item = NULLTAG;
    int count = 0;
    jolv::HpaBlock<tag_t> revisions;  // freed also when a candidate's test unwinds
    JOLV_TRACED_CALL(status, ART_ask_item_of_rev(target, &item));
    if (status == 0) JOLV_TRACED_CALL(status, ART_list_all_revs(item, &count, revisions.out()));
    if (status == 0) JOLV_TRACE("Item with %d ItemRevisions found \n", count);
    for (int k = 0; status == 0 && k < count; ++k) {
        JOLV_TRACE("at k=%d\n", k);
        if (revisions[k] == target) {
            JOLV_TRACE("Target Revision found at k=%d\n", k);
            // "Earlier" means listed before the target by ART_list_all_revs. For A, B, C, D with
            // target C, the loop tests A and B and stops; with parallelrevs it skips only C and
            // tests D too.
            if (!s.parallelRevs) break;
            continue;
        }
        bool candidate = false;
        status = is_candidate(s, revisions[k], &candidate);
        if (candidate) candidates.add(revisions[k]);
    }
    return status;
}

// The conditions of -rev_status: its words and the two switches.
struct StatusWords {
    std::vector<std::string> words;
    bool any = true, none = true;
};

int read_status_words(const Settings& s, StatusWords* w) {
    int status = 0;
    if (!s.revStatus.empty()) {
        HpaTexts words;  // freed also when the copying unwinds
        status = JOLV_splitItemString(s.revStatus.c_str(), ",", &words.count, &words.texts);
        // Decision D-WKF-208: the split's answers for memory running out are 2002 on the error stack
        if (status != 0) {
            // Whatever code the split returned is replaced by the one for exhausted memory, on the
            // error stack and as the result.
            jolv::guard::store_no_memory();
            status = HPA_ERR_NO_MEMORY;
        }
        for (int i = 0; status == 0 && i < words.count; ++i) w->words.push_back(words.texts[i] ? words.texts[i] : "");
    }
    JOLV_TRACE("szValidStatusInput=%s\n", s.revStatus.empty() ? "(empty)" : s.revStatus.c_str());
    // No words means no restriction, so both switches go on. Otherwise they start off and the
    // words turn them on: "any,none" has the same effect as "any_and_none", while "Released"
    // leaves both off.
    w->any = w->none = w->words.empty();
    for (size_t i = 0; i < w->words.size(); ++i) {
        const char* word = w->words[i].c_str();
        if (jolv::iequals(word, "any") || jolv::iequals(word, "any_and_none")) w->any = true;
        if (jolv::iequals(word, "none") || jolv::iequals(word, "any_and_none")) w->none = true;
        JOLV_TRACE("ValidStatusList[%d]=%s\n", static_cast<int>(i), word);
    }
    return status;
}

// One equal pair is enough. Unlike the byte-for-byte test in is_candidate, names are compared with
// iequals.
bool names_a_word(const std::vector<std::string>& statuses, const StatusWords& w) {
    for (size_t k = 0; k < statuses.size(); ++k) {
        JOLV_TRACE("current status [%d] = %s\n", static_cast<int>(k), statuses[k].c_str());
        for (size_t j = 0; j < w.words.size(); ++j) {
            bool equal = jolv::iequals(statuses[k].c_str(), w.words[j].c_str());
            JOLV_TRACE("looking for valid status[%d] = %s%s\n", static_cast<int>(j), w.words[j].c_str(),
                       equal ? ": FOUND" : "");
            if (equal) return true;
        }
    }
    return false;
}

// The statuses that count for the decision: the newest alone under -latest, else all.
int counted_statuses(const Settings& s, tag_t candidate, std::vector<std::string>* statuses) {
    int status = 0;
    if (s.latest) {
        char latest[33] = "";
        JOLV_TRACED_CALL(status, JOLV_ask_latest_status(candidate, latest));
        // An empty newest status adds nothing, so the count stays 0 and the revision is treated as
        // having no status.
        if (status == 0 && *latest) statuses->push_back(latest);
    } else {
        StatusNames names;
        status = ask_status_names(candidate, &names);
        for (int i = 0; status == 0 && i < names.count; ++i) statuses->push_back(names.texts[i] ? names.texts[i] : "");
    }
    JOLV_TRACE("iCurStatusCount=%d%s found on that revision ....\n", static_cast<int>(statuses->size()),
               s.latest ? " (latest only)" : "");
    return status;
}

int matches(const Settings& s, const StatusWords& w, tag_t candidate, bool* match) {
    std::vector<std::string> statuses;
    int status = counted_statuses(s, candidate, &statuses);
    if (status != 0) return status;
    int n = static_cast<int>(statuses.size());
    // The order of the branches matters. "any" alone needs at least one status and ignores further
    // words. With "none,Released", a revision without status matches in the third branch, and one
    // with statuses falls through to the word list, where "Released" decides.
    if (w.any && w.none) {
        *match = true;
        JOLV_TRACE("any_and_none - immediate match\n");
    } else if (w.any) {
        *match = n > 0;
        JOLV_TRACE("any - status count=%d; result=%d\n", n, *match ? 1 : 0);
    } else if (w.none && n == 0) {
        *match = true;
        JOLV_TRACE("none - status count=%d; result=%d\n", n, 1);
    } else {
        *match = names_a_word(statuses, w);
        JOLV_TRACE("checked status list - status count=%d; result=%d\n", n, *match ? 1 : 0);
    }
    return 0;
}

struct Run {
    Settings settings;
    jolv::ah::HandlerArguments arguments;
};

// Serves a single revision as well as a whole batch; each call hands over the same settings, job
// and root task.
int release(Run& run, const std::vector<tag_t>& revisions) {
    Settings& s = run.settings;
    return JOLV_ReleaseItemRevisionWithStatus(static_cast<int>(revisions.size()), revisions.data(), s.status.c_str(),
                                              s.relations, s.job, run.arguments.job, run.arguments.root);
}

int release_matching(Run& run, const std::vector<tag_t>& candidates) {
    StatusWords words;
    int status = read_status_words(run.settings, &words);
    std::vector<tag_t> single;
    for (size_t i = 0; status == 0 && i < candidates.size(); ++i) {
        bool match = false;
        status = matches(run.settings, words, candidates[i], &match);
        if (status != 0 || !match) continue;
        // With single_process the matches are gathered and released in one call after the loop, so
        // a failing test releases none of them. Without it each match is released at once, and a
        // later failure leaves the earlier releases in place.
        if (run.settings.job.lSingleProcess) single.push_back(candidates[i]);
        else status = release(run, {candidates[i]});
    }
    if (status == 0 && !single.empty()) status = release(run, single);
    return status;
}

int read_arguments(const WKF_action_message_t& msg, Run& run) {
    int status = jolv::ah::read_handler_arguments(msg, &run.arguments);
    // A failed read and an empty argument list are reported alike: the code of the read is
    // replaced by kMissingArgument.
    if (status != 0 || run.arguments.count == 0) {
        JOLV_ERROR("No arguments supplied to handler \"%s\"!", kHandlerName);
        JOLV_ERROR("Usage: -<Argument variable>=<Variable Name>\n");
        DGN_store_error(DGN_severity_error, kMissingArgument);
        status = kMissingArgument;
    }
    JOLV_TRACE("Number of AH arguments = [%d]\n", run.arguments.count);
    if (status != 0) return status;
    Settings& s = run.settings;
    status = jolv::ah::for_each_argument(
        run.arguments, [&s](const char* name, const char* value) { return store_argument(s, name, value); },
        jolv::ah::TracedValue::AsGiven);
    // Applied after all arguments, so the default also steps in when a preference was read but
    // held no names.
    if (s.relations.empty()) s.relations.push_back("ROMB_specification");
    return status;
}

int release_previous(WKF_action_message_t& msg) {
    Run run;
    int status = read_arguments(msg, run);
    if (status != 0) return status;
    int count = 0;
    // Decision D-WKF-206: every platform block of the run is held by an owner from the call that fills it
    jolv::HpaBlock<tag_t> targets;  // freed also when the collecting unwinds
    status = jolv::ah::ask_root_attachments(run.arguments.root, WKF_target_attachment, &count, targets.out());
    // A job without targets is an error, whereas targets that yield no candidates end with status
    // 0 and no release.
    if (status == 0 && count == 0) {
        JOLV_ERROR("No targets found \"%s\"\n", kHandlerName);
        DGN_store_error(DGN_severity_error, kNoTargets);
        status = kNoTargets;
    }
    Candidates candidates;
    for (int i = 0; status == 0 && i < count; ++i) {
        JOLV_TRACE("at i=%d\n", i);
        status = collect_candidates(run.settings, targets[i], candidates);
    }
    // Releasing waits until all targets are collected, so the candidate tests see the statuses
    // from before this run's own releases.
    if (status == 0) status = release_matching(run, candidates.list);
    return status;
}

}  // namespace

JOLV_ACTION_HANDLER(JOLV_AH_release_previous_itemrevisions, msg) {
    return release_previous(msg);
}
