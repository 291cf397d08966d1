// The deletion of one object for good: what still refers to it (task attachments, relations, folder
// entries) is cleared away first, and the object is deleted when only revision anchors are left.
#include "jolv_delete_object.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_owned_handles.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/wkf.h>

#include <vector>

#undef JOLV_FILE
#define JOLV_FILE "jolv_ah_delete_dataset"

namespace {

// Process-wide ids, looked up on first use. They are kept only once every one of them is known, so a
// failed look-up is made again by the next call.
struct ReferencerIds {
    tag_t folder = NULLTAG, task = NULLTAG, relation = NULLTAG;
    tag_t contents = NULLTAG, attachmentTypes = NULLTAG, attachments = NULLTAG, masterForm = NULLTAG;
};
ReferencerIds g_ids;
tag_t g_anchorClass = NULLTAG;

int look_up_referencer_ids() {
    if (g_ids.folder != NULLTAG) return 0;
    ReferencerIds ids;
    int status = 0;
    JOLV_TRACED_CALL(status, KDB_class_id_of_class("Folder", &ids.folder));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_class_id_of_class("WKFTask", &ids.task));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_class_id_of_class("RombRelation", &ids.relation));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_attr_id_of_attr("Folder", "contents", &ids.contents));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_attr_id_of_attr("WKFTask", "attachment_types", &ids.attachmentTypes));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_attr_id_of_attr("WKFTask", "attachments", &ids.attachments));
    if (status == 0) JOLV_TRACED_CALL(status, KND_find_type("ROMB_master_form", "RombRelation", &ids.masterForm));
    if (status == 0) g_ids = ids;
    return status;
}

// ---- The referencers of one kind each ----

// Decision D-WKF-209: every block and every lock the deletion takes is held by an owner, given back also when
// the deletion unwinds
int refresh_instance_unlocked(tag_t instance) { return KDB_refresh_instances_any_class(1, &instance, KDB_no_lock); }
// A lock the deletion took on a referencer, given back (the instance refreshed without lock) with the holder.
using InstanceLock = jolv::PlatformOwned<refresh_instance_unlocked>;

void trace_task_targets(tag_t task, tag_t object) {
    int listed = 0, count = 0;
    jolv::HpaBlock<tag_t> targets;
    JOLV_TRACED_CALL(listed, WKF_ask_attachments(task, WKF_target_attachment, &count, targets.out()));
    for (int i = 0; listed == 0 && i < count; ++i) {
        ELM_description_t d = {};
        int described = 0;
        JOLV_TRACED_CALL(described, ELM_describe(targets[i], &d));
        JOLV_TRACE("Task Attachments [%d] = %s(%s)%d\n", i, d.name, d.type, static_cast<int>(targets[i]));
    }
    JOLV_TRACE("Wanted Object: %d\n", static_cast<int>(object));
}

// Removes every attachment of the object from the task (type first, then the entry), from the last
// one back so that the positions still hold; the types removed, in attach order, go to removed.
int remove_task_entries(tag_t task, tag_t object, std::vector<int>* removed) {
    int status = 0, count = 0;
    jolv::HpaBlock<tag_t> objects;
    jolv::HpaBlock<int> types;
    JOLV_TRACED_CALL(status, WKF_ask_all_attachments(task, &count, objects.out(), types.out()));
    JOLV_TRACE("iAttachmentsLength=%d\n", count);
    for (int i = count - 1; status == 0 && i >= 0; --i) {
        if (objects[i] != object) continue;
        JOLV_TRACED_CALL(status, KDB_remove_from_attr(1, &task, g_ids.attachmentTypes, i, 1));
        if (status == 0) JOLV_TRACED_CALL(status, KDB_remove_from_attr(1, &task, g_ids.attachments, i, 1));
        if (status == 0) removed->insert(removed->begin(), types[i]);
    }
    return status;
}

int clear_task(tag_t task, tag_t object, std::vector<int>* removedTypes) {
    trace_task_targets(task, object);
    int status = 0, state = 0, lock = KDB_no_lock;
    JOLV_TRACED_CALL(status, KDB_ask_instance_state(task, &state));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_ask_instance_lock(task, &lock));
    JOLV_TRACE("iCurState=%d\n", state);
    if (status != 0) return status;
    std::vector<int> removed;
    InstanceLock lockedHere;
    if (state != KDB_inst_is_new && lock != KDB_modify_lock) {
        JOLV_TRACED_CALL(status, KDB_refresh_instances_any_class(1, &task, KDB_modify_lock));
        if (status == 0) lockedHere.tag = task;
    }
    if (status == 0) status = remove_task_entries(task, object, &removed);
    // Saved keeping the lock: a lock the caller held stays, one taken here is given back below.
    if (status == 0) JOLV_TRACED_CALL(status, KDB_save_instances(1, &task, true));
    if (status == 0 && removedTypes) *removedTypes = removed;
    return status;
}

// A relation is deleted at once; a saved one only under this session's lock, taken here.
int clear_relation(tag_t relation, bool isDataset, tag_t primary) {
    int status = 0;
    if (primary != NULLTAG) {
        tag_t from = NULLTAG;
        JOLV_TRACED_CALL(status, LNK_ask_primary(relation, &from));
        if (status != 0 || from != primary) return status;
    }
    if (!isDataset) {
        tag_t type = NULLTAG;
        JOLV_TRACED_CALL(status, LNK_ask_relation_type(relation, &type));
        if (status != 0 || type == g_ids.masterForm) return status;
    }
    JOLV_TRACED_CALL(status, KDB_refresh_instances_any_class(1, &relation, KDB_modify_lock));
    if (status != 0) return status;
    JOLV_TRACED_CALL(status, KDB_delete_instances(1, &relation));
    if (status != 0) KDB_refresh_instances_any_class(1, &relation, KDB_no_lock);
    return status;
}

int remove_folder_entries(tag_t folder, tag_t object) {
    int status = 0, length = 0;
    JOLV_TRACED_CALL(status, KDB_length_of_attr(folder, g_ids.contents, &length));
    JOLV_TRACE("iContentsLength=%d\n", length);
    if (status != 0 || length == 0) return status;
    jolv::HpaBlock<tag_t> values;
    jolv::HpaBlock<logical> isNull, isEmpty;
    JOLV_TRACED_CALL(status, KDB_ask_attr_tags(folder, g_ids.contents, 0, length, values.out(), isNull.out(),
                                               isEmpty.out()));
    for (int i = length - 1; status == 0 && i >= 0; --i)
        if (values[i] == object) JOLV_TRACED_CALL(status, KDB_remove_from_attr(1, &folder, g_ids.contents, i, 1));
    return status;
}

int clear_folder(tag_t folder, tag_t object) {
    int status = 0, lock = KDB_no_lock;
    JOLV_TRACED_CALL(status, KDB_ask_instance_lock(folder, &lock));
    if (status != 0) return status;
    InstanceLock lockedHere;
    if (lock != KDB_modify_lock) {
        JOLV_TRACED_CALL(status, KDB_refresh_instances_any_class(1, &folder, KDB_modify_lock));
        if (status == 0) lockedHere.tag = folder;
    }
    if (status == 0) status = remove_folder_entries(folder, object);
    if (status == 0) JOLV_TRACED_CALL(status, KDB_save_instances(1, &folder, true));
    return status;
}

// ---- The referencers of the object ----

struct Referencer {
    tag_t tag;
    int level, where;
};

int ask_referencers(tag_t object, std::vector<Referencer>* out) {
    out->clear();
    int status = 0, count = 0, classCount = 0;
    jolv::HpaBlock<tag_t> instances, classes;  // the six arrays freed also when a push_back unwinds
    jolv::HpaBlock<int> levels, where, classLevels, classWhere;
    JOLV_TRACED_CALL(status, KDB_referencers_of_instance(object, 1, KDB_in_ds_and_db, &count, instances.out(),
                                                         levels.out(), where.out(), &classCount, classes.out(),
                                                         classLevels.out(), classWhere.out()));
    for (int i = 0; status == 0 && i < count; ++i) out->push_back({instances[i], levels[i], where[i]});
    return status;
}

int is_task(tag_t referencer, bool* answer) {
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClassId(referencer, g_ids.task, answer));
    return status;
}

int is_anchor(tag_t referencer, int index, bool* answer) {
    int status = 0;
    tag_t classId = NULLTAG;
    JOLV_TRACED_CALL(status, KDB_class_of_instance(referencer, &classId));
    if (status != 0) return status;
    JOLV_TRACE("ReferencersList[%d]: %d??%d\n", index, static_cast<int>(classId), static_cast<int>(g_anchorClass));
    *answer = classId == g_anchorClass;
    return 0;
}

// Whether every referencer is a revision anchor (exactly that class), or with tasksToo a workflow task;
// *tasks tells whether there is a task among them.
int only_anchors(const std::vector<Referencer>& referencers, bool tasksToo, bool* answer, bool* tasks = nullptr) {
    *answer = true;
    int status = 0;
    for (size_t i = 0; status == 0 && *answer && i < referencers.size(); ++i) {
        bool anchor = false, task = false;
        status = is_anchor(referencers[i].tag, static_cast<int>(i), &anchor);
        if (status == 0 && !anchor && tasksToo) status = is_task(referencers[i].tag, &task);
        *answer = anchor || task;
        if (tasks && task) *tasks = true;
    }
    return status;
}

// What the tasks held of the object, to be attached again when the object stays.
struct Detached {
    tag_t task;
    std::vector<int> types;
};

void attach_again(tag_t object, const std::vector<Detached>& detached) {
    for (const Detached& d : detached) {
        if (d.types.empty()) continue;
        std::vector<tag_t> objects(d.types.size(), object);
        int attached = 0;
        JOLV_TRACED_CALL(attached, WKF_add_attachments(d.task, static_cast<int>(objects.size()), objects.data(),
                                                       d.types.data()));
    }
}

int ask_again(tag_t object, std::vector<Referencer>* referencers) {
    int status = ask_referencers(object, referencers);
    JOLV_TRACE("Number of Instances (AFTER) (iNumReferencers) = %d\n", static_cast<int>(referencers->size()));
    return status;
}

// Takes the object off the tasks that still hold it, remembering what they held.
int detach_from_tasks(tag_t object, bool isDataset, tag_t primary, const std::vector<Referencer>& referencers,
                      std::vector<Detached>* detached) {
    int status = 0;
    for (const Referencer& r : referencers) {
        bool task = false;
        if (status == 0) status = is_task(r.tag, &task);
        if (status != 0 || !task) continue;
        Detached d{r.tag, {}};
        status = ProcessSingleReferencer(r.tag, object, isDataset, primary, &d.types);
        detached->push_back(d);
    }
    return status;
}

void warn_kept(tag_t object) {
    jolv::HpaText name;
    int asked = 0;
    JOLV_TRACED_CALL(asked, PRV_ask_value_string(object, "object_string", name.out()));
    JOLV_WARNING("%s (%d) is kept: other objects still refer to it\n", name.c_str(), static_cast<int>(object));
}

int delete_unreferenced(tag_t object, bool isDataset, tag_t primary) {
    int status = 0;
    if (g_anchorClass == NULLTAG) JOLV_TRACED_CALL(status, KDB_class_id_of_class("RevisionAnchor", &g_anchorClass));
    bool exists = false;
    if (status == 0) JOLV_TRACED_CALL(status, KDB_instance_exists(object, &exists));
    if (status != 0 || !exists) {
        JOLV_TRACE("instance no longer exists - may already have been deleted");
        return status;
    }
    if (isDataset) {
        tag_t current = NULLTAG;
        JOLV_TRACED_CALL(status, DSK_ask_dataset(object, &current));
        if (status != 0) return status;
        if (current != NULLTAG && current != object) {
            JOLV_TRACE("found old Dataset Revision, need to continue with actual revision\n");
            object = current;
        }
    }
    std::vector<Referencer> referencers;
    status = ask_referencers(object, &referencers);
    JOLV_TRACE("Number of Instances (iNumInstances) = %d\n", static_cast<int>(referencers.size()));
    if (status == 0 && !referencers.empty()) status = look_up_referencer_ids();
    // Relations, folders and the rest first; the tasks wait until the object can really go.
    for (size_t i = 0; i < referencers.size(); ++i) {
        const Referencer& r = referencers[i];
        JOLV_TRACE("------------------------------------------------i= %d \n", static_cast<int>(i));
        JOLV_TRACE("inst=%d refinsttag[%d] level=%d where[%d] \n", static_cast<int>(i), static_cast<int>(r.tag), r.level,
                   r.where);
        bool task = false;
        if (status == 0) status = is_task(r.tag, &task);
        if (status == 0 && !task) status = ProcessSingleReferencer(r.tag, object, isDataset, primary);
    }
    if (status == 0 && !referencers.empty()) status = ask_again(object, &referencers);
    if (status != 0) return status;

    bool deletable = false, tasks = false;
    std::vector<Detached> detached;
    status = only_anchors(referencers, true, &deletable, &tasks);
    if (status == 0 && deletable && tasks) {
        status = detach_from_tasks(object, isDataset, primary, referencers, &detached);
        if (status == 0) status = ask_again(object, &referencers);
        if (status == 0) status = only_anchors(referencers, false, &deletable);
    }
    if (status == 0 && deletable) JOLV_TRACED_CALL(status, PRV_delete(object));
    if (status != 0 || !deletable) attach_again(object, detached);
    if (status == 0 && !deletable) warn_kept(object);
    return status;
}

}  // namespace

// Decision D-WKF-107: an object leaves its tasks only when it is really deleted.
int delete_object(tag_t object, bool isDataset, tag_t primary) {
    JOLV_FUNCTION_TRACE("delete_object");
    int status = delete_unreferenced(object, isDataset, primary);
    JOLV_FUNCTION_EXIT();
    return status;
}

int ProcessSingleReferencer(tag_t referencer, tag_t object, bool isDataset, tag_t primary,
                            std::vector<int>* removedTypes) {
    int status = look_up_referencer_ids();
    tag_t classId = NULLTAG;
    jolv::HpaText className;
    if (status == 0) JOLV_TRACED_CALL(status, KDB_class_of_instance(referencer, &classId));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_name_of_class(classId, className.out()));
    if (status == 0)
        JOLV_TRACE("ClassId=%d  ClassName(Instance) [%s]\n", static_cast<int>(classId),
                   className ? className.get() : "(null)");
    if (status != 0) return status;
    bool task = false, relation = false, folder = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClassId(referencer, g_ids.task, &task));
    if (status == 0 && task) return clear_task(referencer, object, removedTypes);
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_isObjectOfClassId(referencer, g_ids.relation, &relation));
    if (status == 0 && relation) return clear_relation(referencer, isDataset, primary);
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_isObjectOfClassId(referencer, g_ids.folder, &folder));
    if (status == 0 && folder) return clear_folder(referencer, object);
    return status;
}
