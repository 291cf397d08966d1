// WKF and STU: the review task (release level) a task belongs to and the reviewers of a
// release level.
#include "object_model.hpp"
#include "wkf_jobs.hpp"

#include <velmora/stu.h>
#include <velmora/wkf.h>

#include <string>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

constexpr const char* kSignoffTeamTask = "select-signoff-team";

std::string object_name(tag_t tag) {
    const Object* o = find_object(tag);
    return o ? first_string(*o, "object_name") : std::string();
}

// The task itself when it is a review task, else the nearest review task above it; null when none.
const wkf::Task* review_task_of(const wkf::Task* t) {
    for (; t; t = t->parent ? wkf::find_task(t->parent) : nullptr)
        if (t->task_type == eWKFReviewTask) return t;
    return nullptr;
}

// The job's first review task of that name, null when the job has none.
const wkf::Task* review_task_named(tag_t job, const std::string& name) {
    for (const wkf::Task* t : wkf::tasks_of_job(job))
        if (t->task_type == eWKFReviewTask && object_name(t->tag) == name) return t;
    return nullptr;
}

// The group members of the signoffs of the level's signoff-team subtask, in attach order.
std::vector<tag_t> group_member_reviewers(const wkf::Task& level) {
    std::vector<tag_t> members;
    for (tag_t sub : level.sub_tasks) {
        const wkf::Task* team = wkf::find_task(sub);
        if (!team || object_name(sub) != kSignoffTeamTask) continue;
        for (tag_t signoff : wkf::attachments_of(*team, WKF_signoff_attachment)) {
            const wkf::Signoff* s = wkf::find_signoff(signoff);
            if (s && s->member_type == SIGNOFF_GROUPMEMBER && s->member) members.push_back(s->member);
        }
        break;
    }
    return members;
}

}  // namespace

extern "C" {

int WKF_ask_review_task_name(tag_t task, char name[WKF_name_size + 1]) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(kInvalidArgument);
    name[0] = '\0';
    int rc = 0;
    const wkf::Task* t = wkf::task_or_fail(task, &rc);
    if (!t) return rc;
    if (const wkf::Task* level = review_task_of(t)) copy_bounded(name, object_name(level->tag), WKF_name_size);
    return 0;
} VL_CALL_STATUS

int STU_ask_reviewers(tag_t job, const char* level_name, int* count, tag_t** reviewers) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!level_name || !count || !reviewers) return fail(kInvalidArgument);
    *count = 0;
    *reviewers = nullptr;
    if (!wkf::find_job(job)) return fail(WKF_ERR_NOT_WORKFLOW_OBJECT);
    const wkf::Task* level = review_task_named(job, level_name);
    if (!level) return 0;
    return hand_out_tags(group_member_reviewers(*level), count, reviewers) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

}  // extern "C"
