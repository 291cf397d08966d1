// WKF: the sub-processes of a job.
#include "object_model.hpp"
#include "wkf_jobs.hpp"

#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

#include <map>
#include <vector>

using namespace vstub;

namespace {

constexpr int kTagInvalidCode = 515146;

std::map<tag_t, std::vector<tag_t>>& sub_processes() {
    static auto* table = [] {
        auto* fresh = new std::map<tag_t, std::vector<tag_t>>();
        on_reset([] { sub_processes().clear(); });
        return fresh;
    }();
    return *table;
}

}  // namespace

extern "C" {

int WKF_attach_sub_processes(tag_t parent_job, int count, const tag_t* sub_jobs) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (count < 0 || (count > 0 && !sub_jobs)) return fail(objects::kInvalidArgument);
    if (!wkf::find_job(parent_job)) return fail(kTagInvalidCode);
    // The whole list is checked before the table is touched, so one unknown tag, or the parent
    // itself, attaches nothing: with {good, parent} the good job is not added either.
    for (int i = 0; i < count; ++i)
        if (!wkf::find_job(sub_jobs[i]) || sub_jobs[i] == parent_job) return fail(kTagInvalidCode);
    std::vector<tag_t>& subs = sub_processes()[parent_job];
    // New entries go behind the earlier ones and duplicates stay: attaching job 7 in two calls
    // lists it twice.
    subs.insert(subs.end(), sub_jobs, sub_jobs + count);
    return 0;
} VL_CALL_STATUS

int VT_sub_processes(tag_t job, const tag_t** sub_jobs) {
    // The list is copied into this static, so the pointer handed out holds until the next call of
    // this function; an unknown job gives 0 and an empty list.
    static std::vector<tag_t> slot;
    auto it = sub_processes().find(job);
    slot = it == sub_processes().end() ? std::vector<tag_t>() : it->second;
    if (sub_jobs) *sub_jobs = slot.data();
    return static_cast<int>(slot.size());
}

}  // extern "C"
