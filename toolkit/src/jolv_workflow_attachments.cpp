// Attachments of a task collected for a list of attachment types.
#include "unit_extra_utilities.hpp"
#include <jolv/jolv_attachments.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/wkf.h>

#include <cstring>

namespace {


// Appends the part's tags to the list, growing it to the new total.
int append_part(const tag_t* part, int part_count, int* count, tag_t** list) {
    // An empty part leaves the list as it is, so a null part pointer is harmless here.
    if (part_count <= 0) return 0;
    size_t size = sizeof(tag_t) * static_cast<size_t>(*count + part_count);
    // The first part finds a null list and allocates; later ones resize. With 2 tags held and 3
    // arriving, the block becomes 5 tags long and the copy starts at index 2.
    void* grown = *list ? HPA_realloc(*list, size) : HPA_alloc(size);
    if (!grown) return HPA_ERR_NO_MEMORY;
    *list = static_cast<tag_t*>(grown);
    std::memcpy(*list + *count, part, sizeof(tag_t) * static_cast<size_t>(part_count));
    *count += part_count;
    return 0;
}

}  // namespace

// Tags are appended in the order of the types, without removing duplicates. A nonzero status ends
// the loop, with the tags gathered before it still in the list.
JOLV_TOOLKIT_DOOR(int JOLV_GetWorkflowAttachments(tag_t tTask, int typeCount, int types[], int* count, tag_t** list)) {
    if (!count || !list) return 1;
    *count = 0;
    *list = nullptr;
    if (typeCount < 1 || !types) return 0;
    int status = 0;
    for (int i = 0; i < typeCount && status == 0; ++i) {
        // Types above this constant add the task's job itself instead of querying attachments; a
        // null job adds nothing.
        if (types[i] > JOLV_JOB_PSEUDO_ATTACHMENT) {
            tag_t job = NULLTAG;
            JOLV_TRACED_CALL(status, WKF_ask_job(tTask, &job));
            if (status == 0 && job != NULLTAG) status = append_part(&job, 1, count, list);
        } else {
            int part_count = 0;
            jolv::HpaBlock<tag_t> part;
            JOLV_TRACED_CALL(status, WKF_ask_attachments(tTask, types[i], &part_count, &part.slot()));
            if (status == 0) status = append_part(part.get(), part_count, count, list);
        }
    }
    return status;
} JOLV_TOOLKIT_END_STATUS
