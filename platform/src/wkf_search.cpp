// WKF: a task of a job found by its name.
#include "object_model.hpp"
#include "wkf_jobs.hpp"

#include <velmora/wkf.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

// Finds a task by its exact name among all tasks of the job that the given task belongs to, so the
// search may start from any task of that job.
int WKF_search_task_in_job(tag_t task, const char* name, tag_t* found) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !found) return fail(kInvalidArgument);
    *found = NULLTAG;
    int rc = 0;
    wkf::Task* t = wkf::task_or_fail(task, &rc);
    if (!t) return rc;
    for (const wkf::Task* candidate : wkf::tasks_of_job(t->job)) {
        const Object* o = find_object(candidate->tag);
        if (o && first_string(*o, "object_name") == name) {
            *found = candidate->tag;
            // The first match in creation order wins when names repeat.
            break;
        }
    }
    return 0;
} VL_CALL_STATUS

}  // extern "C"
