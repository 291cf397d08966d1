/* WKF: workflow jobs, their tasks and attachments. */
#ifndef VELMORA_WKF_H
#define VELMORA_WKF_H
#include <velmora/base.h>

/* ==== Jobs, tasks and attachments ==== */

/* Attachment types; every other value is kept as it is given. */
#define WKF_target_attachment 1
#define WKF_reference_attachment 3
#define WKF_signoff_attachment 4
#define WKF_release_status_attachment 5

VL_EXTERN_C_BEGIN
/* The task's attachments of one type in attach order (HPA array; null with count 0). */
VL_API int WKF_ask_attachments(tag_t task, int type, int* count, tag_t** objects);
/* Attaches each object with the type at the same index; nothing is attached when
 * one of them is not a valid object. */
VL_API int WKF_add_attachments(tag_t task, int count, const tag_t* objects, const int* types);
VL_EXTERN_C_END

/* ==== End of jobs, tasks and attachments ==== */

#endif
