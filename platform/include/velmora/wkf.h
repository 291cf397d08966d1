/* WKF: workflow. */
#ifndef VELMORA_WKF_H
#define VELMORA_WKF_H
#include <velmora/base.h>
#include <velmora/vl.h>

/* ---- Handler registration -------------------------------------------------
 * The handler messages, the rule decisions and the registration calls. */

/* Handed by value to every action handler. C++ callers may also give the first three fields alone
 * (task, action, arguments: proposed state 1, no object). */
typedef struct WKF_action_message_s {
    tag_t task;
    int action;                     /* the task action that runs the handler */
    int proposed_state;             /* the state the task is to reach */
    VL_argument_list_s* arguments;  /* the handler's arguments */
    tag_t object;                   /* the object the action concerns (0 for none) */
#ifdef __cplusplus
    WKF_action_message_s() : task(0), action(0), proposed_state(1), arguments(0), object(0) {}
    WKF_action_message_s(tag_t t, int a, VL_argument_list_s* args)
        : task(t), action(a), proposed_state(1), arguments(args), object(0) {}
    WKF_action_message_s(tag_t t, int a, int state, VL_argument_list_s* args, tag_t o)
        : task(t), action(a), proposed_state(state), arguments(args), object(o) {}
#endif
} WKF_action_message_t;

/* Handed by value to every rule handler. C++ callers may also give task and arguments alone (proposed
 * action 0, no object). */
typedef struct WKF_rule_message_s {
    tag_t task;
    int proposed_action;            /* the action the task is about to take */
    VL_argument_list_s* arguments;  /* the handler's arguments */
    tag_t object;                   /* the object the decision concerns (0 for none) */
#ifdef __cplusplus
    WKF_rule_message_s() : task(0), proposed_action(0), arguments(0), object(0) {}
    WKF_rule_message_s(tag_t t, VL_argument_list_s* args) : task(t), proposed_action(0), arguments(args), object(0) {}
    WKF_rule_message_s(tag_t t, int action, VL_argument_list_s* args, tag_t o)
        : task(t), proposed_action(action), arguments(args), object(o) {}
#endif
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

/* ---- Processes, tasks, signoffs, conditions --------------------------------
 * A process (job) is created from a process template; its tasks form a tree
 * under the root task. Each task has a task type and a state; signoffs are the
 * task's attachments of type 4, each naming a group member or a resource pool. */

/* Task types. */
#define eWKFTask 0
#define eWKFReviewTask 1
#define eWKFConditionTask 5

/* Task states. */
#define WKF_unassigned 1
#define WKF_pending 2
#define WKF_started 4
#define WKF_completed 8
#define WKF_skipped 16
#define WKF_suspended 32
#define WKF_aborted 64

/* Member types of a signoff. */
#define SIGNOFF_GROUPMEMBER 0
#define SIGNOFF_RESOURCEPOOL 1
#define SIGNOFF_UNDEFINED 9999

#define WKF_name_size 128
#define WKF_state_name_size 128

/* The object is no job, task, signoff or resource pool of the workflow. */
#define WKF_ERR_NOT_WORKFLOW_OBJECT 515190
/* A condition result needs a condition task that this session holds locked. */
#define WKF_ERR_NOT_CONDITION_TASK 515191
#define WKF_ERR_TASK_NOT_LOCKED 515192
/* The state value is none of the task states. */
#define WKF_ERR_UNKNOWN_STATE 515193
/* Starting a process needs a process template. */
#define WKF_ERR_NO_TEMPLATE 515194

VL_EXTERN_C_BEGIN
/* The direct subtask of that name, 0 when there is none. */
VL_API int WKF_ask_sub_task(tag_t task, const char* name, tag_t* sub_task);
/* The direct subtasks in creation order (HPA array; null with count 0). */
VL_API int WKF_ask_sub_tasks(tag_t task, int* count, tag_t** sub_tasks);
/* Every task of the job below its root task of that task type, in creation order (HPA array; null with
 * count 0); the root task is the process itself, of no task type. */
VL_API int WKF_get_type_tasks(tag_t job, int task_type, int* count, tag_t** tasks);
VL_API int WKF_ask_name(tag_t task, char name[WKF_name_size + 1]);
VL_API int WKF_ask_state(tag_t task, int* state);
/* The name of a task state ("pending", "started", ...). */
VL_API int WKF_ask_state_string(int state, char text[WKF_state_name_size + 1]);
/* Takes the objects off the task's attachments, whatever their type. */
VL_API int WKF_remove_attachments(tag_t task, int count, const tag_t* objects);

/* The member a signoff names (0 when nobody) and its member type. */
VL_API int WKF_ask_signoff_member(tag_t signoff, tag_t* member, int* member_type);
/* The group and role of a resource pool (0 for none) and whether subgroups may sign. */
VL_API int WKF_ask_resource_pool_group_role(tag_t pool, tag_t* group, tag_t* role, bool* allow_subgroups);

/* Sets the result of a condition task that this session holds locked; PRV_save keeps it. */
VL_API int WKF_set_condition_task_result(tag_t task, int result);
/* Re-reads the job and its tasks from the database. */
VL_API int WKF_refresh_entire_job(tag_t job);

/* 0 and template 0 when no process template has that name. */
VL_API int WKF_find_process_template(const char* name, tag_t* process_template);
/* A saved job of that name and description whose root task carries the objects
 * with the attachment type at the same index; the template's release status
 * (when it has one) is added to every target. */
VL_API int WKF_create_process(const char* name, const char* description, tag_t process_template, int count,
                              const tag_t* objects, const int* attachment_types, tag_t* job);
VL_EXTERN_C_END
/* ---- End of processes, tasks, signoffs, conditions ------------------------ */

/* ---- Signoff resource pool --------------------------------------------------
 * A signoff's "decision", "decision_date" and "comments" and a pool's "group" and
 * "role" are also properties (PRV). */
VL_EXTERN_C_BEGIN
/* The signoff's resource pool; 0 when it names none. */
VL_API int WKF_ask_signoff_resource_pool(tag_t signoff, tag_t* pool);
VL_EXTERN_C_END
/* ---- End of signoff resource pool ----------------------------------------- */

/* ---- Keyword substitution ---------------------------------------------------- */
VL_EXTERN_C_BEGIN
/* The text with the keywords of the job that WKF_setup_parser was last set up for replaced by their
 * values (HPA text); a text without keywords, or before any set-up, comes back as a copy. */
VL_API int WKF_substitute_keyword(const char* text, char** substituted_text);
VL_EXTERN_C_END
/* ---- End of keyword substitution --------------------------------------------- */

/* ---- Task search, task actions ----------------------------------------------- */
/* The action of a task at which its handlers run on completion. */
#define WKF_complete_action 4
VL_EXTERN_C_BEGIN
/* The first task of the task's job (creation order, the root task first) with that name; 0 when none. */
VL_API int WKF_search_task_in_job(tag_t task, const char* name, tag_t* found);
VL_EXTERN_C_END
/* ---- End of task search, task actions ---------------------------------------- */

VL_EXTERN_C_BEGIN
/* The name of the review task (release level) the task is or lies under (HPA); null when none. */
VL_API int WKF_ask_review_task_name2(tag_t task, char** name);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The name of the review task (release level) the task is or lies under; empty when none. */
VL_API int WKF_ask_review_task_name(tag_t task, char name[WKF_name_size + 1]);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* Sets the result text of a condition task that this session holds locked (any text; PRV_save keeps it). */
VL_API int WKF_set_task_result(tag_t task, const char* result);
/* The task's name (HPA). */
VL_API int WKF_ask_name2(tag_t task, char** name);
/* The name of the process template the job was started from (HPA; "" for none). */
VL_API int WKF_ask_procedure_name2(tag_t job, char** name);
VL_EXTERN_C_END

/* ---- Signoff decisions -------------------------------------------------------- */
VL_EXTERN_C_BEGIN
/* The decision of a signoff (0 while undecided), its comments (HPA text) and its date, as
 * STU_ask_signoff_decision answers them. */
VL_API int WKF_ask_signoff_decision(tag_t signoff, int* decision, char** comments, date_s* when);
/* ---- Recipient values, task keywords, responsible party ---- */
/* Splits a recipient value at its first ":" into the data type before it and the value after it (both
 * HPA texts); a text without ":" has an empty data type and is the value whole. This text form is the
 * stand-in's own. */
VL_API int WKF__ask_data_type_and_value(const char* text, char** data_type, char** value);
/* WKF_substitute_keyword with the keywords of the task's job (HPA text). */
VL_API int WKF_substitute_task_keyword(tag_t task, const char* text, char** substituted_text);
/* The task's responsible party: a user, a resource pool or 0 (VT_set_responsible_party). */
VL_API int WKF_ask_responsible_party(tag_t task, tag_t* party);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The release statuses the job gives (its "release_status_list", status objects with their "name",
 * in order; HPA, null when none). */
VL_API int WKF_ask_release_statuses(tag_t job, int* count, tag_t** statuses);
/* A resource pool's name "<group>::<role>", "*" for a part it does not name (HPA). */
VL_API int WKF_get_resource_pool_name(tag_t pool, char** name);
/* Every attachment of the task in attach order with its type at the same index (two HPA arrays; null
 * with count 0). */
VL_API int WKF_ask_all_attachments(tag_t task, int* count, tag_t** objects, int** types);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* Ties the jobs to the parent job as its sub-processes (jobs each, none the parent itself). */
VL_API int WKF_attach_sub_processes(tag_t parent_job, int count, const tag_t* sub_jobs);
VL_EXTERN_C_END

/* ---- Targets of running processes ---------------------------------------------
 * WKF_create_process refuses an object that is already a target of a job whose root task is
 * started, with this code on the error stack; nothing is created then. */
#define WKF_ERR_ALREADY_IN_PROCESS 22104
/* ---- End of targets of running processes --------------------------------------- */
/* ---- Task decisions: states as texts, parents, signoff decisions, task actions ---- */
/* A new task below the root task is a do task (object type "WKFDoTask"); a review task's object type is
 * "WKFReviewTask"; the root task's is "WKFTask". */
#define eWKFDoTask eWKFTask
/* The subtasks of a review level that choose its signoff team and take its decisions. */
#define eWKFSelectSignoffTask 2
#define eWKFPerformSignoffTask 3
/* Actions of WKF_trigger_action besides WKF_complete_action. */
#define WKF_approve_action 104
#define WKF_reject_action 105
/* The user is no member of a signoff of the review level. */
#define WKF_ERR_NOT_A_REVIEWER 515195
VL_EXTERN_C_BEGIN
/* The name of a task state (HPA). */
VL_API int WKF_ask_state_string2(int state, char** text);
/* The task's parent task; 0 for a root task. */
VL_API int WKF_ask_parent_task(tag_t task, tag_t* parent);
/* Records the user's decision and comment on each signoff of the review level that the signoff task
 * (a subtask of a review task) decides, the signoffs of the review task and of its subtasks whose member
 * is one of the user's group members; a user with no such signoff is refused (WKF_ERR_NOT_A_REVIEWER).
 * Answers 0, or what VT_set_decision_outcome set for the task (2: accepted with a warning), and leaves the
 * task's state as that set it (unchanged by default). */
VL_API int WKF_set_decision(tag_t signoff_task, tag_t user, int decision, const char* comment, logical flag);
/* Runs the action on the task: WKF_complete_action completes it, WKF_approve_action completes a review
 * task, WKF_reject_action leaves the state; every call is recorded (VT_task_action). */
VL_API int WKF_trigger_action(tag_t task, int action, const char* comment);
/* Removes the task's hold (recorded as the action -1). */
VL_API int WKF_remove_task_hold(tag_t task);
VL_EXTERN_C_END

#endif
