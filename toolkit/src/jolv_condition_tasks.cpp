// Condition tasks by name, their results, and the refresh of a whole job.
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include "unit_wkftool.hpp"

#include <jolv/jolv_condition_tasks.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>

#include <velmora/prv.h>
#include <velmora/wkf.h>

#include <cstring>
#include <initializer_list>

namespace {
using jolv::code::kConditionTaskNotFound;

// The earlier failure wins: first_failure(5, 7) gives 5 and first_failure(0, 7) gives 7, so a
// later clean-up step cannot hide why the main work failed.
int first_failure(int first, int next) { return first != 0 ? first : next; }

// Loads each attachment of the type; one whose load fails is re-read instead.
int refresh_attachments(tag_t rootTask, int type) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> objects;
    JOLV_TRACED_CALL(status, WKF_ask_attachments(rootTask, type, &count, objects.out()));
    for (int i = 0; i < count && status == 0; ++i) {
        JOLV_TRACED_CALL(status, PRV_load(objects[i]));
        // The status of the re-read replaces that of the failed load, so a successful refresh
        // brings it back to 0 and the loop goes on. Only an object that fails both ways ends it.
        if (status != 0) JOLV_TRACED_CALL(status, PRV_refresh(objects[i], false));
    }
    return status;
}

int refresh_signoffs(tag_t task) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> signoffs;
    JOLV_TRACED_CALL(status, WKF_ask_attachments(task, WKF_signoff_attachment, &count, signoffs.out()));
    // The false argument asks for a re-read without a lock for changes. The first signoff that
    // fails ends the loop and its status is returned.
    for (int i = 0; i < count && status == 0; ++i) JOLV_TRACED_CALL(status, PRV_refresh(signoffs[i], false));
    return status;
}

int refresh_level_task(int index, tag_t task) {
    int status = 0;
    int state = 0;
    char sState[WKF_state_name_size + 1] = "";
    JOLV_TRACED_CALL(status, WKF_ask_state(task, &state));
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_state_string(state, sState));
    if (status != 0) return status;
    JOLV_TRACE("level_task=%d state [%s] \n", index, sState);
    // Signoffs of a completed task are left as they are. A task in any other state has them
    // re-read, and that status becomes the result.
    return state == WKF_completed ? 0 : refresh_signoffs(task);
}

// Covers only the direct sub-tasks of the root task; it does not descend into their own sub-tasks.
// The first failure skips the remaining ones.
int refresh_level_tasks(tag_t rootTask) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> levelTasks;
    JOLV_TRACED_CALL(status, WKF_ask_sub_tasks(rootTask, &count, levelTasks.out()));
    for (int i = 0; i < count && status == 0; ++i) status = refresh_level_task(i, levelTasks[i]);
    return status;
}
}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_get_condition_task_by_name(tag_t job, const char* name, tag_t* task)) {
    JOLV_FUNCTION_TRACE("JOLV_get_condition_task_by_name");
    int status = 0;
    *task = NULLTAG;
    int iTaskCount = 0;
    jolv::HpaBlock<tag_t> ptTasks;
    JOLV_TRACED_CALL(status, WKF_get_type_tasks(job, eWKFConditionTask, &iTaskCount, ptTasks.out()));
    if (status != 0) return status;
    tag_t found = NULLTAG;
    // The search ends at the first match, so of several condition tasks with one name the first in
    // the platform's order is taken. A failed name query ends it too, with the task left at
    // NULLTAG.
    for (int i = 0; i < iTaskCount && found == NULLTAG && status == 0; ++i) {
        char sTaskName[WKF_name_size + 1] = "";
        JOLV_TRACED_CALL(status, WKF_ask_name(ptTasks[i], sTaskName));
        // Case counts in the comparison, and a null name matches nothing. No match is not a
        // failure here: the caller gets status 0 with NULLTAG and has to test the tag.
        if (status == 0 && name && std::strcmp(sTaskName, name) == 0) found = ptTasks[i];
    }
    *task = found;
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_set_condition_task_result(tag_t condition_task, int result)) {
    JOLV_FUNCTION_TRACE("JOLV_set_condition_task_result");
    int status = 0;
    // The task is locked for change before its result is set, and the result is saved before the
    // lock is given up below.
    JOLV_TRACED_CALL(status, PRV_refresh(condition_task, true));
    if (status == 0) JOLV_TRACED_CALL(status, WKF_set_condition_task_result(condition_task, result));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(condition_task));
    int released = 0;
    // Runs even when locking, setting or saving failed, so that the task does not stay locked. Its
    // status goes into a variable of its own, because writing it to status would replace an
    // earlier failure with 0.
    JOLV_TRACED_CALL(released, PRV_refresh(condition_task, false));
    JOLV_FUNCTION_EXIT();
    return first_failure(status, released);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_set_named_condition_task_result(tag_t tJob, const char* szConditionTaskName, int result)) {
    JOLV_FUNCTION_TRACE("JOLV_set_named_condition_task_result");
    tag_t task = NULLTAG;
    int status = JOLV_get_condition_task_by_name(tJob, szConditionTaskName, &task);
    // The lookup reports an unknown name as success with NULLTAG. Turning that into a code here
    // keeps the setter from running on a null task.
    if (status == 0 && task == NULLTAG) status = kConditionTaskNotFound;
    if (status == 0) status = JOLV_set_condition_task_result(task, result);
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_refresh_entire_job(tag_t tJob)) {
    JOLV_FUNCTION_TRACE("JOLV_refresh_entire_job");
    int status = 0;
    tag_t tRootTask = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_ask_root_task(tJob, &tRootTask));
    // Tasks and their signoffs come first, then the root task's targets, references and release
    // statuses, then the job itself. Every later step is skipped after a failure, so the status
    // returned is that of the step that stopped the run.
    if (status == 0) status = refresh_level_tasks(tRootTask);
    for (int type : {WKF_target_attachment, WKF_reference_attachment, WKF_release_status_attachment})
        if (status == 0) status = refresh_attachments(tRootTask, type);
    if (status == 0) JOLV_TRACED_CALL(status, WKF_refresh_entire_job(tJob));
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
