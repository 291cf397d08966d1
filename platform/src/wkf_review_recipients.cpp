// WKF and URG calls behind the mail to reviewers: the review task a task belongs
// to, the group members of a group that hold a role, and deactivated members.
#include "object_model.hpp"
#include "store_inl.hpp"
#include "urg_members.hpp"
#include "wkf_jobs.hpp"

#include <velmora/testing_workflow.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <set>
#include <string>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

std::set<tag_t>& inactive_members() {
    static std::set<tag_t>* table = [] {
        auto* t = new std::set<tag_t>();
        on_reset([t] { t->clear(); });
        return t;
    }();
    return *table;
}

}  // namespace

extern "C" {

int WKF_ask_review_task_name2(tag_t task, char** name) {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(kInvalidArgument);
    *name = nullptr;
    wkf::Task* t = wkf::find_task(task);
    if (!t) return fail(WKF_ERR_NOT_WORKFLOW_OBJECT);
    for (; t; t = t->parent ? wkf::find_task(t->parent) : nullptr) {
        if (t->task_type != eWKFReviewTask) continue;
        const Object* o = find_object(t->tag);
        *name = hpa_strdup(o ? first_string(*o, "object_name") : std::string());
        return *name ? 0 : fail(kNoMemory);
    }
    return 0;
}

int URG_find_groupmember_by_role(tag_t group, tag_t role, int* count, tag_t** members) {
    if (int rc = enter(__func__)) return rc;
    if (!count || !members) return fail(kInvalidArgument);
    *count = 0;
    *members = nullptr;
    GroupDef* g = find_group(group);
    if (!g) return fail(URG_invalid_group);
    RoleDef* r = find_role(role);
    if (!r) return fail(URG_invalid_role);
    std::vector<tag_t> found;
    for (const UserDef& u : store().users)
        if (is_group_member(u, *g) && u.role == r->name) found.push_back(group_member_of(u.tag, g->tag));
    return hand_out_tags(found, count, members) ? 0 : fail(kNoMemory);
}

int URG_ask_groupmember_inactive(tag_t groupmember, logical* inactive) {
    if (int rc = enter(__func__)) return rc;
    if (!inactive) return fail(kInvalidArgument);
    *inactive = false;
    *inactive = inactive_members().count(groupmember) > 0;
    return 0;
}

void VT_set_groupmember_inactive(tag_t groupmember, bool inactive) {
    if (inactive)
        inactive_members().insert(groupmember);
    else
        inactive_members().erase(groupmember);
}

}  // extern "C"
