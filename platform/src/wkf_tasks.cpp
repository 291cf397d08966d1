// WKF: the root task and the job of a task, and the keyword parser's set-up.
#include "wkf_jobs.hpp"

#include <velmora/wkf.h>

namespace vstub {
namespace wkf {
namespace {
constexpr int kTagInvalidCode = 515146;
constexpr int kArgumentCode = 33080;

// The job of a job or of a task; null for any other tag.
Job* job_of(tag_t job_or_task) {
    if (Job* job = find_job(job_or_task)) return job;
    Task* task = find_task(job_or_task);
    return task ? find_job(task->job) : nullptr;
}
}  // namespace
}  // namespace wkf
}  // namespace vstub

using namespace vstub;

extern "C" {

int WKF_ask_root_task(tag_t job_or_task, tag_t* root_task) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!root_task) return fail(wkf::kArgumentCode);
    wkf::Job* job = wkf::job_of(job_or_task);
    if (!job) return fail(wkf::kTagInvalidCode);
    *root_task = job->root_task;
    return 0;
} VL_CALL_STATUS

int WKF_ask_job(tag_t task, tag_t* job) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!job) return fail(wkf::kArgumentCode);
    wkf::Task* t = wkf::find_task(task);
    if (!t) return fail(wkf::kTagInvalidCode);
    *job = t->job;
    return 0;
} VL_CALL_STATUS

int WKF_setup_parser(tag_t task) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    wkf::Task* t = wkf::find_task(task);
    if (!t) return fail(wkf::kTagInvalidCode);
    wkf::set_parser_job(t->job);
    return 0;
} VL_CALL_STATUS

}  // extern "C"
