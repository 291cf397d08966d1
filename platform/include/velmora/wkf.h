/* WKF: workflow. */
#ifndef VELMORA_WKF_H
#define VELMORA_WKF_H
#include <velmora/base.h>
#include <velmora/vl.h>

/* ---- Handler registration -------------------------------------------------
 * The handler messages, the rule decisions and the registration calls. */

/* Handed by value to every action handler. */
typedef struct WKF_action_message_s {
    tag_t task;
    int action;                            /* the task action that runs the handler */
    VL_argument_list_s* arguments;  /* the handler's arguments */
} WKF_action_message_t;

/* Handed by value to every rule handler. */
typedef struct WKF_rule_message_s {
    tag_t task;
    VL_argument_list_s* arguments;
} WKF_rule_message_t;

typedef enum WKF_decision_e { WKF_nogo = 0, WKF_undecided = 1, WKF_go = 2 } WKF_decision_t;

typedef int (*WKF_action_handler_t)(WKF_action_message_t message);
typedef WKF_decision_t (*WKF_rule_handler_t)(WKF_rule_message_t message);

/* A handler of that name is registered already. */
#define WKF_ERR_HANDLER_EXISTS 515150
/* The handler name is empty or the function is missing. */
#define WKF_ERR_BAD_HANDLER 515151

VL_EXTERN_C_BEGIN
/* Name and description are copied; a name is registered once per kind. */
VL_API int WKF_register_action_handler(const char* name, const char* description, WKF_action_handler_t function);
VL_API int WKF_register_rule_handler(const char* name, const char* description, WKF_rule_handler_t function);
VL_EXTERN_C_END
/* ---- End of handler registration ----------------------------------------- */

/* ---- Jobs, tasks and attachments -------------------------------------------
 * A job keeps its attachments on its root task; each task lists its
 * attachments per type in attach order. */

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
/* ---- End of jobs, tasks and attachments ----------------------------------- */

/* ---- Root task, job, keyword parser ---------------------------------------- */
VL_EXTERN_C_BEGIN
/* The root task of a job, or of the job of a task. */
VL_API int WKF_ask_root_task(tag_t job_or_task, tag_t* root_task);
/* The job a task belongs to. */
VL_API int WKF_ask_job(tag_t task, tag_t* job);
/* Sets up the keyword parser for the task, on which keyword substitution relies. */
VL_API int WKF_setup_parser(tag_t task);
VL_EXTERN_C_END
/* ---- End of root task, job, keyword parser --------------------------------- */

#endif
