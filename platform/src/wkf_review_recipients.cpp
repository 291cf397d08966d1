// WKF, URG and STU calls behind the mail recipients: the review task a task belongs
// to, group members by role, deactivated members, decisions by user, roles by name,
// recipient values split into data type and value, and the responsible party of tasks.
#include "object_model.hpp"
#include "store_inl.hpp"
#include "urg_members.hpp"
#include "wkf_jobs.hpp"

#include <velmora/stu.h>
#include <velmora/testing_workflow.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

// Answers who reviews, who decided what and who is responsible, partly from the job model and the
// user store and partly from two side tables that tests fill. Inactive members and responsible
// parties live in those tables, keyed by tag, and the VT_ setters write them without checking that
// the tag exists. The decision of a user is found by going from the job to its named review task,
// from there to the signoffs and then to the user behind a group member. Lookups that find nothing
// mostly succeed with a null or empty answer; an unknown job, task, group or role given by tag is
// an error.
struct InactiveMembers;
std::set<tag_t>& inactive_members() { return side_table<InactiveMembers, std::set<tag_t>>(); }

std::string task_name(tag_t task) {
    const Object* o = find_object(task);
    return o ? first_string(*o, "object_name") : std::string();
}

// The signoffs of a review task: those of its sub-task "select-signoff-team", else its own.
std::vector<tag_t> review_signoffs(const wkf::Task& review) {
    // The first sub-task of that name settles it, even when it has no signoffs; the review task's
    // own are used just when there is no such sub-task.
    for (tag_t sub : review.sub_tasks) {
        const wkf::Task* s = wkf::find_task(sub);
        if (s && task_name(sub) == "select-signoff-team") return wkf::attachments_of(*s, WKF_signoff_attachment);
    }
    return wkf::attachments_of(review, WKF_signoff_attachment);
}

// The user's signoff in the job's first review task of that name; null when there is none.
const wkf::Signoff* signoff_of_user(tag_t job, const std::string& review_name, tag_t user) {
    // Without this test a null user could match a signoff whose member leads to no user.
    if (!user) return nullptr;
    for (const wkf::Task* t : wkf::tasks_of_job(job)) {
        if (t->task_type != eWKFReviewTask || task_name(t->tag) != review_name) continue;
        for (tag_t tag : review_signoffs(*t)) {
            const wkf::Signoff* s = wkf::find_signoff(tag);
            // Resource pool signoffs are passed over, and of several signoffs of one user the
            // first in attach order counts.
            if (s && s->member_type == SIGNOFF_GROUPMEMBER && user_of_group_member(s->member) == user) return s;
        }
        // The search ends at the first review task of that name, even if a later one of the same
        // name has a signoff of the user.
        return nullptr;
    }
    return nullptr;
}

}  // namespace

extern "C" {

int WKF_ask_review_task_name2(tag_t task, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(kInvalidArgument);
    *name = nullptr;
    wkf::Task* t = wkf::find_task(task);
    if (!t) return fail(WKF_ERR_NOT_WORKFLOW_OBJECT);
    // The walk starts at the task itself and climbs until a review task is met; a parent of 0 ends
    // it.
    for (; t; t = t->parent ? wkf::find_task(t->parent) : nullptr) {
        if (t->task_type != eWKFReviewTask) continue;
        const Object* o = find_object(t->tag);
        *name = hpa_strdup(o ? first_string(*o, "object_name") : std::string());
        return *name ? 0 : fail(kNoMemory);
    }
    // With no review task on the way up the name stays null and the call succeeds, whereas a
    // review task without a name gives an empty string.
    return 0;
} VL_CALL_STATUS

int URG_find_groupmember_by_role(tag_t group, tag_t role, int* count, tag_t** members) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !members) return fail(kInvalidArgument);
    *count = 0;
    *members = nullptr;
    GroupDef* g = find_group(group);
    if (!g) return fail(URG_invalid_group);
    RoleDef* r = find_role(role);
    if (!r) return fail(URG_invalid_role);
    std::vector<tag_t> found;
    // A user record holds its role by name, so the role tag is first resolved and then compared by
    // that name. The members come in the order of the user store.
    for (const UserDef& u : store().users)
        if (is_group_member(u, *g) && u.role == r->name) found.push_back(group_member_of(u.tag, g->tag));
    return hand_out_tags(found, count, members) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int URG_ask_groupmember_inactive(tag_t groupmember, logical* inactive) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!inactive) return fail(kInvalidArgument);
    *inactive = false;
    *inactive = inactive_members().count(groupmember) > 0;
    // A tag that was never marked, even one that is no group member, reads as active and gives no
    // error.
    return 0;
} VL_CALL_STATUS

int STU_ask_decision(tag_t job, const char* review_task_name, tag_t user, int* decision,
                     char comments[STU_comment_size + 1], date_s* when) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!review_task_name || !decision || !comments || !when) return fail(kInvalidArgument);
    if (!wkf::find_job(job)) return fail(WKF_ERR_NOT_WORKFLOW_OBJECT);
    // A user without a signoff is answered like one who has not decided yet: no decision, empty
    // comments and the null date.
    const wkf::Signoff* s = signoff_of_user(job, review_task_name, user);
    *decision = s ? s->decision : STU_no_decision;
    // The bound is one less than the buffer's size, which leaves room for the terminating null.
    copy_bounded(comments, s ? s->comments : std::string(), STU_comment_size);
    *when = s ? s->decided : date_s{};
    return 0;
} VL_CALL_STATUS

int URG_find_role2(const char* name, tag_t* role) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !role) return fail(kInvalidArgument);
    RoleDef* r = find_role_by_name(name);
    *role = r ? r->tag : NULLTAG;
    // An unknown role name gives the null tag and no error.
    return 0;
} VL_CALL_STATUS

void VT_set_groupmember_inactive(tag_t groupmember, bool inactive) {
    if (inactive)
        inactive_members().insert(groupmember);
    else
        inactive_members().erase(groupmember);
}

}  // extern "C"

// ---- Recipient values and the responsible party of tasks ----

namespace {
// Serves just as the key that sets this side table apart from the one for inactive members.
struct ResponsibleParties;
std::map<tag_t, tag_t>& responsible_parties() { return side_table<ResponsibleParties, std::map<tag_t, tag_t>>(); }
}  // namespace

extern "C" {

int WKF__ask_data_type_and_value(const char* text, char** data_type, char** value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!text || !data_type || !value) return fail(kInvalidArgument);
    std::string all = text;
    // The first colon splits the text: "a:b:c" gives "a" and "b:c". Without a colon the type is
    // empty and the whole text is the value.
    size_t colon = all.find(':');
    *data_type = hpa_strdup(colon == std::string::npos ? std::string() : all.substr(0, colon));
    *value = hpa_strdup(colon == std::string::npos ? all : all.substr(colon + 1));
    if (*data_type && *value) return 0;
    // One of the two copies may have succeeded, so both are released and reset: the caller gets
    // both strings or neither.
    HPA_free(*data_type);
    HPA_free(*value);
    *data_type = *value = nullptr;
    return fail(kNoMemory);
} VL_CALL_STATUS

int WKF_ask_responsible_party(tag_t task, tag_t* party) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!party) return fail(kInvalidArgument);
    *party = NULLTAG;
    if (!wkf::find_task(task)) return fail(WKF_ERR_NOT_WORKFLOW_OBJECT);
    auto it = responsible_parties().find(task);
    // A task for which no party was set keeps the null tag, and the call still succeeds.
    if (it != responsible_parties().end()) *party = it->second;
    return 0;
} VL_CALL_STATUS

void VT_set_responsible_party(tag_t task, tag_t party) { responsible_parties()[task] = party; }

}  // extern "C"
