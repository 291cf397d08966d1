// WKF: jobs, tasks and the attachments of tasks.
#include "wkf_jobs.hpp"
#include "dsk_model.hpp"
#include "object_model.hpp"

#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <algorithm>

namespace vstub {
namespace wkf {
namespace {
// Keeps jobs, tasks, signoffs and pools as records in one model, keyed by the tag of a matching
// object in the store. Creation makes the object first and then the record under its tag, and
// lookups demand both, so a deleted object hides its record. Attachments are not held in the
// records: they live in two parallel list attributes of the task object, one for objects and one
// for types. Reads and changes go through one pair of load and store helpers, which the exported
// calls reach after checking their arguments. A reset replaces the whole model.
constexpr int kTagInvalidCode = 515146;
constexpr int kArgumentCode = 33080;

bool reset_registered = [] {
    // The model is replaced by assignment, so the address model() returns stays the same, but
    // references to its tasks and jobs do not survive a reset.
    on_reset([] { model() = Model(); });
    return true;
}();

// Jobs and tasks are workspace objects, the other workflow objects are not.
const char* parent_class_of(const char* class_name) {
    const std::string name(class_name);
    if (name == kJobClass) return kJobBaseClass;
    return name == kTaskClass ? "WorkspaceObject" : "";
}

// The job classes and the task types, defined once.
void ensure_workflow_model() {
    // Base classes come before the classes built on them. This runs at every creation, and the
    // count checks below keep a type that exists from being defined again.
    dsk::ensure_class(kJobBaseClass, "WorkspaceObject");
    dsk::ensure_class(kJobClass, kJobBaseClass);
    dsk::ensure_class(kTaskClass, "WorkspaceObject");
    if (!store().types.count(kJobClass)) VT_define_type(kJobClass, "WorkspaceObject", kJobClass);
    if (!store().types.count(kTaskClass)) VT_define_type(kTaskClass, "WorkspaceObject", kTaskClass);
    for (const char* t : {"WKFDoTask", "WKFReviewTask"})
        if (!store().types.count(t)) VT_define_type(t, kTaskClass, kTaskClass);
}

// What every task, signoff and job carries from its creation: a task its parent processes
// (none) and its comments (empty); a task and a signoff their last modifier (the creating user) with the time; a job
// its process template (none).
void set_workflow_defaults(Object& o) {
    if (o.class_name == kTaskClass) {
        o.props["parent_processes"] = Value::of_tags({});
        o.props["comments"] = Value::of_string("");
        // The types list starts as a bare Value, so its kind is set by hand, and both values are
        // marked as lists although they are empty.
        Value objects = Value::of_tags({}), types;
        types.kind = Value::Int;
        objects.is_list = types.is_list = true;
        o.props[kAttachmentsAttr] = objects;
        o.props[kAttachmentTypesAttr] = types;
    }
    if (o.class_name == kTaskClass || o.class_name == kSignoffClass) {
        const UserDef* creator = logged_in_user();
        // With nobody logged in the modifier is NULLTAG, and the date is still set.
        o.props["last_mod_user"] = Value::of_tag(creator ? creator->tag : NULLTAG);
        o.props["last_mod_date"] = Value::of_date(objects::now_date());
    } else if (o.class_name == kJobClass) {
        o.props["process_template"] = Value::of_tag(NULLTAG);
    }
}

// Every task refers to its job ("parent_process"), as the job's where-used list shows.
void set_parent_process(tag_t task, tag_t job) {
    // Both maps get the reference, because the object was already marked saved when it was
    // created.
    if (Object* o = find_object(task)) o->props["parent_process"] = o->saved_props["parent_process"] = Value::of_tag(job);
}

Object& new_saved(const char* class_name, const std::string& name, const char* type_name = nullptr) {
    ensure_workflow_model();
    dsk::ensure_class(class_name, parent_class_of(class_name));
    Object& o = create_object(class_name, type_name ? type_name : class_name);
    o.props["object_name"] = Value::of_string(name);
    set_workflow_defaults(o);
    // The snapshot is taken after the name and the defaults, so a new object starts with no
    // unsaved difference. Properties added later must be copied by whoever adds them.
    o.saved_props = o.props;
    o.saved = true;
    return o;
}
}  // namespace

tag_t new_workflow_object(const char* class_name, const std::string& name) { return new_saved(class_name, name).tag; }

Model& model() {
    static Model* m = new Model();
    return *m;
}

Job* find_job(tag_t tag) {
    auto it = model().jobs.find(tag);
    // A record can outlast its object, so a record alone is not enough.
    return it == model().jobs.end() || !find_object(tag) ? nullptr : &it->second;
}

Task* find_task(tag_t tag) {
    auto it = model().tasks.find(tag);
    return it == model().tasks.end() || !find_object(tag) ? nullptr : &it->second;
}

Job& create_job(const std::string& name) {
    Object& job_object = new_saved(kJobClass, name);
    tag_t job_tag = job_object.tag;
    const UserDef* creator = logged_in_user();
    // The session's group counts only when a user is logged in; otherwise both owners are NULLTAG.
    const GroupDef* group = creator ? find_group(store().session.group) : nullptr;
    job_object.props["owning_user"] = Value::of_tag(creator ? creator->tag : NULLTAG);
    job_object.props["owning_group"] = Value::of_tag(group ? group->tag : NULLTAG);
    job_object.props["creation_date"] = Value::of_date(objects::now_date());
    // The owner and date came after the snapshot made at creation, so it is taken again. This also
    // ends the use of the job object before the root task's object is created.
    job_object.saved_props = job_object.props;
    // The root task takes the job's name. Job and root then refer to each other by tag, not by
    // pointer.
    tag_t root_tag = new_saved(kTaskClass, name).tag;
    set_parent_process(root_tag, job_tag);
    Task& root = model().tasks[root_tag];
    root.tag = root_tag;
    root.job = job_tag;
    Job& job = model().jobs[job_tag];
    job.tag = job_tag;
    job.root_task = root_tag;
    return job;
}

Task& create_task(Task& parent, const std::string& name) {
    // The parent's tag and job are copied before the model grows, so the rest does not depend on
    // the caller's reference.
    tag_t parent_tag = parent.tag, job = parent.job;
    tag_t tag = new_saved(kTaskClass, name, task_object_type(eWKFTask)).tag;
    set_parent_process(tag, job);
    Task& task = model().tasks[tag];
    task.tag = tag;
    task.job = job;
    task.parent = parent_tag;
    // The link is kept on both sides: the child holds its parent's tag, and the parent lists its
    // children in order of creation.
    model().tasks[parent_tag].sub_tasks.push_back(tag);
    return task;
}

// Only review and do tasks have type names of their own; other task types use the name of the task
// class.
const char* task_object_type(int task_type) {
    if (task_type == eWKFReviewTask) return "WKFReviewTask";
    return task_type == eWKFDoTask ? "WKFDoTask" : kTaskClass;
}

void set_task_type(Task& task, int task_type) {
    task.task_type = task_type;
    // The object's type name must follow the task type. Its class name stays as it was.
    if (Object* o = find_object(task.tag)) o->type_name = task_object_type(task_type);
}

Signoff* find_signoff(tag_t tag) {
    auto it = model().signoffs.find(tag);
    return it == model().signoffs.end() || !find_object(tag) ? nullptr : &it->second;
}

ResourcePool* find_pool(tag_t tag) {
    auto it = model().pools.find(tag);
    return it == model().pools.end() || !find_object(tag) ? nullptr : &it->second;
}

Task* task_or_fail(tag_t tag, int* rc) {
    Task* t = find_task(tag);
    // The status is written only on failure, so callers test the returned pointer and start with
    // their own status at 0.
    if (!t) *rc = fail(kTagInvalidCode);
    return t;
}

Object* locked_condition_task_or_fail(tag_t tag, int* rc) {
    Task* t = task_or_fail(tag, rc);
    if (!t) return nullptr;
    if (t->task_type != eWKFConditionTask) {
        *rc = fail(WKF_ERR_NOT_CONDITION_TASK);
        return nullptr;
    }
    // This lookup cannot give null, as the task was found only because its object exists.
    Object* o = find_object(tag);
    // A lock held by anyone but this session counts as not locked.
    if (o->lock != LockHolder::ThisSession) {
        *rc = fail(WKF_ERR_TASK_NOT_LOCKED);
        return nullptr;
    }
    return o;
}

std::vector<const Task*> tasks_of_job(tag_t job) {
    std::vector<const Task*> out;
    // The job is matched by its tag alone, so the root task and all levels below it are included,
    // without those whose object is gone.
    for (const auto& entry : model().tasks)
        if (entry.second.job == job && find_object(entry.first)) out.push_back(&entry.second);
    return out;
}

namespace {
// The attachments as the attributes hold them, deleted objects included; a list cut short by a write of
// one attribute alone pairs only the positions both attributes hold.
std::vector<Attachment> stored_attachments(const std::map<std::string, Value>& props) {
    std::vector<Attachment> out;
    auto objects = props.find(kAttachmentsAttr), types = props.find(kAttachmentTypesAttr);
    if (objects == props.end() || types == props.end()) return out;
    // With three objects and two types, only the first two pairs are read. The next change writes
    // back two equally long lists, and the third object is dropped.
    size_t n = std::min(objects->second.tags.size(), types->second.ints.size());
    for (size_t i = 0; i < n; ++i) out.push_back({objects->second.tags[i], types->second.ints[i]});
    return out;
}

void store_attachments(std::map<std::string, Value>& props, const std::vector<Attachment>& list) {
    Value& objects = props[kAttachmentsAttr];
    Value& types = props[kAttachmentTypesAttr];
    // Kind and list mark are set every time, since the attribute may have been absent and just
    // been created by the lookup above.
    objects.kind = Value::Tag;
    types.kind = Value::Int;
    objects.is_list = types.is_list = true;
    objects.tags.clear();
    types.ints.clear();
    for (const Attachment& a : list) {
        objects.tags.push_back(a.object);
        types.ints.push_back(a.type);
    }
}

template <class Change> void change_attachments(const Task& task, Change change) {
    Object* o = find_object(task.tag);
    if (!o) return;
    // The live and the saved properties are each changed from their own list. The change therefore
    // needs no save, and other differences between the two lists remain. The change runs twice, so
    // it must not depend on being called once.
    for (PropMap* props : {&o->props.edit(), &o->saved_props}) {
        std::vector<Attachment> list = stored_attachments(*props);
        change(list);
        store_attachments(*props, list);
    }
}
}  // namespace

std::vector<Attachment> all_attachments_of(const Task& task) {
    std::vector<Attachment> out;
    const Object* o = find_object(task.tag);
    if (!o) return out;
    // Deleted objects are left out of the answer but stay in the attributes, so a lookup never
    // shortens the stored list.
    for (const Attachment& a : stored_attachments(o->props))
        if (find_object(a.object)) out.push_back(a);
    return out;
}

std::vector<tag_t> attachments_of(const Task& task, int type) {
    std::vector<tag_t> out;
    for (const Attachment& a : all_attachments_of(task))
        if (a.type == type) out.push_back(a.object);
    return out;
}

void attach(const Task& task, tag_t object, int type) {
    // Nothing looks for duplicates: attaching the same object twice gives two entries, in that
    // order.
    change_attachments(task, [&](std::vector<Attachment>& list) { list.push_back({object, type}); });
}

void attach_all(const Task& task, int count, const tag_t* objects, const int* types) {
    change_attachments(task, [&](std::vector<Attachment>& list) {
        // The arrays are read once for each property map, and a count of 0 never touches them.
        for (int i = 0; i < count; ++i) list.push_back({objects[i], types[i]});
    });
}

void detach(const Task& task, const std::vector<tag_t>& objects) {
    change_attachments(task, [&](std::vector<Attachment>& list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Attachment& a) {
                                      // Only the object is compared, so every entry of it goes,
                                      // whatever its type.
                                      return std::find(objects.begin(), objects.end(), a.object) != objects.end();
                                  }),
                   list.end());
    });
}

}  // namespace wkf
}  // namespace vstub

using namespace vstub;

extern "C" {

int WKF_ask_attachments(tag_t task, int type, int* count, tag_t** objects) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    wkf::Task* t = wkf::find_task(task);
    // The task is checked before the output pointers, so an unknown task with null outputs reports
    // the task.
    if (!t) return fail(wkf::kTagInvalidCode);
    if (!count || !objects) return fail(wkf::kArgumentCode);
    std::vector<tag_t> found = wkf::attachments_of(*t, type);
    *objects = found.empty() ? nullptr : hpa_array(found);
    if (!found.empty() && !*objects) {  // no block for the list: no list, as the platform answers it
        *count = 0;
        return fail(HPA_ERR_NO_MEMORY);
    }
    *count = static_cast<int>(found.size());
    return 0;
} VL_CALL_STATUS

int WKF_add_attachments(tag_t task, int count, const tag_t* objects, const int* types) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    wkf::Task* t = wkf::find_task(task);
    if (!t) return fail(wkf::kTagInvalidCode);
    // Null arrays are accepted with a count of 0, which attaches nothing.
    if (count < 0 || (count > 0 && (!objects || !types))) return fail(wkf::kArgumentCode);
    // All objects are checked before the first is attached, so if the third of three is unknown,
    // the task stays unchanged.
    for (int i = 0; i < count; ++i)
        if (!find_object(objects[i])) return fail(wkf::kTagInvalidCode);
    wkf::attach_all(*t, count, objects, types);
    return 0;
} VL_CALL_STATUS

}  // extern "C"
