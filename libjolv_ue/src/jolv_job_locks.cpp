// The modify lock on a workflow job and its whole task tree, the lock diagnostic logged around every lock
// change, and the report of the error stack after a failed decision.
#include "task_decisions.hpp"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_error_stack.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/qdk.h>
#include <velmora/wkf.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kRule = "=========================================\n";
using jolv::code::kPropertyNotFound;

const char* verb(bool lock) { return lock ? "locking" : "unlocking"; }

const char* state_token(int state) {
    switch (state) {
        case KDB_inst_is_not_loaded: return "KDB_inst_is_not_loaded\n";
        case KDB_inst_is_loaded: return "KDB_inst_is_loaded\n";
        case KDB_inst_is_loaded_for_modify: return "KDB_inst_is_loaded_for_modify\n";
        case KDB_inst_is_new: return "KDB_inst_is_new\n";
        case KDB_inst_is_modified: return "KDB_inst_is_modified\n";
        case KDB_inst_is_selected: return "KDB_inst_is_selected\n";
        case KDB_inst_is_selected_modified: return "KDB_inst_is_selected_modified\n";
        default: return "UNKNOWN\n";
    }
}

const char* lock_token(int lock) {
    switch (lock) {
        case KDB_no_lock: return "KDB_no_lock\n";
        case KDB_modify_lock: return "KDB_modify_lock\n";
        case KDB_read_lock: return "KDB_read_lock\n";
        default: return "UNKNOWN\n";
    }
}

const char* or_empty(const char* text) { return text ? text : ""; }

// The diagnostic framed by two rules: "Before|After <verb> <what>".
int framed_diagnostic(const char* when, bool lock, const char* what, tag_t object) {
    JOLV_TRACE("%s", kRule);
    JOLV_TRACE("%s %s %s\n", when, verb(lock), what);
    int status = verify_elo_lock(object);
    JOLV_TRACE("%s", kRule);
    return status;
}

// "Who Locked" of an object whose lock someone holds.
int trace_lock_owner(tag_t object) {
    date_s login = KDB_null_date();
    // Decision D-UE-097: the texts read are held by owners, freed also when a step unwinds
    jolv::HpaText user, node;
    int status = KDB_who_locked_instance(object, &user.slot(), &login, &node.slot());
    if (status == 0) {
        jolv::HpaText date;
        QDK_date_to_string(login, &date.slot());
        JOLV_TRACE("Who Locked:\t%s on %s login %s\n", or_empty(user.get()), or_empty(node.get()),
                   or_empty(date.get()));
    }
    return status;
}

// Locking walks depth first and stops at the first failure; its result is the last status obtained.
int lock_subtasks(tag_t task, LockedTasks* taken) {
    int status = framed_diagnostic("After", true, "WKFTask", task);
    int count = 0;
    jolv::HpaBlock<tag_t> subtasks;
    if (status == 0) status = WKF_ask_sub_tasks(task, &count, subtasks.out());
    for (int i = 0; status == 0 && i < count; ++i) status = lock_task(subtasks[i], true, taken);
    return status;
}

// Unlocking releases every subtask whatever the diagnostic or an earlier release answered; the result is
// the first failure.
int unlock_subtasks(tag_t task, int status, LockedTasks* taken) {
    int diagnostic = framed_diagnostic("After", false, "WKFTask", task);
    if (status == 0) status = diagnostic;
    int count = 0;
    jolv::HpaBlock<tag_t> subtasks;
    int listed = WKF_ask_sub_tasks(task, &count, subtasks.out());
    if (status == 0) status = listed;
    for (int i = 0; i < count; ++i) {
        int released = lock_task(subtasks[i], false, taken);
        if (status == 0) status = released;
    }
    return status;
}

// The task's release is under way: it leaves the tasks still to be released.
void forget(LockedTasks* taken, tag_t task) {
    if (!taken) return;
    auto at = std::find(taken->begin(), taken->end(), task);
    if (at != taken->end()) taken->erase(at);
}

// The tasks the lock took that the walk back through the tree did not reach, each released with what it
// still lists below it; the first failure.
// Decision D-UE-068: every task the lock took is released, whatever call fails.
int release_rest(LockedTasks* taken) {
    if (!taken || taken->empty()) return 0;
    JOLV_TRACE("%d locked task(s) not reached by the walk are released\n", static_cast<int>(taken->size()));
    int status = 0;
    while (!taken->empty()) {
        int released = lock_task(taken->front(), false, taken);
        if (status == 0) status = released;
    }
    return status;
}

struct ErrorEntry {
    int severity;
    int code;
};

// The entries as they stand now: the stack's own arrays change with the next error.
std::vector<ErrorEntry> error_entries() {
    std::vector<jolv::ErrorStackEntry> entries;
    jolv::read_error_stack(&entries);
    std::vector<ErrorEntry> out;
    for (const auto& e : entries) out.push_back({e.severity, e.code});
    return out;
}

void debug_entry(int number, const ErrorEntry& e) {
    jolv::HpaText text;
    DGN_ask_error_text(e.code, &text.slot());
    switch (e.severity) {
        case DGN_severity_information:
            JOLV_DEBUG("%d: %s (DGN_severity_information - error code = %d)\n", number, or_empty(text.get()), e.code);
            break;
        case DGN_severity_warning:
            JOLV_DEBUG("%d: %s (DGN_severity_warning     - error code = %d)\n", number, or_empty(text.get()), e.code);
            break;
        case DGN_severity_error:
            JOLV_DEBUG("%d: %s (DGN_severity_error       - error code = %d)\n", number, or_empty(text.get()), e.code);
            break;
        case DGN_severity_user_error:
            JOLV_DEBUG("%d: %s (DGN_severity_user_error  - error code = %d)\n", number, or_empty(text.get()), e.code);
            break;
        default: break;
        }
}

}  // namespace

// Decision D-UE-068: the release reaches every task already locked, whatever call fails.
int lock_job(tag_t job, bool lock, LockedTasks* taken) {
    JOLV_FUNCTION_TRACE("lock_job");
    framed_diagnostic("Before", lock, "WKFJob", job);
    int status = 0;
    tag_t root = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_ask_root_task(job, &root));
    // a release goes on without the root task: the job itself and the tasks the lock took are known
    if (status == 0 || !lock) {
        int refreshed = 0;
        JOLV_TRACED_CALL(refreshed, PRV_refresh(job, lock));
        if (refreshed == 0) refreshed = framed_diagnostic("After", lock, "WKFJob", job);
        if (status == 0) status = refreshed;
    }
    if (root != NULLTAG && (status == 0 || !lock)) {
        int tree = lock_task(root, lock, taken);
        if (status == 0) status = tree;
    }
    if (!lock) {
        int rest = release_rest(taken);
        if (status == 0) status = rest;
    }
    JOLV_FUNCTION_EXIT();
    return status;
}

int lock_task(tag_t task, bool lock, LockedTasks* taken) {
    JOLV_FUNCTION_TRACE("lock_task");
    int status = framed_diagnostic("Before", lock, "WKFTask", task);
    if (lock) {
        // Decision D-UE-097: the task is recorded before it is locked (a record without memory leaves no lock)
        if (status == 0 && taken) taken->push_back(task);
        if (status == 0) status = PRV_refresh(task, true);
        if (status != 0 && taken && !taken->empty() && taken->back() == task) taken->pop_back();
        if (status == 0) status = lock_subtasks(task, taken);
    } else {
        forget(taken, task);
        int released = PRV_refresh(task, false);
        if (status == 0) status = released;
        status = unlock_subtasks(task, status, taken);
    }
    JOLV_FUNCTION_EXIT();
    return status;
}

JobLocks::~JobLocks() {
    if (!held_) return;
    try {
        lock_job(job_, false, &taken_);
    } catch (...) {  // a destructor passes nothing on: what could not be released stays as the platform left it
    }
}

int JobLocks::lock() {
    held_ = true;
    return lock_job(job_, true, &taken_);
}

int JobLocks::unlock() {
    held_ = false;
    return lock_job(job_, false, &taken_);
}

int verify_elo_lock(tag_t object) {
    JOLV_FUNCTION_TRACE("verify_elo_lock");
    ELM_description_t description{};
    int status = ELM_describe(object, &description);
    if (status == 0) JOLV_TRACE("\n%s [%s]:\n", description.name, description.type);
    int state = 0;
    if (status == 0) status = KDB_ask_instance_state(object, &state);
    if (status == 0) JOLV_TRACE("State Token:\t%s", state_token(state));
    int lock = KDB_no_lock;
    if (status == 0) status = KDB_ask_instance_lock(object, &lock);
    if (status == 0) JOLV_TRACE("Lock Token:\t%s", lock_token(lock));
    if (status == 0 && lock != KDB_no_lock) status = trace_lock_owner(object);
    JOLV_FUNCTION_EXIT();
    return status;
}

int ReportErrorStack(int failingStatus) {
    const std::vector<ErrorEntry> entries = error_entries();
    JOLV_DEBUG("after WKF_set_decision the error stack shows the following %d entries:\n",
               static_cast<int>(entries.size()));
    int deciding = DGN_severity_error;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].code == failingStatus) deciding = std::max(deciding, entries[i].severity);
        debug_entry(static_cast<int>(i) + 1, entries[i]);
    }
    jolv::HpaText text;
    DGN_ask_error_text(failingStatus, &text.slot());
    int result = failingStatus;
    if (deciding <= DGN_severity_user_error) {
        if (failingStatus == kPropertyNotFound) {
            JOLV_DEBUG("errorcode %d (PPY_not_found) can be ignored\n", failingStatus);
            result = 0;
        } else {
            JOLV_ERROR("%s (error code = %d)\n", or_empty(text.get()), failingStatus);
        }
    }
    return result;
}
