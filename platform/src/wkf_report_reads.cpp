// WKF: what a mail report reads of a job and its reviewers: the job's release statuses and the
// name of a resource pool.
#include "object_model.hpp"
#include "wkf_jobs.hpp"

#include <velmora/hpa.h>
#include <velmora/wkf.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

std::string name_or_any(const std::string* name) { return name && !name->empty() ? *name : std::string("*"); }

}  // namespace

extern "C" {

int WKF_ask_release_statuses(tag_t job, int* count, tag_t** statuses) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !statuses) return fail(kInvalidArgument);
    *count = 0;
    *statuses = nullptr;
    if (!wkf::find_job(job)) return fail(WKF_ERR_NOT_WORKFLOW_OBJECT);
    return hand_out_tags(tag_list(*find_object(job), "release_status_list"), count, statuses) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int WKF_get_resource_pool_name(tag_t pool, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(kInvalidArgument);
    *name = nullptr;
    const wkf::ResourcePool* p = wkf::find_pool(pool);
    if (!p) return fail(WKF_ERR_NOT_WORKFLOW_OBJECT);
    const GroupDef* group = find_group(p->group);
    const RoleDef* role = find_role(p->role);
    *name = hpa_strdup(name_or_any(group ? &group->name : nullptr) + "::" + name_or_any(role ? &role->name : nullptr));
    return *name ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

}  // extern "C"
