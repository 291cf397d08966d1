// The failure sweep of the decision core and the dispatcher continuation (the harness is in
// failure_sweep.hpp).
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <jolv/jolv_profile.h>
#include <jolv/jolv_ue_actions.h>

#include <velmora/kdb.h>
#include <velmora/rqs.h>

#include <algorithm>
#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

#include "dispatcher_internal.hpp"
#include "failure_sweep.hpp"
#include "hpa_text.hpp"
#include "task_decisions.hpp"

namespace {

using namespace sweeptest;

// Builds one task under the given parent in a fixed state. The type and state are set directly
// through the testing calls, so a job can be put in the middle of its course without running the
// steps before it.
tag_t sub_task(tag_t parent, const char* name, int type, int state) {
    tag_t t = VT_create_sub_task(parent, name);
    VT_set_task_type(t, type);
    VT_set_task_state(t, state);
    return t;
}

// A running job (w.task) whose root task (w.folder) has a target, a started review level L1 (w.dataset)
// with a signoff of the logged-in member, and a started do task D1 (w.rev).
void with_running_job(World& w) {
    // The login comes first because the member asked for below is that of the current session.
    with_login(w);
    tag_t root = NULLTAG;
    w.task = VT_create_job("ECO-1", &root);
    w.folder = root;
    VT_set_task_state(root, WKF_started);
    VT_attach(root, w.item, WKF_target_attachment);
    tag_t member = NULLTAG;
    // The signoff has to belong to the member who is logged in, since the decision calls of the
    // sweep run in this same session.
    URG_ask_current_groupmember(&member);
    w.dataset = sub_task(root, "L1", eWKFReviewTask, WKF_started);
    // The signoff hangs on the team selection, not on the level itself. That step is completed and
    // perform-signoffs is started, so L1 stands at the point where a decision is due.
    tag_t team = sub_task(w.dataset, "select-signoff-team", eWKFSelectSignoffTask, WKF_completed);
    VT_add_signoff(team, member, SIGNOFF_GROUPMEMBER);
    sub_task(w.dataset, "perform-signoffs", eWKFPerformSignoffTask, WKF_started);
    // D1 is started next to L1, so one world serves both sides: the decision calls find a started
    // review level and the completion calls a started do task.
    w.rev = sub_task(root, "D1", eWKFDoTask, WKF_started);
}

void with_locked_job(World& w) {
    with_running_job(w);
    // The unlocking cases need locks to give back, so the job is locked as part of the setup. The
    // status is not looked at here.
    lock_job(w.task, true);
}

// The diagnostic before a change of the job's lock is only logged, and so is the date text of a lock's
// holder.
constexpr const char* kDiagnosticLogged =
    "ELM_describe#1 KDB_ask_instance_state#1 KDB_ask_instance_lock#1 KDB_who_locked_instance#1 QDK_date_to_string ";

// The state rows and lists, read at every call (the cache is disabled).
void state_rows() {
    JOLV_SetDisableLocPrefCache(true);
    // The two rows take the two ways of GetConfigFromPref: a direct one and one that names a
    // request. The direct case looks up "done" while its row says "Done", so it passes only if
    // letter case does not matter.
    const char* rows[] = {"Done;_DIRECT_", "Error;decide;svc;level=L1|mode=x"};
    VT_set_preference("JOLV_DISPATCHER_STATE_POST_ACTION", 2, rows);
    const char* errors[] = {"Error"};
    VT_set_preference("TS_unsuccessful_states", 1, errors);
    // ClassifyState is asked for "Done" and must find it in this list; "Error" stands in the
    // opposite one, so the two lists never share a state.
    const char* successes[] = {"Done"};
    VT_set_preference("TS_successful_states", 1, successes);
}

void with_state_rows(World& w) {
    with_login(w);
    state_rows();
}

std::string tag_text(tag_t object) {
    char* text = nullptr;
    // The status is dropped, so a failing conversion shows only through what the caller makes of
    // the text. In the setup and in the GetJobRequests case that text is the value the job is
    // searched by.
    KDB_tag_to_string(object, &text);
    return jolvtest::take_text(text);
}

// The running job with the state rows and two requests on its target: w.dataset asks to complete, a
// sibling has succeeded.
void with_requests(World& w) {
    // The running job fills w.dataset with the review level L1. The second request below
    // overwrites it, so a case on this world must not expect the level there.
    with_running_job(w);
    state_rows();
    tag_t root = w.folder;
    VT_set_prop_tags(w.item, "process_stage_list", 1, &root);
    const std::string job = "job=" + tag_text(w.task);
    // The second entry points into the string job, which therefore has to live until both requests
    // are made.
    const char* args[] = {"options=complete", job.c_str()};
    tag_t sibling = NULLTAG;
    RQS_create_request("conv", "pdf", 2, 0, 0, 0, 1, &w.item, &root, 2, args, "CONVERT", 0, nullptr, nullptr, &sibling);
    VT_set_prop_string(sibling, "currentState", "Done");
    // Same target, root task and arguments as the sibling, so both requests fit a search by job or
    // by root task.
    RQS_create_request("conv", "pdf", 2, 0, 0, 0, 1, &w.item, &root, 2, args, "CONVERT", 0, nullptr, nullptr,
                       &w.dataset);
    VT_set_prop_string(w.dataset, "currentState", "Done");
}

// Turns plain arguments into the va_list that a method action reads. The count is not handed on:
// it is the named parameter va_start needs. The values after it must have the types and order the
// action takes out, as the compiler cannot check them.
int post_action(HKS_function_t function, int count, ...) {
    va_list args;
    va_start(args, count);
    int rc = function(nullptr, args);
    va_end(args);
    return rc;
}

// Gives the error code if there is one, 1 if the call succeeded without finding the row, and 0 for
// a found row. The texts are released before the result is chosen, so a failing run also passes
// the release. The direct and error flags are not compared.
int look_up(const char* state) {
    char *provider = nullptr, *service = nullptr, *action = nullptr;
    char** list = nullptr;
    int count = 0;
    bool direct = false, found = false, error = false;
    int rc = GetConfigFromPref(state, &provider, &service, &action, &count, &list, &direct, &found, &error);
    HPA_free(provider);
    HPA_free(service);
    HPA_free(action);
    free_texts(0, count, list);
    return rc != 0 ? rc : (found ? 0 : 1);
}

std::vector<SweepCase> cases() {
    return {
        {"lock_job (lock)", with_running_job, [](World& w) { return lock_job(w.task, true); }, Rule::Fails,
         "the diagnostic before the job's lock change is only logged", 0, kDiagnosticLogged},
        {"lock_job (unlock)", with_locked_job, [](World& w) { return lock_job(w.task, false); }, Rule::Fails,
         "the diagnostic before the job's lock change is only logged", 0, kDiagnosticLogged},
        {"JobLocks (lock, given back at its end)", with_running_job,
         [](World& w) {
             // The return value is computed before the holder is destroyed, so the give-back in
             // its destructor cannot change the status of lock().
             JobLocks locks(w.task);
             return locks.lock();
         },
         Rule::GoesOn, "the lock's status is lock_job's; the give-back at the holder's end is quiet"},
        {"JobLocks (lock and unlock)", with_running_job,
         [](World& w) {
             JobLocks locks(w.task);
             // The unlock is tried even after a failed lock, and both statuses are kept until
             // then. If both fail, the lock's status is the one reported.
             const int locked = locks.lock();
             const int unlocked = locks.unlock();
             return locked != 0 ? locked : unlocked;
         },
         Rule::GoesOn, "each lock_job's diagnostic before a lock change is only logged"},
        {"lock_task (unlock)", with_locked_job, [](World& w) { return lock_task(w.folder, false); }, Rule::Fails,
         "the date text of a lock holder is only logged", 0, "QDK_date_to_string "},
        {"verify_elo_lock", with_locked_job, [](World& w) { return verify_elo_lock(w.task); }, Rule::Fails,
         "the date text of a lock holder is only logged", 0, "QDK_date_to_string "},
        {"ReportErrorStack", with_login,
         [](World&) {
             // Puts an entry on the error stack first, so that the listing has something to go
             // through.
             DGN_store_error(3, 38015);
             return ReportErrorStack(38015);
         },
         Rule::SameAsClean, "the listing of the stack is only logged; 38015 may be ignored"},
        {"JOLV_set_decision", with_running_job,
         [](World& w) {
             bool found = false;
             // The found flag is not part of the result; what is swept here is the status alone.
             return JOLV_set_decision(w.task, NULLTAG, "any", 89, "ok", &found);
         },
         Rule::GoesOn,
         "a decision the platform accepted stays; the diagnostic before a lock change, the console texts of "
         "states and a missing started task reported as 22303 are the documented answers"},
        {"JOLV_complete_task", with_running_job,
         [](World& w) {
             bool done = false;
             return JOLV_complete_task(w.task, NULLTAG, "any", "ok", false, &done);
         },
         Rule::GoesOn, "as JOLV_set_decision; a missing started do task is 33017"},
        {"JOLV_complete_task (comment only)", with_running_job,
         [](World& w) {
             // Here the task itself is passed along with its name, whereas the case above leaves
             // the search to the name "any".
             bool done = false;
             return JOLV_complete_task(w.task, w.rev, "D1", "ok", true, &done);
         },
         Rule::GoesOn, "as JOLV_set_decision"},
        {"JOLV_ask_current_task_of_type", with_running_job,
         [](World& w) {
             tag_t task = NULLTAG;
             char* name = nullptr;
             int rc = JOLV_ask_current_task_of_type(w.task, kReviewTaskKind, &task, &name);
             HPA_free(name);
             return rc;
         },
         Rule::Fails, "the empty name made first may be missing for want of memory (a null name)", 0, "HPA_alloc#1 "},
        {"JOLV_delete_job", with_running_job, [](World& w) { return JOLV_delete_job(w.task); }, Rule::Fails},
        {"GetConfigFromPref (request row)", with_state_rows, [](World&) { return look_up("Error"); }, Rule::Fails},
        {"GetConfigFromPref (direct row)", with_state_rows, [](World&) { return look_up("done"); }, Rule::Fails},
        {"ClassifyState", with_state_rows,
         [](World&) {
             // Starts as 0, and the type is compared after a good status, so a success that
             // classifies "Done" wrongly becomes 1.
             int type = 0;
             int rc = ClassifyState("Done", &type);
             return rc != 0 ? rc : (type == kStateSuccessful ? 0 : 1);
         },
         Rule::Fails},
        {"GetJobRequests (by argument)", with_requests,
         [](World& w) {
             int count = 0;
             tag_t* list = nullptr;
             // Converted inside the run and not in the setup, so this conversion belongs to the
             // stretch being swept. As tag_text drops the status, the check of the count has to
             // reveal a wrong value.
             const std::string value = tag_text(w.task);
             int rc = GetJobRequests(w.folder, true, "job", value.c_str(), &count, &list, 1, &w.dataset);
             HPA_free(list);
             return rc != 0 ? rc : (count == 1 ? 0 : 1);
         },
         Rule::Fails},
        {"GetJobRequests (by root task)", with_requests,
         [](World& w) {
             int count = 0;
             tag_t* list = nullptr;
             // Null for both name and value selects by root task instead of by argument. Two
             // requests share that root task, so the expected count of 1 rests on the one-element
             // list with w.dataset.
             int rc = GetJobRequests(w.folder, true, nullptr, nullptr, &count, &list, 1, &w.dataset);
             HPA_free(list);
             return rc != 0 ? rc : (count == 1 ? 0 : 1);
         },
         Rule::Fails},
        {"JOLV_UE_CurrentStatePostAction", with_requests,
         [](World& w) {
             return post_action(JOLV_UE_CurrentStatePostAction, 2, VT_property_tag(w.dataset, "currentState"), "Done");
         },
         Rule::SameAsClean, "a failing call ends the action without effect; setting the state never fails"},
        {"ProcessJobDirectly (complete)", with_running_job,
         [](World& w) { return ProcessJobDirectly(w.task, w.folder, NULLTAG, "complete", "ok"); }, Rule::GoesOn,
         "as JOLV_complete_task"},
        {"IsTaskOfType (review, parent asked)", with_running_job,
         [](World& w) {
             // D1 is a do task directly under the root, so both answers must be false. The flags
             // also start as false, which means a swallowed failure would look like a right
             // answer; only the status tells them apart.
             bool review = false, parentReview = false;
             int rc = IsTaskOfType(w.rev, kReviewTaskKind, &review, &parentReview);
             return rc != 0 ? rc : (!review && !parentReview ? 0 : 1);
         },
         Rule::Fails},
        {"HasTaskState", with_running_job,
         [](World& w) {
             // Unlike the case above, the right answer differs from the starting value: a query
             // that fails quietly leaves false and gives 1.
             bool started = false;
             int rc = HasTaskState(w.rev, WKF_started, &started);
             return rc != 0 ? rc : (started ? 0 : 1);
         },
         Rule::Fails},
        {"lock_task (lock)", with_running_job, [](World& w) { return lock_task(w.folder, true); }, Rule::Fails,
         "the date text of a lock holder is only logged", 0, "QDK_date_to_string "},
        {"JOLV_CheckSubtask", with_running_job,
         [](World& w) {
             bool answer = false;
             return JOLV_CheckSubtask(w.rev, &answer);
         },
         Rule::SameAsClean, "always 0: a failed query answers false"},
    };
}

SWEEP_IN_PARTS(FailureSweep, DecisionCallsFailingInTurn, 7, 4) { sweep(cases()); }

// The objects of the world (made from its item on) that the server session holds locked.
std::vector<tag_t> locked_by_session(tag_t first) {
    // A fresh object marks the end of the range, which relies on tags rising in order of creation.
    // The function also runs after the decision inside a counted run, so it must add no counted
    // call, or the position of the walk computed below would shift.
    const tag_t newest = VT_create_workspace_object("Folder", "newest");
    std::vector<tag_t> locked;
    // The marker itself is left out: with first 5 and newest 9, the tags 5 to 8 are looked at.
    for (tag_t t = first; t < newest; ++t)
        if (VT_lock_holder(t) == 1) locked.push_back(t);
    return locked;
}

// The decisions and completions with each of their calls failing in turn: whatever fails, the release at
// their end leaves nothing locked that was not locked before (but an object whose own release the platform
// refused), and a failure in the release walk is the result.
SWEEP_IN_PARTS(FailureSweep, TheReleaseAfterADecisionLeavesNothingLocked, 6, 5) {
    int status = 0;
    const SweepCase walk{"lock_job (unlock)", with_locked_job, [](World& w) { return lock_job(w.task, false); },
                         Rule::Fails};
    // Run with 0, no call is made to fail, and the result is the number of calls. This gives the
    // length of the release walk alone, which is later used to find where the walk begins inside a
    // longer run.
    const long walk_calls = run_once(walk, 0, &status);
    ASSERT_EQ(status, 0);
    const struct {
        const char* function;
        std::function<int(World&)> run;
    } decisions[] = {
        {"JOLV_set_decision (approve)",
         [](World& w) {
             bool found = false;
             return JOLV_set_decision(w.task, NULLTAG, "any", 89, "ok", &found);
         }},
        {"JOLV_set_decision (another level)",
         [](World& w) {
             // The job has no level L9, so no signoff is decided. The release at the end must
             // still take place, and the clean run must still answer 0.
             bool found = false;
             return JOLV_set_decision(w.task, NULLTAG, "L9", 89, "ok", &found);
         }},
        {"JOLV_complete_task",
         [](World& w) {
             bool done = false;
             return JOLV_complete_task(w.task, NULLTAG, "any", "ok", false, &done);
         }},
        {"JOLV_complete_task (another task)",
         [](World& w) {
             // As with L9, no task is called D9; this is the path on which nothing is completed
             // but the locks still have to go.
             bool done = false;
             return JOLV_complete_task(w.task, NULLTAG, "D9", "ok", false, &done);
         }},
        {"JOLV_complete_task (comment only)",
         [](World& w) {
             bool done = false;
             return JOLV_complete_task(w.task, w.rev, "D1", "ok", true, &done);
         }},
        {"ProcessJobDirectly (complete)",
         [](World& w) { return ProcessJobDirectly(w.task, w.folder, NULLTAG, "complete", "ok"); }},
    };
    for (size_t row = 0; row < std::size(decisions); ++row) {
        if (!takes_row(row)) continue;
        const auto& d = decisions[row];
        // Declared outside the run because the lambda fills them by reference and they are
        // compared after run_once has returned. Each run overwrites both lists.
        std::vector<tag_t> before, after;
        const SweepCase c{d.function, with_running_job, [&](World& w) {
                              before = locked_by_session(w.item);
                              int rc = d.run(w);
                              after = locked_by_session(w.item);
                              return rc;
                          },
                          Rule::GoesOn};
        // The count of this first run is thrown away. Calls that happen only the first time would
        // otherwise be counted and move every position in the loop below.
        run_once(c, 0, &status);
        const long calls = run_once(c, 0, &status);
        ASSERT_EQ(status, 0) << d.function;
        // Without a failure the lists must be equal in both directions: no lock added and none
        // lost that was held before.
        ASSERT_EQ(after, before) << d.function << " without any failure";
        // The walk is the last of the calls: the job's diagnostic (only logged), its root task, its release.
        const long walk_from = calls - walk_calls + 1;
        // With 60 calls and a walk of 8, walk_from is 53 and the walk covers calls 53 to 60.
        for (long nth = 1; nth <= calls; ++nth) {
            if (!takes_call(nth)) continue;
            FailedCall failed;
            run_once(c, nth, &status, &failed);
            // An empty name means that no call was made to fail in this run, so there is nothing
            // to judge.
            if (failed.function.empty()) continue;
            const std::string where = std::string(d.function) + " with call " + std::to_string(nth) + " (" +
                                      failed.function + "#" + std::to_string(failed.occurrence) + ") failing";
            // This check and the next one guard the arithmetic. If lock_job gains or loses a call,
            // they fail here with a clear place, before the status expectations below become
            // misleading.
            if (nth == walk_from) {
                EXPECT_EQ(failed.function, "ELM_describe") << where << ": the walk starts here";
            }
            if (nth == walk_from + 5) {
                EXPECT_EQ(failed.function, "WKF_ask_root_task") << where;
            }
            // Collects just the locks that are new since the decision began; one that was held
            // before and is now gone is not counted in a failing run.
            std::vector<tag_t> still;
            for (tag_t t : after)
                if (std::find(before.begin(), before.end(), t) == before.end()) still.push_back(t);
            // One failing refresh can keep at most one object locked. It is an upper bound, since
            // the refused refresh may just as well have been one that takes a lock.
            const size_t refused = failed.function == "PRV_refresh" ? 1 : 0;  // its own release refused
            EXPECT_LE(still.size(), refused) << where << ": " << still.size() << " object(s) left locked";
            // Before the walk only the locks are judged, because there the status depends on which
            // step of the decision failed.
            if (nth < walk_from) continue;
            // The first four calls of the walk are excused by position, the holder's date text by
            // its name wherever it occurs. With walk_from 53, failures of calls 53 to 56 must
            // leave 0, while call 58, the root task query, must give 919999.
            const bool only_logged = nth < walk_from + 4 || failed.function == "QDK_date_to_string";
            EXPECT_EQ(status, only_logged ? 0 : 919999) << where;
        }
    }
}

}  // namespace
