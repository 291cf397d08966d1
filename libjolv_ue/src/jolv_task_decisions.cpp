// Task decisions from outside the workflow: the current review level decided for the logged-in user,
// the current do task completed or commented, a job deleted. Progress goes to the console (standard
// output, and standard error for a job that cannot be deleted) as well as to the log.
//
// The job refresh here is this code's own: the toolkit's function of the same name has another body, and
// this source does not include its header.
#include "task_decisions.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/wkf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kLevelTaskPassedOver = 8;  // a level task in this state keeps its signoffs as they are
constexpr const char* kSignoffTaskName = "perform-signoffs";
constexpr int kApprove = 89;  // STU_approve_decision
constexpr int kReject = 78;   // STU_reject_decision
constexpr int kNoDecision = 0;

// JOLV_SET_DECISION_NO_SRT=IGNORE (any case): no started task is no failure.
bool no_started_task_ignored() {
    const char* value = std::getenv("JOLV_SET_DECISION_NO_SRT");
    return value && jolv::iequals(value, "IGNORE");
}

// The status of a missing started task: cleared away and 0 with the variable, else pushed and returned.
int report_no_started_task(int status) {
    int ignored = 0;
    if (no_started_task_ignored()) {
        JOLV_TRACED_CALL(ignored, DGN_clear_last_error(status));
        return 0;
    }
    JOLV_TRACED_CALL(ignored, DGN_store_error(DGN_severity_error, status));
    return status;
}

// "any" takes the current level or task, another name must be the current one's (case aside).
bool name_matches(const char* wanted, const char* current) {
    if (!wanted) return false;
    if (std::strcmp(wanted, "any") == 0) return true;
    return current && *current && jolv::iequals(wanted, current);
}

int first_failure(int a, int b) { return a != 0 ? a : b; }

int refresh_signoffs(tag_t levelTask) {
    int status = 0;
    int count = 0;
    // Decision D-UE-098: the lists read while the job is refreshed are held by owners
    jolv::HpaBlock<tag_t> signoffs;
    JOLV_TRACED_CALL(status, WKF_ask_attachments(levelTask, WKF_signoff_attachment, &count, &signoffs.slot()));
    for (int i = 0; status == 0 && i < count; ++i) JOLV_TRACED_CALL(status, PRV_refresh(signoffs[i], false));
    return status;
}

int refresh_level_tasks(tag_t root) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> levels;
    JOLV_TRACED_CALL(status, WKF_ask_sub_tasks(root, &count, &levels.slot()));
    for (int i = 0; status == 0 && i < count; ++i) {
        int state = 0;
        jolv::HpaText text;
        JOLV_TRACED_CALL(status, WKF_ask_state(levels[i], &state));
        if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_state_string2(state, text.out()));
        if (status == 0) JOLV_TRACE("level_task=%d state [%s] \n", i, text.c_str());
        if (status == 0 && state != kLevelTaskPassedOver) status = refresh_signoffs(levels[i]);
    }
    return status;
}

int refresh_attachments(tag_t root) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> objects;
    jolv::HpaBlock<int> kinds;
    JOLV_TRACED_CALL(status, WKF_ask_all_attachments(root, &count, &objects.slot(), &kinds.slot()));
    for (int i = 0; status == 0 && i < count; ++i) {
        JOLV_TRACED_CALL(status, PRV_load(objects[i]));
        if (status == 0) JOLV_TRACED_CALL(status, PRV_refresh(objects[i], false));
    }
    return status;
}

// Reloads the job with its level tasks, their signoffs and its attachments from the database.
int JOLV_refresh_entire_job(tag_t job) {
    int status = 0;
    tag_t root = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_ask_root_task(job, &root));
    if (status == 0) status = refresh_level_tasks(root);
    if (status == 0) status = refresh_attachments(root);
    if (status == 0) JOLV_TRACED_CALL(status, WKF_refresh_entire_job(job));
    return status;
}

// Closing of a decision or completion: the job refreshed again and the task's state shown; the refresh's
// status, or the state queries' when it succeeded.
int refresh_and_show(tag_t job, int status, tag_t task, const char* traceFormat, const char* consoleFormat) {
    int closing = 0;
    JOLV_TRACED_CALL(closing, JOLV_refresh_entire_job(job));
    if (status == 0 && closing == 0 && task != NULLTAG) {
        int state = 0;
        jolv::HpaText text;
        JOLV_TRACED_CALL(closing, WKF_ask_state(task, &state));
        if (closing == 0) {
            JOLV_TRACED_CALL(closing, WKF_ask_state_string2(state, text.out()));
            JOLV_TRACE(traceFormat, text.c_str());
            std::printf(consoleFormat, text.c_str());
        }
    }
    return closing;
}

// The current review level: the job's started review task, or the given task's own when it (or its
// parent) is a started review task; 22303 when there is none.
int find_review_level(tag_t job, tag_t givenTask, int status, tag_t* level, jolv::HpaText* name) {
    if (givenTask == NULLTAG) {
        if (status == 0) JOLV_TRACED_CALL(status, JOLV_ask_current_review_task(job, level, name->out()));
        return status;
    }
    tag_t candidate = NULLTAG;
    if (status == 0) {
        bool isReview = false, parentIsReview = false;
        JOLV_TRACED_CALL(status, IsTaskOfType(givenTask, kReviewTaskKind, &isReview, &parentIsReview));
        if (status == 0 && isReview) candidate = givenTask;
        if (status == 0 && !isReview && parentIsReview)
            JOLV_TRACED_CALL(status, WKF_ask_parent_task(givenTask, &candidate));
    }
    bool started = false;
    if (status == 0 && candidate != NULLTAG) {
        JOLV_TRACED_CALL(status, WKF_ask_name2(candidate, name->out()));
        if (status == 0) JOLV_TRACED_CALL(status, HasTaskState(candidate, WKF_started, &started));
    }
    if (status != 0 || !started) return kNoStartedReviewTask;
    *level = candidate;
    return 0;
}

void print_decision(int decision) {
    if (decision == kApprove) std::printf("set decision = STU_approve_decision\n");
    if (decision == kReject) std::printf("set decision = STU_reject_decision\n");
    if (decision == kNoDecision) std::printf("set decision = STU_no_decision\n");
}

// The approve or reject action on the level when the decision left its signoff task started.
int trigger_when_still_started(tag_t level, tag_t signoffTask, int decision) {
    int status = 0;
    int state = 0;
    JOLV_TRACED_CALL(status, WKF_ask_state(signoffTask, &state));
    if (status != 0 || state != WKF_started) return status;
    jolv::HpaText text;
    JOLV_TRACED_CALL(status, WKF_ask_state_string2(state, text.out()));
    JOLV_TRACE("after approve - state of perform-signoffs task = %s\n", text.c_str());
    JOLV_TRACE("state is still started, so trigger approve action because approve didn't complete the task.\n");
    if (status == 0 && decision == kApprove)
        JOLV_TRACED_CALL(status, WKF_trigger_action(level, WKF_approve_action, "approved by jolv_set_decision"));
    if (status == 0 && decision == kReject)
        JOLV_TRACED_CALL(status, WKF_trigger_action(level, WKF_reject_action, "rejected by jolv_set_decision"));
    return status == 0 ? 0 : ReportErrorStack(status);
}

// The decision on the level's signoff task, with the action that may follow; *signoffTask is the task
// found (for the closing state).
int decide_level(tag_t level, tag_t user, int decision, const char* comment, tag_t* signoffTask) {
    int status = 0;
    JOLV_TRACED_CALL(status, WKF_ask_sub_task(level, kSignoffTaskName, signoffTask));
    int state = 0;
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_state(*signoffTask, &state));
    if (status != 0) return status;
    jolv::HpaText text;
    JOLV_TRACED_CALL(status, WKF_ask_state_string2(state, text.out()));
    JOLV_TRACE("vor perform-trigger, state [%s] \n", text.c_str());
    std::printf("state of perform-signoffs task = %s\n", text.c_str());
    if (status != 0) return status;
    print_decision(decision);
    int decided = 0;
    JOLV_TRACED_CALL(decided, WKF_set_decision(*signoffTask, user, decision, comment, true));
    if (decided != 0 && decided != 2 && ReportErrorStack(decided) != 0) return decided;
    return trigger_when_still_started(level, *signoffTask, decision);
}

int set_decision_steps(tag_t job, tag_t givenTask, const char* levelName, int decision, const char* comment,
                       bool* reviewTaskFound) {
    *reviewTaskFound = false;
    int status = 0;
    jolv::HpaText userName;
    tag_t user = NULLTAG;
    JOLV_TRACED_CALL(status, KDB_get_user(userName.out(), &user));
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_refresh_entire_job(job));
    tag_t level = NULLTAG;
    jolv::HpaText currentName;
    status = find_review_level(job, givenTask, status, &level, &currentName);
    JOLV_TRACE("current level = [%s]\n", currentName.c_str());
    if (status == kNoStartedReviewTask) return report_no_started_task(status);
    if (status != 0) return status;
    std::printf("current level = %s\n", currentName.c_str());
    *reviewTaskFound = true;
    JobLocks locks(job);
    status = locks.lock();
    const int lockStatus = status;
    JOLV_TRACE("now look if the right level is active and approve");
    tag_t signoffTask = NULLTAG;
    if (name_matches(levelName, currentName.get())) {
        JOLV_TRACE("approve the job if current level is the right one");
        if (lockStatus == 0) status = decide_level(level, user, decision, comment, &signoffTask);
    }
    int closing = refresh_and_show(job, status, signoffTask,
                                   "after refresh entire job - state of perform-signoffs task = %s\n",
                                   "state of perform-signoffs task = %s\n");
    int unlocked = locks.unlock();
    return first_failure(first_failure(status, closing), unlocked);
}

// The current do task: the given task when it is a started do task (33017 when it is a do task not
// started), none for a given task of another kind, else the job's first started do task.
int find_do_task(tag_t job, tag_t givenTask, int status, tag_t* task, jolv::HpaText* name) {
    if (givenTask == NULLTAG) {
        if (status == 0) JOLV_TRACED_CALL(status, JOLV_ask_current_task_of_type(job, kDoTaskKind, task, name->out()));
        return status;
    }
    bool isDoTask = false;
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_name2(givenTask, name->out()));
    if (status == 0) JOLV_TRACED_CALL(status, IsTaskOfType(givenTask, kDoTaskKind, &isDoTask, nullptr));
    if (!isDoTask) return status;
    bool started = false;
    int stateStatus = 1;
    if (status == 0) JOLV_TRACED_CALL(stateStatus, HasTaskState(givenTask, WKF_started, &started));
    if (status != 0 || stateStatus != 0 || !started) return kNoStartedDoTask;
    *task = givenTask;
    return 0;
}

// The completion (or the comment) of the current task; the state queries before it give the status.
int complete_current(tag_t task, const char* comment, bool commentOnly) {
    int status = 0;
    int state = 0;
    JOLV_TRACED_CALL(status, WKF_ask_state(task, &state));
    if (status == 0) {
        jolv::HpaText text;
        JOLV_TRACED_CALL(status, WKF_ask_state_string2(state, text.out()));
        JOLV_TRACE("before completing: state [%s] \n", text.c_str());
        std::printf("state of do-task = %s\n", text.c_str());
    }
    if (status != 0) return status;
    if (commentOnly) {
        JOLV_TRACED_CALL(status, PRV_set_value_string(task, "comments", comment));
        if (status == 0) JOLV_TRACED_CALL(status, PRV_save(task));
    } else {
        JOLV_TRACED_CALL(status, WKF_remove_task_hold(task));
        if (status == 0) JOLV_TRACED_CALL(status, WKF_trigger_action(task, WKF_complete_action, comment));
    }
    return status;
}

// A reference that keeps the job: listed with its name and type, or as no workspace object.
int list_reference(int number, tag_t reference) {
    int status = 0;
    jolv::HpaText tagText;
    JOLV_TRACED_CALL(status, KDB_tag_to_string(reference, tagText.out()));
    if (status != 0) {
        JOLV_TRACE("reference %d = non WorkspaceObject [tag=unknown]\n", number);
        std::fprintf(stderr, "reference %d = non WorkspaceObject [tag=unknown]\n", number);
        return status;
    }
    ELM_description_t d{};
    int described = ELM_describe(reference, &d);
    if (described != 0) {
        int ignored = 0;
        JOLV_TRACED_CALL(ignored, DGN_clear_last_error(described));
        JOLV_TRACE("reference %d = non WorkspaceObject [tag=%s]\n", number, tagText.c_str());
        std::fprintf(stderr, "reference %d = non WorkspaceObject [tag=%s]\n", number, tagText.c_str());
        return 0;
    }
    JOLV_TRACE("reference %d = %s of type %s [tag=%s]\n", number, d.name, d.type, tagText.c_str());
    std::fprintf(stderr, "reference %d = %s of type %s [tag=%s]\n", number, d.name, d.type, tagText.c_str());
    std::printf("reference %d = %s of type %s [tag=%s]\n", number, d.name, d.type, tagText.c_str());
    return 0;
}

// The job is kept while anything but workflow tasks and jobs references it: 919307 with every
// reference listed; 0 when it may be deleted, or the failing status.
int check_references(tag_t job) {
    int status = 0;
    int count = 0;
    // Decision D-UE-098: the references are held by owners while they are listed
    jolv::HpaBlock<int> levels;
    jolv::HpaBlock<tag_t> references;
    JOLV_TRACED_CALL(status, ELM_where_referenced(job, 1, &count, &levels.slot(), &references.slot()));
    JOLV_TRACE("Job referenced, count=%d\n", count);
    int others = 0;
    for (int i = 0; status == 0 && i < count; ++i) {
        bool taskOrJob = false;
        JOLV_TRACED_CALL(status, JOLV_CheckSubtask(references[i], &taskOrJob));
        if (!taskOrJob) ++others;
    }
    if (others > 0) {
        const char* text = "ERROR: Job is referenced by other objects, it can not be deleted while the references are "
                           "not removed.\n";
        JOLV_TRACE("%s", text);
        std::fputs(text, stderr);
        for (int i = 0; status == 0 && i < count; ++i) status = list_reference(i, references[i]);
        if (status == 0) {
            int ignored = 0;
            JOLV_TRACED_CALL(ignored, DGN_store_error(DGN_severity_error, kJobStillReferenced));
            status = kJobStillReferenced;
        }
    } else {
        JOLV_TRACE("Job has been found and can be deleted directly. \n");
    }
    return status;
}

// Only a workflow job may be deleted here.
bool is_workflow_job(tag_t job) {
    int status = 0;
    bool isJob = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(job, "Job", &isJob));
    return status == 0 && isJob;
}

// Whether the object's class is the class of that name or one of its descendants; false after a failed call.
bool of_class(tag_t objectClass, const char* className, int* status) {
    tag_t wanted = NULLTAG;
    bool descends = false;
    JOLV_TRACED_CALL(*status, KDB_class_id_of_class(className, &wanted));
    if (*status == 0) JOLV_TRACED_CALL(*status, KDB_is_descendant(wanted, objectClass, &descends));
    return *status == 0 && (descends || wanted == objectClass);
}

}  // namespace

int JOLV_set_decision(tag_t job, tag_t givenTask, const char* levelName, int decision, const char* comment,
                      bool* reviewTaskFound) {
    JOLV_FUNCTION_TRACE("JOLV_set_decision");
    bool found = false;
    int status = set_decision_steps(job, givenTask, levelName, decision, comment, &found);
    if (reviewTaskFound) *reviewTaskFound = found;
    JOLV_FUNCTION_EXIT();
    return status;
}

int JOLV_complete_task(tag_t job, tag_t givenTask, const char* taskName, const char* comment, bool commentOnly,
                       bool* done) {
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_refresh_entire_job(job));
    if (done) *done = false;
    tag_t task = NULLTAG;
    jolv::HpaText name;
    status = find_do_task(job, givenTask, status, &task, &name);
    JOLV_TRACE("current task = [%s]\n", name.c_str());
    if (status == kNoStartedDoTask) return report_no_started_task(status);
    if (status != 0) return status;
    std::printf("current task = %s\n", name.c_str());
    if (task == NULLTAG) return 0;
    JobLocks locks(job);
    status = locks.lock();
    JOLV_TRACE("now look if the right level is active and approve");
    if (!name_matches(taskName, name.get())) {
        int unlocked = locks.unlock();
        return first_failure(status, unlocked);
    }
    JOLV_TRACE("complete the task if current task is the right one");
    if (status == 0) status = complete_current(task, comment, commentOnly);
    JOLV_TRACE("Completing task %s returned %d\n", name.c_str(), status);
    if (done) *done = status == 0;
    int closing = refresh_and_show(job, status, task, "after refresh entire job - state of do-task = %s\n",
                                   "state of do task = %s\n");
    int unlocked = locks.unlock();
    return first_failure(first_failure(status, closing), unlocked);
}

int JOLV_delete_job(tag_t job) {
    JOLV_FUNCTION_TRACE("JOLV_delete_job");
    if (!is_workflow_job(job)) {
        JOLV_ERROR("JOLV_delete_job: tag %u is no workflow job, nothing is deleted\n", job);
        JOLV_FUNCTION_EXIT();
        return 1;
    }
    int status = check_references(job);
    // Decision D-UE-098: the job's lock is given back also when its deletion unwinds
    jolv::ObjectLock lock(job);
    if (status == 0) JOLV_TRACED_CALL(status, PRV_refresh(job, true));
    if (status == 0) {
        lock.taken();
        JOLV_TRACED_CALL(status, PRV_delete(job));
        lock.given_back();
        int released = 0;
        if (status != 0) JOLV_TRACED_CALL(released, PRV_refresh(job, false));
    }
    JOLV_FUNCTION_EXIT();
    return status;
}

int JOLV_ask_current_task_of_type(tag_t job, int taskKind, tag_t* task, char** taskName) {
    *task = NULLTAG;
    *taskName = JOLV_CopyString("");
    int status = 0;
    int count = 0;
    // Decision D-UE-098: the tasks' list is held by an owner
    jolv::HpaBlock<tag_t> tasks;
    tag_t found = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_get_type_tasks(job, taskKind, &count, &tasks.slot()));
    for (int i = 0; status == 0 && found == NULLTAG && i < count; ++i) {
        bool started = false;
        JOLV_TRACED_CALL(status, HasTaskState(tasks[i], WKF_started, &started));
        if (status == 0 && started) found = tasks[i];
    }
    tasks.reset();
    if (status != 0) return status;
    if (found == NULLTAG) return taskKind == kDoTaskKind ? kNoStartedDoTask : kNoStartedReviewTask;
    *task = found;
    char* name = nullptr;
    JOLV_TRACED_CALL(status, WKF_ask_name2(found, &name));
    if (name) {
        HPA_free(*taskName);
        *taskName = name;
    }
    return status;
}

int JOLV_ask_current_review_task(tag_t job, tag_t* task, char** name) {
    return JOLV_ask_current_task_of_type(job, kReviewTaskKind, task, name);
}

int IsTaskOfType(tag_t task, int taskKind, bool* isOfKind, bool* parentIsReview) {
    *isOfKind = false;
    if (parentIsReview) *parentIsReview = false;
    int status = 0;
    if (taskKind == kDoTaskKind) {
        JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(task, "WKFDoTask", isOfKind, true));
        return status;
    }
    if (taskKind != kReviewTaskKind) return 0;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(task, "WKFReviewTask", isOfKind, true));
    if (!parentIsReview || *isOfKind || status != 0) return status;
    tag_t parent = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_ask_parent_task(task, &parent));
    if (status == 0 && parent != NULLTAG)
        JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(parent, "WKFReviewTask", parentIsReview, true));
    return status;
}

int HasTaskState(tag_t task, int state, bool* inState) {
    int status = 0;
    int current = 0;
    JOLV_TRACED_CALL(status, WKF_ask_state(task, &current));
    *inState = status == 0 && current == state;
    return status;
}

int JOLV_CheckSubtask(tag_t object, bool* isTaskOrJob) {
    *isTaskOrJob = false;
    int status = 0;
    tag_t taskClass = NULLTAG;
    tag_t objectClass = NULLTAG;
    JOLV_TRACED_CALL(status, KDB_class_id_of_class("WKFTask", &taskClass));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_class_of_instance(object, &objectClass));
    if (status == 0) {
        bool descends = false;
        JOLV_TRACED_CALL(status, KDB_is_descendant(taskClass, objectClass, &descends));
        *isTaskOrJob = status == 0 && (descends || taskClass == objectClass);
    }
    if (!*isTaskOrJob && status == 0) *isTaskOrJob = of_class(objectClass, "Job", &status);
    JOLV_TRACE("JOLV_CheckSubtask will return: <%s>\n", *isTaskOrJob ? "true" : "false");
    return 0;
}
