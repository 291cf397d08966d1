// WKF: every attachment of a task with its type, in attach order.
#include "object_model.hpp"
#include "wkf_jobs.hpp"

#include <velmora/hpa.h>
#include <velmora/wkf.h>

using namespace vstub;

namespace {
// Returns a task's attachments as two parallel HPA arrays, objects and types, where equal
// positions belong together. The pairs are first collected in vectors, and the count is set last,
// so a failure leaves count 0 and null arrays.
constexpr int kTagInvalidCode = 515146;
}

extern "C" {

int WKF_ask_all_attachments(tag_t task, int* count, tag_t** objects, int** types) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !objects || !types) return fail(objects::kInvalidArgument);
    *count = 0;
    *objects = nullptr;
    *types = nullptr;
    wkf::Task* t = wkf::find_task(task);
    if (!t) return fail(kTagInvalidCode);
    std::vector<tag_t> found;
    std::vector<int> found_types;
    for (const wkf::Attachment& a : wkf::all_attachments_of(*t)) {
        found.push_back(a.object);
        found_types.push_back(a.type);
    }
    // A task without attachments succeeds with null arrays, so callers must go by the count.
    if (found.empty()) return 0;
    *objects = hpa_array(found);
    *types = hpa_array(found_types);
    // One array may exist without the other; neither is handed out alone.
    if (!*objects || !*types) {
        HPA_free(*objects);
        HPA_free(*types);
        *objects = nullptr;
        *types = nullptr;
        return fail(objects::kNoMemory);
    }
    *count = static_cast<int>(found.size());
    return 0;
} VL_CALL_STATUS

}  // extern "C"
