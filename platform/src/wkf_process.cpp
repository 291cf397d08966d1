// WKF: process templates and the creation of processes from them.
#include "object_model.hpp"
#include "wkf_jobs.hpp"

#include <velmora/dgn.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <algorithm>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {
// Looks templates up by name and turns one into a running job. Creation checks the template and
// the objects before it builds anything, then makes the job, attaches the objects to its root task
// and marks that task as started. The stage lists and the template's release status come last,
// because both read the targets back from the root task's attachments. The started state of the
// root task is also what a later creation tests to refuse a target that is still in process.
// Dropping a deleted job takes its entries out of the stage lists again and marks its tasks as
// deleted.
constexpr int kTagInvalidCode = 515146;

bool all_valid(int count, const tag_t* objects) {
    for (int i = 0; i < count; ++i)
        if (!find_object(objects[i])) return false;
    return true;
}

// What the template itself does when a process starts: its release status on every target.
void run_template_action(const wkf::ProcessTemplate& tmpl, const wkf::Task& root) {
    if (tmpl.release_status.empty()) return;
    for (tag_t target : wkf::attachments_of(root, WKF_target_attachment))
        VT_add_release_status(target, tmpl.release_status.c_str(), now_date());
}

// The platform lists the new job's root task among the stages of each of its targets.
void add_to_stage_lists(const wkf::Task& root, tag_t /*job*/) {
    for (tag_t target : wkf::attachments_of(root, WKF_target_attachment)) {
        Object* o = find_object(target);
        if (!o) continue;
        std::vector<tag_t> stages = tag_list(*o, "process_stage_list");
        stages.push_back(root.tag);
        // The current and the saved value change together, so the new stage does not stand as an
        // unsaved edit of the target.
        o->props["process_stage_list"] = o->saved_props["process_stage_list"] = Value::of_tags(stages);
    }
}

// Whether a target of the new process is already a target of a job whose root task is started.
bool in_running_process(int count, const tag_t* objects, const int* attachment_types) {
    for (const auto& entry : wkf::model().jobs) {
        const wkf::Task* root = wkf::find_task(entry.second.root_task);
        // The root task alone decides: a job whose root task is missing or in another state blocks
        // nothing.
        if (!root || root->state != WKF_started) continue;
        std::vector<tag_t> running = wkf::attachments_of(*root, WKF_target_attachment);
        // Just the objects to be attached as targets are compared. An object that is a running
        // target elsewhere may still be attached under another type.
        for (int i = 0; i < count; ++i)
            if (attachment_types[i] == WKF_target_attachment &&
                std::find(running.begin(), running.end(), objects[i]) != running.end())
                return true;
    }
    return false;
}

}  // namespace

namespace vstub {
namespace wkf {

void drop_deleted_job(tag_t job) {
    auto it = model().jobs.find(job);
    if (it == model().jobs.end()) return;
    auto root = model().tasks.find(it->second.root_task);
    if (root != model().tasks.end()) {
        for (tag_t target : attachments_of(root->second, WKF_target_attachment)) {
            Object* o = find_object(target);
            if (!o) continue;
            std::vector<tag_t> stages = tag_list(*o, "process_stage_list");
            std::vector<tag_t> kept;
            for (tag_t s : stages) {
                const Task* stage = find_task(s);
                // An entry goes when it is the job itself or one of its tasks; a tag that is no
                // known task stays. With job 5, its tasks 6 and 7 and the list 6, 9, 7, where 9 is
                // a task of another job, the list becomes 9.
                if (s != job && (!stage || stage->job != job)) kept.push_back(s);
            }
            o->props["process_stage_list"] = o->saved_props["process_stage_list"] = Value::of_tags(kept);
        }
    }
    // The task objects are marked deleted, while their records stay in the model.
    for (auto& [tag, task] : model().tasks)
        if (task.job == job)
            if (Object* t = find_object(tag)) t->deleted = true;
}

}  // namespace wkf
}  // namespace vstub

extern "C" {

int WKF_find_process_template(const char* name, tag_t* process_template) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !process_template) return fail(kInvalidArgument);
    *process_template = NULLTAG;
    // The map runs in tag order, so of several templates with the same name the lowest tag wins. A
    // record whose object is not found is passed over.
    for (const auto& entry : wkf::model().templates)
        if (entry.second.name == name && find_object(entry.first)) {
            *process_template = entry.first;
            break;
        }
    // A name without a template is no failure: the call succeeds and leaves the null tag.
    return 0;
} VL_CALL_STATUS

int WKF_create_process(const char* name, const char* description, tag_t process_template, int count,
                       const tag_t* objects, const int* attachment_types, tag_t* job) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // With a count of 0 both arrays may be null, since the loops over them then do not run.
    if (!name || !job || count < 0 || (count > 0 && (!objects || !attachment_types))) return fail(kInvalidArgument);
    *job = NULLTAG;
    auto tmpl = wkf::model().templates.find(process_template);
    if (tmpl == wkf::model().templates.end() || !find_object(process_template)) return fail(WKF_ERR_NO_TEMPLATE);
    // The objects are checked before the job is created, so a bad tag leaves no half-built process
    // behind.
    if (!all_valid(count, objects)) return fail(kTagInvalidCode);
    if (in_running_process(count, objects, attachment_types)) {
        push_error(DGN_severity_error, WKF_ERR_ALREADY_IN_PROCESS,
                   "The object is already a target of a running process.");
        return WKF_ERR_ALREADY_IN_PROCESS;
    }
    wkf::ProcessTemplate used = tmpl->second;
    wkf::Job& created = wkf::create_job(name);
    tag_t job_tag = created.tag;
    Object& o = *find_object(job_tag);
    o.props["object_desc"] = Value::of_string(description ? description : "");
    o.props["process_template"] = Value::of_tag(process_template);
    // Copied after both properties are set, so the description and the template are part of the
    // saved state.
    o.saved_props = o.props;
    wkf::Task& root = wkf::model().tasks[created.root_task];
    for (int i = 0; i < count; ++i) wkf::attach(root, objects[i], attachment_types[i]);
    // From this point the targets count as being in a running process for in_running_process.
    root.state = WKF_started;
    add_to_stage_lists(root, job_tag);
    lock_for_this_session(o);  // as a new object after its first save: this session may delete it
    run_template_action(used, root);
    *job = job_tag;
    return 0;
} VL_CALL_STATUS

}  // extern "C"
