// WKF: the tasks of a job, their types and states, condition results, the
// removal of attachments and job refresh.
#include "object_model.hpp"
#include "wkf_jobs.hpp"

#include <velmora/wkf.h>

#include <algorithm>
#include <map>

using namespace vstub;
using namespace vstub::objects;

namespace {

const std::map<int, const char*>& state_names() {
    static const std::map<int, const char*> names = {
        {WKF_unassigned, "unassigned"}, {WKF_pending, "pending"},     {WKF_started, "started"},
        {WKF_completed, "completed"},   {WKF_skipped, "skipped"},     {WKF_suspended, "suspended"},
        {WKF_aborted, "aborted"},
    };
    return names;
}

int hand_out(const std::vector<tag_t>& tags, int* count, tag_t** out) {
    // A false answer from the helper is turned into the out-of-memory status, so callers can
    // return this result directly.
    return hand_out_tags(tags, count, out) ? 0 : fail(kNoMemory);
}

std::string task_name(tag_t task) {
    const Object* o = find_object(task);
    return o ? first_string(*o, "object_name") : std::string();
}

// Every saved state of the object comes back; the lock stays as it is.
void reread(tag_t tag) {
    // Values set since the last save are lost here. An object whose saved flag is not set keeps
    // its props, as it has no saved state to return to.
    if (Object* o = find_object(tag))
        if (o->saved) o->props = o->saved_props;
}

}  // namespace

namespace vstub {
namespace wkf {
// A state without an entry in the table gives null, so a caller has to test the result before
// using it as text.
const char* state_name(int state) {
    auto it = state_names().find(state);
    return it == state_names().end() ? nullptr : it->second;
}
}  // namespace wkf
}  // namespace vstub

extern "C" {

// Looks among the direct sub-tasks only, not further down the tree. A name that is not found is no
// error: the status is 0 and *sub_task stays NULLTAG.
int WKF_ask_sub_task(tag_t task, const char* name, tag_t* sub_task) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !sub_task) return fail(kInvalidArgument);
    *sub_task = NULLTAG;
    int rc = 0;
    wkf::Task* t = wkf::task_or_fail(task, &rc);
    if (!t) return rc;
    for (tag_t sub : t->sub_tasks)
        if (wkf::find_task(sub) && task_name(sub) == name) {
            *sub_task = sub;
            // The first match in list order wins when several sub-tasks carry the same name.
            break;
        }
    return 0;
} VL_CALL_STATUS

int WKF_ask_sub_tasks(tag_t task, int* count, tag_t** sub_tasks) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !sub_tasks) return fail(kInvalidArgument);
    int rc = 0;
    wkf::Task* t = wkf::task_or_fail(task, &rc);
    if (!t) return rc;
    std::vector<tag_t> found;
    // Tags that no longer lead to a task are left out, so the count can be smaller than the stored
    // list: three tags with one of them gone give 2.
    for (tag_t sub : t->sub_tasks)
        if (wkf::find_task(sub)) found.push_back(sub);
    return hand_out(found, count, sub_tasks);
} VL_CALL_STATUS

int WKF_get_type_tasks(tag_t job, int task_type, int* count, tag_t** tasks) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !tasks) return fail(kInvalidArgument);
    if (!wkf::find_job(job)) return fail(WKF_ERR_NOT_WORKFLOW_OBJECT);
    std::vector<tag_t> found;
    // A task without a parent is passed over even when its type matches, which keeps the top of
    // the tree out of the answer.
    for (const wkf::Task* t : wkf::tasks_of_job(job))
        if (t->parent != NULLTAG && t->task_type == task_type) found.push_back(t->tag);
    return hand_out(found, count, tasks);
} VL_CALL_STATUS

int WKF_ask_name(tag_t task, char name[WKF_name_size + 1]) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(kInvalidArgument);
    int rc = 0;
    if (!wkf::task_or_fail(task, &rc)) return rc;
    // The bound is one less than the size of the caller's array, which leaves room for the closing
    // zero.
    copy_bounded(name, task_name(task), WKF_name_size);
    return 0;
} VL_CALL_STATUS

int WKF_ask_state(tag_t task, int* state) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!state) return fail(kInvalidArgument);
    int rc = 0;
    wkf::Task* t = wkf::task_or_fail(task, &rc);
    if (!t) return rc;
    *state = t->state;
    return 0;
} VL_CALL_STATUS

int WKF_ask_state_string(int state, char text[WKF_state_name_size + 1]) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!text) return fail(kInvalidArgument);
    auto it = state_names().find(state);
    // An unknown number is an error here and leaves the text untouched, whereas state_name answers
    // it with null.
    if (it == state_names().end()) return fail(WKF_ERR_UNKNOWN_STATE);
    copy_bounded(text, it->second, WKF_state_name_size);
    return 0;
} VL_CALL_STATUS

int WKF_remove_attachments(tag_t task, int count, const tag_t* objects) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    wkf::Task* t = wkf::task_or_fail(task, &rc);
    if (!t) return rc;
    // This must come before the vector is built, since a negative count would make a range that
    // ends before it begins. With count 0 a null pointer is accepted and nothing is detached. The
    // task is tested first, so a bad task outranks a bad count.
    if (count < 0 || (count > 0 && !objects)) return fail(kInvalidArgument);
    wkf::detach(*t, std::vector<tag_t>(objects, objects + count));
    return 0;
} VL_CALL_STATUS

int WKF_set_condition_task_result(tag_t task, int result) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* o = wkf::locked_condition_task_or_fail(task, &rc);
    if (!o) return rc;
    // Changes the working value only; a WKF_refresh_entire_job on a saved task before the next
    // save drops it again.
    o->props[wkf::kConditionResult] = Value::of_int(result);
    return 0;
} VL_CALL_STATUS

int WKF_refresh_entire_job(tag_t job) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!wkf::find_job(job)) return fail(WKF_ERR_NOT_WORKFLOW_OBJECT);
    reread(job);
    // Only object values are read back. The state that WKF_ask_state reports is kept in the Task
    // record, which this loop does not change.
    for (const wkf::Task* t : wkf::tasks_of_job(job)) reread(t->tag);
    return 0;
} VL_CALL_STATUS

}  // extern "C"
