// Reading, adding and removing the attachments of a job through its root task.
#include "unit_wkftool.hpp"

#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_job_attachments.h>
#include <jolv/jolv_log.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/wkf.h>

namespace {
// Adds, removes and lists the attachments of a job. The workflow calls used here take a task, not
// a job, so each operation first asks for the job's root task and then works on that. The target
// and reference variants differ only in the attachment type they pass on: the adding pair goes
// through JOLV_add_attachments, the asking pair through ask_attachments.
constexpr int kErrorSeverity = 3;

// The object array goes to the caller as the platform returned it, with no HpaBlock around it
// here, so releasing it is the caller's task.
int ask_attachments(tag_t job, int type, int* count, tag_t** objects) {
    int status = 0;
    tag_t tRootTask = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, WKF_ask_root_task(job, &tRootTask));
    JOLV_TRACED_CALL_SHORT(status, WKF_ask_attachments(tRootTask, type, count, objects));
    return status;
}
}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_add_attachments(tag_t job, int attachmentType, int count, tag_t* objects)) {
    int status = 0;
    tag_t tRootTask = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, WKF_ask_root_task(job, &tRootTask));
    // A negative count must not reach the size_t cast, where -1 would become a huge size; it gives
    // n = 0 instead. The platform call below still gets the count as passed.
    size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    jolv::HpaBlock<int> types(static_cast<int*>(HPA_alloc(sizeof(int) * n)));
    if (!types.get()) {
        JOLV_ERROR("ERROR: not enough memory available");
        DGN_store_error(kErrorSeverity, HPA_ERR_NO_MEMORY);
        return HPA_ERR_NO_MEMORY;
    }
    // The platform takes one type per object: three objects need three equal entries.
    for (size_t i = 0; i < n; ++i) types[i] = attachmentType;
    JOLV_TRACED_CALL(status, WKF_add_attachments(tRootTask, count, objects, types.get()));
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_add_target_objects(tag_t job, int count, tag_t* target_objects)) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, JOLV_add_attachments(job, WKF_target_attachment, count, target_objects));
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_add_reference_objects(tag_t job, int count, tag_t* reference_objects)) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, JOLV_add_attachments(job, WKF_reference_attachment, count, reference_objects));
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_remove_attachments(tag_t job, int count, tag_t* objects)) {
    int status = 0;
    tag_t tRootTask = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, WKF_ask_root_task(job, &tRootTask));
    JOLV_TRACED_CALL_SHORT(status, WKF_remove_attachments(tRootTask, count, objects));
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ask_target_objects(tag_t job, int* count, tag_t** objects)) {
    return ask_attachments(job, WKF_target_attachment, count, objects);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ask_reference_objects(tag_t job, int* count, tag_t** objects)) {
    return ask_attachments(job, WKF_reference_attachment, count, objects);
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
