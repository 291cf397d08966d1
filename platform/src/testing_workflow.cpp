// Test control of the workflow area (velmora/testing_workflow.h).
#include "wkf_jobs.hpp"

#include <velmora/stu.h>
#include <velmora/testing.h>

using namespace vstub;

extern "C" {

// Sets up jobs, tasks, signoffs, resource pools and process templates for workflow tests and reads
// back attachments and condition results. Signoffs, pools and templates live in wkf::model() under
// the tag of a workflow object, and some of their values are repeated as saved properties of that
// object. A call for a task or signoff that is not found leaves the model as it is.
tag_t VT_create_job(const char* name, tag_t* root_task) {
    wkf::Job& job = wkf::create_job(name ? name : "");
    if (root_task) *root_task = job.root_task;
    return job.tag;
}

tag_t VT_create_sub_task(tag_t parent_task, const char* name) {
    wkf::Task* parent = wkf::find_task(parent_task);
    return parent ? wkf::create_task(*parent, name ? name : "").tag : 0;
}

void VT_attach(tag_t task, tag_t object, int type) {
    if (wkf::Task* t = wkf::find_task(task)) wkf::attach(*t, object, type);
}

int VT_attachments(tag_t task, int type, const tag_t** objects) {
    // Kept between calls because *objects points into it; the next call replaces the list, so a
    // caller must copy what it wants to keep.
    static std::vector<tag_t> slot;
    wkf::Task* t = wkf::find_task(task);
    // An unknown task empties the list, so the caller gets a count of 0 and not the previous
    // result.
    slot = t ? wkf::attachments_of(*t, type) : std::vector<tag_t>();
    if (objects) *objects = slot.data();
    return static_cast<int>(slot.size());
}

}  // extern "C"

namespace {
// A value of a workflow object as saved in the database.
void set_saved(tag_t tag, const char* prop, const Value& v) {
    if (Object* o = find_object(tag)) {
        o->props[prop] = v;
        o->saved_props[prop] = v;
    }
}

// The signoff's decision also as its properties "decision", "decision_date" and "comments".
void set_decision(tag_t tag, wkf::Signoff& s, int decision, const std::string& comments, date_s when) {
    // The struct and the properties are written together, so that a reader of either sees the same
    // decision.
    s.decision = decision;
    s.comments = comments;
    s.decided = when;
    set_saved(tag, "decision", Value::of_int(decision));
    set_saved(tag, "decision_date", Value::of_date(when));
    set_saved(tag, "comments", Value::of_string(comments));
}

// The object is made even when the task does not exist, as VT_attach then does nothing; the caller
// has to check the task first.
tag_t attach_new(tag_t task, const char* class_name, int type) {
    tag_t tag = wkf::new_workflow_object(class_name, "");
    VT_attach(task, tag, type);
    return tag;
}
}  // namespace

extern "C" {

void VT_set_task_type(tag_t task, int task_type) {
    if (wkf::Task* t = wkf::find_task(task)) wkf::set_task_type(*t, task_type);
}

void VT_set_task_state(tag_t task, int state) {
    // A plain assignment: no other step of the workflow runs with it.
    if (wkf::Task* t = wkf::find_task(task)) t->state = state;
}

tag_t VT_add_signoff(tag_t task, tag_t member, int member_type) {
    // Checked before attach_new, which would otherwise leave a signoff object attached to nothing.
    if (!wkf::find_task(task)) return NULLTAG;
    tag_t tag = attach_new(task, wkf::kSignoffClass, 4);
    // The tag is new, so this adds the entry that wkf::find_signoff is later asked for.
    wkf::Signoff& s = wkf::model().signoffs[tag];
    s.member = member;
    s.member_type = member_type;
    // Writes the undecided state too, so that the three decision properties exist from the start.
    set_decision(tag, s, STU_no_decision, "", date_s{});
    return tag;
}

void VT_set_signoff_decision(tag_t signoff, int decision, const char* comments, date_s when) {
    // Null comments are stored as an empty text and so replace earlier ones.
    if (wkf::Signoff* s = wkf::find_signoff(signoff)) set_decision(signoff, *s, decision, comments ? comments : "", when);
}

tag_t VT_create_resource_pool(tag_t group, tag_t role, bool allow_subgroups) {
    tag_t tag = wkf::new_workflow_object(wkf::kResourcePoolClass, "");
    // allow_subgroups is kept only here; group and role are also written as properties below.
    wkf::model().pools[tag] = wkf::ResourcePool{group, role, allow_subgroups};
    set_saved(tag, "group", Value::of_tag(group));
    set_saved(tag, "role", Value::of_tag(role));
    return tag;
}

tag_t VT_define_process_template(const char* name, const char* release_status) {
    std::string n = name ? name : "";
    tag_t tag = wkf::new_workflow_object(wkf::kProcessTemplateClass, n);
    wkf::model().templates[tag] = wkf::ProcessTemplate{n, release_status ? release_status : ""};
    return tag;
}

bool VT_condition_result(tag_t task, int* result) {
    const Object* o = find_object(task);
    if (!o) return false;
    // Reads the saved state, so a result set but not yet saved does not count. *result is written
    // only when the function returns true.
    auto it = o->saved_props.find(wkf::kConditionResult);
    if (it == o->saved_props.end() || it->second.ints.empty()) return false;
    if (result) *result = it->second.ints[0];
    return true;
}

}  // extern "C"
