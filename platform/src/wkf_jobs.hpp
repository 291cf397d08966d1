// The workflow job model shared by the WKF calls and their test control: jobs,
// their tasks (the root task first) and each task's attachments in attach order.
#pragma once
#include "store.hpp"

#include <map>
#include <string>
#include <vector>

namespace vstub {
namespace wkf {

// A workflow job is a "WKFJob", under the platform's "Job" class (both workspace object classes).
constexpr const char* kJobClass = "WKFJob";
constexpr const char* kJobBaseClass = "Job";
constexpr const char* kTaskClass = "WKFTask";
// The task's attributes that hold its attachments: the objects and, position by position, their types.
constexpr const char* kAttachmentsAttr = "attachments";
constexpr const char* kAttachmentTypesAttr = "attachment_types";

struct Attachment {
    tag_t object = 0;
    int type = 0;
};

struct Task {
    tag_t tag = 0;
    tag_t job = 0;
    tag_t parent = 0;                 // 0 for the root task
    std::vector<tag_t> sub_tasks;     // in creation order
    int task_type = 0;                // eWKFTask
    int state = 1;                    // WKF_unassigned
};

struct Job {
    tag_t tag = 0;
    tag_t root_task = 0;
};

constexpr const char* kSignoffClass = "Signoff";
constexpr const char* kResourcePoolClass = "ResourcePool";
constexpr const char* kProcessTemplateClass = "ProcessTemplate";
// The saved property of a condition task that holds its result.
constexpr const char* kConditionResult = "condition_result";

struct Signoff {
    tag_t member = 0;          // group member or resource pool, 0 for nobody
    int member_type = 0;       // SIGNOFF_GROUPMEMBER or SIGNOFF_RESOURCEPOOL
    int decision = 0;          // STU_no_decision
    std::string comments;
    date_s decided{};          // the null date until a decision
};

struct ResourcePool {
    tag_t group = 0;
    tag_t role = 0;
    bool allow_subgroups = false;
};

struct ProcessTemplate {
    std::string name;
    std::string release_status;  // added to the targets of a new process; empty for none
};

struct Model {
    std::map<tag_t, Job> jobs;
    std::map<tag_t, Task> tasks;
    std::map<tag_t, Signoff> signoffs;
    std::map<tag_t, ResourcePool> pools;
    std::map<tag_t, ProcessTemplate> templates;  // in creation order of their tags
};

Model& model();
Job* find_job(tag_t tag);
Task* find_task(tag_t tag);
// A saved job of that name with its root task.
Job& create_job(const std::string& name);
// A saved task under the parent, in the parent's job.
Task& create_task(Task& parent, const std::string& name);
// The signoff, resource pool or template behind a valid tag, else null.
Signoff* find_signoff(tag_t tag);
ResourcePool* find_pool(tag_t tag);
// A saved object of a workflow class with its "object_name".
tag_t new_workflow_object(const char* class_name, const std::string& name);
// The task behind the tag, else null with *rc set to the failure (pushed).
Task* task_or_fail(tag_t tag, int* rc);
// The object of a condition task that this session holds locked, where a condition result is written;
// else null with *rc set to the failure (pushed): an unknown task, another kind of task, a task not locked.
Object* locked_condition_task_or_fail(tag_t tag, int* rc);
// Every task of the job in creation order, the root task first.
std::vector<const Task*> tasks_of_job(tag_t job);
// The objects attached under the type, in attach order, leaving out deleted ones.
std::vector<tag_t> attachments_of(const Task& task, int type);
// Every attachment of the task in attach order, deleted objects left out. The attachments live in the
// task's attributes "attachments" and "attachment_types", so the persistent layer reads and edits them too.
std::vector<Attachment> all_attachments_of(const Task& task);
// Attaches and detaches at once: the task's current and its saved attributes change together, as the
// workflow calls store what they change.
void attach(const Task& task, tag_t object, int type);
// The objects with their types appended in one change of the task's attachments.
void attach_all(const Task& task, int count, const tag_t* objects, const int* types);
void detach(const Task& task, const std::vector<tag_t>& objects);

// The job whose keywords WKF_substitute_keyword replaces (set by WKF_setup_parser).
void set_parser_job(tag_t job);

// After PRV_delete of a job: its tasks go too, and its targets no longer list it among their stages.
void drop_deleted_job(tag_t job);

// The printable name of a task state; null for a value that is no task state.
const char* state_name(int state);
// The object type of a task of the task type: "WKFReviewTask", "WKFDoTask" or, for other kinds, "WKFTask".
const char* task_object_type(int task_type);
// Gives the task the task type and the object type that goes with it.
void set_task_type(Task& task, int task_type);

}  // namespace wkf
}  // namespace vstub
