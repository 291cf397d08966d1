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

/* ==== Task types and states, signoffs, resource pools, templates ==== */
/* A new task has type eWKFTask and state WKF_unassigned. */
VL_API void VT_set_task_type(tag_t task, int task_type);
VL_API void VT_set_task_state(tag_t task, int state);
/* A signoff attached to the task (type 4) that names the member (0: nobody). */
VL_API tag_t VT_add_signoff(tag_t task, tag_t member, int member_type);
/* The decision is also the signoff's properties "decision", "decision_date" and "comments". */
VL_API void VT_set_signoff_decision(tag_t signoff, int decision, const char* comments, date_s when);
/* The pool's group and role are also its properties "group" and "role". */
VL_API tag_t VT_create_resource_pool(tag_t group, tag_t role, bool allow_subgroups);
/* A process template; a non-empty release status is added to the targets of every process it starts. */
VL_API tag_t VT_define_process_template(const char* name, const char* release_status);
/* The saved result of a condition task; false when none was saved. */
VL_API bool VT_condition_result(tag_t task, int* result);
/* ==== End of task types and states, signoffs, resource pools, templates ==== */

/* ==== Keywords and all attachments ==== */
/* A keyword of the job and the value WKF_substitute_keyword puts in its place (a null value removes it). */
VL_API void VT_set_keyword(tag_t job, const char* keyword, const char* value);
/* Every attachment of the task in attach order, with its type at the same index; both arrays stay
 * valid until the next call. */
VL_API int VT_all_attachments(tag_t task, const tag_t** objects, const int** types);
/* ==== End of keywords and all attachments ==== */

VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* Deactivates (or activates again) a group member. */
VL_API void VT_set_groupmember_inactive(tag_t groupmember, bool inactive);
/* The saved result text of a condition task (WKF_set_task_result); null when none was saved. */
VL_API const char* VT_task_result(tag_t task);
/* The job was started from the process template (WKF_ask_procedure_name2 names it). */
VL_API void VT_set_job_template(tag_t job, tag_t process_template);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The task's responsible party (a user or a resource pool; 0 for none). */
VL_API void VT_set_responsible_party(tag_t task, tag_t party);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The sub-processes WKF_attach_sub_processes tied to the job, in order (the stand-in's array until the next call). */
VL_API int VT_sub_processes(tag_t job, const tag_t** sub_jobs);
/* What WKF_set_decision on the signoff task answers once it has recorded the decision (0 or 2) and the
 * state the task is in afterwards (0: unchanged). */
VL_API void VT_set_decision_outcome(tag_t signoff_task, int answer, int state_after);
/* The task actions and hold removals in call order: task, action (-1 for a hold removal) and comment (the
 * text belongs to the stand-in until the next reset); false for an index out of range. */
VL_API int VT_task_action_count(void);
VL_API bool VT_task_action(int index, tag_t* task, int* action, const char** comment);
/* The decision, its comment and its user recorded on a signoff (0, "" and 0 before any). */
VL_API int VT_signoff_decision(tag_t signoff, const char** comment, tag_t* user);
VL_EXTERN_C_END

#endif

