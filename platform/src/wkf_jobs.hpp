// The workflow job model shared by the WKF calls and their test control: jobs,
// their tasks (the root task first) and each task's attachments in attach order.
#pragma once
#include "store.hpp"

#include <map>
#include <string>
#include <vector>

namespace vstub {
namespace wkf {

constexpr const char* kJobClass = "Job";
constexpr const char* kTaskClass = "Task";

struct Attachment {
    tag_t object = 0;
    int type = 0;
};

struct Task {
    tag_t tag = 0;
    tag_t job = 0;
    tag_t parent = 0;                 // 0 for the root task
    std::vector<tag_t> sub_tasks;     // in creation order
    std::vector<Attachment> attachments;
};

struct Job {
    tag_t tag = 0;
    tag_t root_task = 0;
};

struct Model {
    std::map<tag_t, Job> jobs;
    std::map<tag_t, Task> tasks;
};

Model& model();
Job* find_job(tag_t tag);
Task* find_task(tag_t tag);
// A saved job of that name with its root task.
Job& create_job(const std::string& name);
// A saved task under the parent, in the parent's job.
Task& create_task(Task& parent, const std::string& name);
// The objects attached under the type, in attach order, leaving out deleted ones.
std::vector<tag_t> attachments_of(const Task& task, int type);

}  // namespace wkf
}  // namespace vstub
