/* Test control of the stand-in: process templates, jobs, tasks, attachments, signoffs, resource pools. */
#ifndef VELMORA_TESTING_WORKFLOW_H
#define VELMORA_TESTING_WORKFLOW_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN

/* ==== Jobs, tasks and attachments ==== */
/* A job of that name with its root task (written to root_task when not null). */
VL_API tag_t VT_create_job(const char* name, tag_t* root_task);
/* A task under parent_task, in the same job. */
VL_API tag_t VT_create_sub_task(tag_t parent_task, const char* name);
VL_API void VT_attach(tag_t task, tag_t object, int type);
/* The task's attachments of a type in attach order; the array stays valid until
 * the next call. */
VL_API int VT_attachments(tag_t task, int type, const tag_t** objects);
/* ==== End of jobs, tasks and attachments ==== */

VL_EXTERN_C_END

#endif
