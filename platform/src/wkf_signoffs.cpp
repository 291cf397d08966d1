// WKF and STU: the signoffs of tasks, their members and decisions, resource pools.
#include "object_model.hpp"
#include "wkf_jobs.hpp"

#include <velmora/stu.h>
#include <velmora/wkf.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

// Reads signoffs and resource pools out of the job model without changing them. The signoff calls
// share one lookup that returns null and writes the error code on failure but leaves the code
// alone on success, so callers test the pointer. The two typed member calls differ just in the
// member type they pass on.
wkf::Signoff* signoff_or_fail(tag_t tag, int* rc) {
    wkf::Signoff* s = wkf::find_signoff(tag);
    if (!s) *rc = fail(WKF_ERR_NOT_WORKFLOW_OBJECT);
    return s;
}

// The signoff's member when it is of that member type, else 0.
int ask_member_of_type(tag_t signoff, int member_type, tag_t* member) {
    if (!member) return fail(kInvalidArgument);
    *member = NULLTAG;
    int rc = 0;
    wkf::Signoff* s = signoff_or_fail(signoff, &rc);
    if (!s) return rc;
    // A member of the other type is no error: the answer stays the null tag, the same as for a
    // signoff with nobody assigned.
    if (s->member_type == member_type) *member = s->member;
    return 0;
}

}  // namespace

extern "C" {

int WKF_ask_signoff_member(tag_t signoff, tag_t* member, int* member_type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!member || !member_type) return fail(kInvalidArgument);
    int rc = 0;
    wkf::Signoff* s = signoff_or_fail(signoff, &rc);
    // An unknown signoff returns before the outputs are written, so the caller's variables keep
    // their old values; ask_member_of_type clears its output first.
    if (!s) return rc;
    *member = s->member;
    *member_type = s->member_type;
    return 0;
} VL_CALL_STATUS

int WKF_ask_resource_pool_group_role(tag_t pool, tag_t* group, tag_t* role, bool* allow_subgroups) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!group || !role || !allow_subgroups) return fail(kInvalidArgument);
    wkf::ResourcePool* p = wkf::find_pool(pool);
    if (!p) return fail(WKF_ERR_NOT_WORKFLOW_OBJECT);
    *group = p->group;
    *role = p->role;
    *allow_subgroups = p->allow_subgroups;
    return 0;
} VL_CALL_STATUS

int STU_ask_signoff_decision(tag_t signoff, int* decision, char comments[STU_comment_size + 1], date_s* when) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!decision || !comments || !when) return fail(kInvalidArgument);
    int rc = 0;
    wkf::Signoff* s = signoff_or_fail(signoff, &rc);
    if (!s) return rc;
    *decision = s->decision;
    // The size passed leaves out the buffer's last character, which is kept for the terminating
    // null.
    copy_bounded(comments, s->comments, STU_comment_size);
    *when = s->decided;
    return 0;
} VL_CALL_STATUS

int STU_ask_signoff_groupmember(tag_t signoff, tag_t* groupmember) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // The null check of the output is left to the helper, which runs after enter has let the call
    // through.
    return ask_member_of_type(signoff, SIGNOFF_GROUPMEMBER, groupmember);
} VL_CALL_STATUS

int STU_ask_signoff_resource_pool(tag_t signoff, tag_t* pool) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return ask_member_of_type(signoff, SIGNOFF_RESOURCEPOOL, pool);
} VL_CALL_STATUS

}  // extern "C"
