// The decision core of a running workflow job: the current review level decided, the current do task
// completed or commented, the job deleted; with the job's locks over its whole task tree, the lock
// diagnostic and the report of the error stack after a failed decision. None is exported.
#pragma once
#include <jolv/jolv_codes.h>
#include <velmora/base.h>

#include <vector>

// Task kinds, as WKF_get_type_tasks takes them.
constexpr int kDoTaskKind = 0;      // eWKFDoTask
constexpr int kReviewTaskKind = 1;  // eWKFReviewTask

// No started do task / no started review task.
using jolv::code::kNoStartedDoTask;
using jolv::code::kNoStartedReviewTask;
// The job is referenced by objects other than workflow tasks and jobs.
using jolv::code::kJobStillReferenced;

// Decides the job's current review level for the logged-in user ("any" or the level's name; null decides
// nothing). *reviewTaskFound: a started review task was found.
int JOLV_set_decision(tag_t job, tag_t givenTask, const char* levelName, int decision, const char* comment,
                      bool* reviewTaskFound);
// Completes the job's current do task, or only writes the comment onto it ("any" or the task's name).
// *done: the completion (or the comment) succeeded.
int JOLV_complete_task(tag_t job, tag_t givenTask, const char* taskName, const char* comment, bool commentOnly,
                       bool* done);
// Deletes a workflow job that nothing but its own tasks and jobs references.
int JOLV_delete_job(tag_t job);

// The job's first started task of the kind and its name (never null but for want of memory; HPA).
int JOLV_ask_current_task_of_type(tag_t job, int taskKind, tag_t* task, char** taskName);
int JOLV_ask_current_review_task(tag_t job, tag_t* task, char** name);
// Whether the task is of the kind (subtypes included) and, asked for a review task, whether its parent is
// a review task (parentIsReview may be null).
int IsTaskOfType(tag_t task, int taskKind, bool* isOfKind, bool* parentIsReview);
int HasTaskState(tag_t task, int state, bool* inState);
// Whether the object is a workflow task or a job; always 0 (a failed query answers false).
int JOLV_CheckSubtask(tag_t object, bool* isTaskOrJob);

// The tasks whose modify lock a lock of the job took, in the order taken. The release of the job takes each
// out as it releases it and then releases those still held, so that a failing call of its walk back through
// the tree (the root task's look-up, a subtask list) leaves none of them locked.
using LockedTasks = std::vector<tag_t>;

// The modify lock on the job, its root task and, depth first, every subtask (lock false: released); the
// tasks locked are recorded in *taken and released from it (may be null).
int lock_job(tag_t job, bool lock, LockedTasks* taken = nullptr);
int lock_task(tag_t task, bool lock, LockedTasks* taken = nullptr);

// The locks lock_job takes on a job and its tasks, owned by a scope: lock() takes them, unlock() gives them
// back (each lock_job's status); a holder that ends still holding them (a call that unwinds between the
// two) gives them back quietly.
// Decision D-UE-097: the job's locks are given back also when the decision unwinds
class JobLocks {
public:
    explicit JobLocks(tag_t job) : job_(job) {}
    JobLocks(const JobLocks&) = delete;
    JobLocks& operator=(const JobLocks&) = delete;
    ~JobLocks();
    int lock();
    int unlock();

private:
    tag_t job_;
    bool held_ = false;
    LockedTasks taken_;
};
// Logs the object's load state, lock kind and who holds the lock.
int verify_elo_lock(tag_t object);
// Lists the error stack after a failed decision: 0 when the failure may be ignored (38015), else the status.
int ReportErrorStack(int failingStatus);
