// Attachments of workflow jobs: a job keeps them on its root task, so every
// operation asks for the root task first. Arrays handed out are HPA blocks of
// the caller; nothing the caller passes in is freed.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// Attaches every object with the attachment type to the job's root task.
// 2002 (stored on the error stack) when the type array cannot be had.
JOLV_C_API int JOLV_add_attachments(tag_t job, int attachmentType, int count, tag_t* objects);
JOLV_C_API int JOLV_add_target_objects(tag_t job, int count, tag_t* target_objects);
JOLV_C_API int JOLV_add_reference_objects(tag_t job, int count, tag_t* reference_objects);
// Takes the objects off the root task's attachments.
JOLV_C_API int JOLV_remove_attachments(tag_t job, int count, tag_t* objects);
// The root task's targets (references) in the platform's order; none: count 0.
JOLV_C_API int JOLV_ask_target_objects(tag_t job, int* count, tag_t** objects);
JOLV_C_API int JOLV_ask_reference_objects(tag_t job, int* count, tag_t** objects);
