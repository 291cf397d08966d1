// CJOLV_Status: static operations on one object's release statuses, release date and process stage.
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_se_status.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dsk.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/stu.h>
#include <velmora/wkf.h>

#include <cstring>

#include "status_locks.hpp"

namespace {

// The loadable entries of a tag-list attribute; count and list are written only when there are entries.
// The status of the first read that failed (a failing length query reads as no entries to the callers
// that do not look).
int loadable_entries(tag_t object, tag_t attribute, int* count, tag_t** list) {
    int n = 0;
    if (int rc = KDB_length_of_attr(object, attribute, &n)) return rc;
    if (n < 1) return 0;
    jolv::HpaBlock<tag_t> tags;
    jolv::HpaBlock<logical> nulls, empties;
    if (int rc = KDB_ask_attr_tags(object, attribute, 0, n, tags.out(), nulls.out(), empties.out())) return rc;
    return KDB_load_instances_possible(n, tags.get(), count, list);
}

// The attribute of the object's release statuses, the object re-read first with the flag.
int status_attribute(tag_t tagObj, int bLockAndSave, tag_t* attribute) {
    int rc = 0;
    if (bLockAndSave) JOLV_TRACED_CALL_SHORT(rc, PRV_refresh(tagObj, false));
    JOLV_TRACED_CALL_SHORT(rc, KDB_attr_id_of_attr("WorkspaceObject", "release_status_list", attribute));
    return 0;
}

// The lock of the lock-and-save flag: taken when the flag is set.
int lock_for_change(tag_t object, int bLockAndSave, jolv_se::PrvLock* lock) {
    if (!bLockAndSave) return 0;
    int rc = 0;
    JOLV_TRACED_CALL_SHORT(rc, PRV_refresh(object, true));
    lock->taken();
    return 0;
}

// Saves and gives the lock back: the end of every operation with the lock-and-save flag.
int save_and_unlock(tag_t object, jolv_se::PrvLock* lock) {
    int rc = 0;
    JOLV_TRACED_CALL_SHORT(rc, PRV_save(object));
    lock->given_back();
    JOLV_TRACED_CALL_SHORT(rc, PRV_refresh(object, false));
    return 0;
}

}  // namespace

// The reads of the entries are not looked at: what cannot be read counts as no statuses.
int CJOLV_Status::GetReleaseStatusTagList(tag_t tagObj, int* count, tag_t** list, int bLockAndSave) {
    tag_t attribute = 0;
    if (int rc = status_attribute(tagObj, bLockAndSave, &attribute)) return rc;
    loadable_entries(tagObj, attribute, count, list);
    return 0;
}

int CJOLV_Status::GetProcessStageTagList(tag_t tagObj, int* count, tag_t** list) {
    *count = 0;
    int rc = 0;
    tag_t attribute = 0;
    JOLV_TRACED_CALL_SHORT(rc, KDB_attr_id_of_attr("WorkspaceObject", "process_stage_list", &attribute));
    int n = 0;
    JOLV_TRACED_CALL_SHORT(rc, KDB_length_of_attr(tagObj, attribute, &n));
    if (n >= 1) loadable_entries(tagObj, attribute, count, list);  // its reads are not looked at
    return 0;
}

// With the flag false the object stays locked and unsaved for the caller, as the platform's callers expect.
int CJOLV_Status::CreateReleaseStatus(tag_t tagObj, tag_t* ptagReleaseStatus, int bLockAndSave) {
    *ptagReleaseStatus = 0;
    JOLV_TRACE("CJOLV_Ws::CreateReleaseStatus tag=%d \n", static_cast<int>(tagObj));
    int rc = 0;
    jolv_se::PrvLock lock(tagObj);
    if ((rc = lock_for_change(tagObj, bLockAndSave, &lock)) != 0) return rc;
    tag_t attribute = 0;
    JOLV_TRACED_CALL_SHORT(rc, KDB_attr_id_of_attr("WorkspaceObject", "release_status_list", &attribute));
    JOLV_TRACED_CALL_SHORT(rc, STU_create_release_status("Release Status", ptagReleaseStatus));
    JOLV_TRACED_CALL_SHORT(rc, PRV_refresh(tagObj, true));
    if (bLockAndSave) lock.taken();
    JOLV_TRACED_CALL_SHORT(rc, KDB_append_attr_tags(1, &tagObj, attribute, 1, ptagReleaseStatus));
    JOLV_TRACED_CALL_SHORT(rc, KDB_save_instances(1, ptagReleaseStatus, true));
    if (!bLockAndSave) return 0;
    return save_and_unlock(tagObj, &lock);
}

int CJOLV_Status::GetReleaseStatusRslTag(tag_t tagInst, char* name) {
    int rc = 0;
    tag_t attribute = 0;
    JOLV_TRACED_CALL_SHORT(rc, KDB_attr_id_of_attr("ReleaseStatus", "name", &attribute));
    JOLV_TRACED_CALL_SHORT(rc, KDB_refresh_instances_any_class(1, &tagInst, KDB_no_lock));
    jolv::HpaBlock<char> value;
    logical is_null = false, is_valid = false;
    JOLV_TRACED_CALL_SHORT(rc, KDB_ask_attr_string(tagInst, attribute, value.out(), &is_null, &is_valid));
    jolv::copy_bounded(name, JOLV_STATUS_NAME_SIZE + 1, value.get() ? value.get() : "");
    return 0;
}

int CJOLV_Status::DelRelDate(tag_t tagObj, int bLockAndSave) {
    int rc = 0;
    tag_t attribute = 0;
    JOLV_TRACED_CALL_SHORT(rc, KDB_attr_id_of_attr("WorkspaceObject", "date_released", &attribute));
    jolv_se::PrvLock lock(tagObj);
    if ((rc = lock_for_change(tagObj, bLockAndSave, &lock)) != 0) return rc;
    JOLV_TRACED_CALL_SHORT(rc, KDB_set_attr_null(1, &tagObj, attribute));
    if (!bLockAndSave) return 0;
    return save_and_unlock(tagObj, &lock);
}

int CJOLV_Status::SetRelDate(tag_t tagObj, int bLockAndSave) {
    int rc = 0;
    jolv_se::PrvLock lock(tagObj);
    if ((rc = lock_for_change(tagObj, bLockAndSave, &lock)) != 0) return rc;
    tag_t attribute = 0;
    JOLV_TRACED_CALL_SHORT(rc, KDB_attr_id_of_attr("WorkspaceObject", "date_released", &attribute));
    date_s now{};
    JOLV_GetTime(&now);
    JOLV_TRACED_CALL_SHORT(rc, KDB_set_attr_date(1, &tagObj, attribute, now));
    if (!bLockAndSave) return 0;
    return save_and_unlock(tagObj, &lock);
}

// Only the status objects that nothing else references are deleted (a shared one would leave
// dangling entries on its other objects); the loaded entries are removed by value. Statuses that cannot
// be read are a failure here: they would stay beside a status given next.
int CJOLV_Status::DelReleaseStatusObj(tag_t tagObj, int bLockAndSave) {
    JOLV_TRACE("CJOLV_Status::DelReleaseStatusObj\n");
    int rc = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> list;
    tag_t statusAttribute = 0;
    JOLV_TRACED_CALL_SHORT(rc, status_attribute(tagObj, bLockAndSave, &statusAttribute));
    JOLV_TRACED_CALL_SHORT(rc, loadable_entries(tagObj, statusAttribute, &count, list.out()));
    jolv_se::PrvLock lock(tagObj);
    if ((rc = lock_for_change(tagObj, bLockAndSave, &lock)) != 0) return rc;
    if (count > 0) {
        JOLV_TRACED_CALL_SHORT(rc, KDB_refresh_instances_any_class(1, &tagObj, KDB_modify_lock));
        tag_t attribute = 0;
        JOLV_TRACED_CALL_SHORT(rc, KDB_attr_id_of_attr("WorkspaceObject", "release_status_list", &attribute));
        for (int i = 0; i < count; ++i) {
            int index = -1;
            JOLV_TRACED_CALL_SHORT(rc, KDB_ask_index_of_tag(tagObj, attribute, list[i], &index));
            if (index >= 0) JOLV_TRACED_CALL_SHORT(rc, KDB_remove_from_attr(1, &tagObj, attribute, index, 1));
        }
        JOLV_TRACED_CALL_SHORT(rc, KDB_save_instances(1, &tagObj, true));
        for (int i = 0; i < count; ++i) JOLV_TRACED_CALL_SHORT(rc, jolv_se::delete_if_unreferenced(list[i]));
    }
    JOLV_TRACED_CALL_SHORT(rc, DelRelDate(tagObj, false));
    if (!bLockAndSave) return 0;
    return save_and_unlock(tagObj, &lock);
}

int CJOLV_Status::SetReleaseStatusRslTag(tag_t tagInst, const char* pcReleaseStatus, int bLockAndSave) {
    int rc = 0;
    tag_t attribute = 0;
    JOLV_TRACED_CALL_SHORT(rc, KDB_attr_id_of_attr("ReleaseStatus", "name", &attribute));
    jolv_se::KdbLock lock(tagInst);
    JOLV_TRACED_CALL_SHORT(rc, KDB_refresh_instances_any_class(1, &tagInst, KDB_modify_lock));
    lock.taken();
    JOLV_TRACE("Set Attribute ReleaseStatus  -> %s\n", pcReleaseStatus ? pcReleaseStatus : "");
    JOLV_TRACED_CALL_SHORT(rc, KDB_set_attr_string(1, &tagInst, attribute, pcReleaseStatus ? pcReleaseStatus : ""));
    JOLV_TRACED_CALL_SHORT(rc, KDB_save_instances(1, &tagInst, true));
    JOLV_TRACED_CALL_SHORT(rc, SetRelDate(tagInst, bLockAndSave));
    lock.given_back();
    JOLV_TRACED_CALL_SHORT(rc, KDB_refresh_instances_any_class(1, &tagInst, KDB_no_lock));
    return 0;
}

int CJOLV_Status::GetProcessStageObj(tag_t tagObj, char* taskName) {
    tag_t task_class = 0;
    KDB_class_id_of_class("WKFTask", &task_class);
    int count = 0;
    jolv::HpaBlock<tag_t> list;
    GetProcessStageTagList(tagObj, &count, list.out());
    if (count < 1) return 0;
    tag_t stage = list[count - 1];
    tag_t stage_class = 0;
    int rc = 0;
    JOLV_TRACED_CALL_SHORT(rc, KDB_class_of_instance(stage, &stage_class));
    if (!task_class || stage_class != task_class) return 0;
    char name[WKF_name_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(rc, WKF_ask_name(stage, name));
    JOLV_DEBUG("CJOLV_Status::GetProcessStageObj: TaskName=%s\n", name);
    jolv::copy_bounded(taskName, WKF_name_size + 1, name);
    return 0;
}

namespace {

// SetReleaseStatusObj's steps; *created is the status object made on the way (0 while none). A failure
// of taking the old statuses off or of naming the new one ends them.
int give_one_status(tag_t tagObj, const char* status, tag_t* created) {
    int rc = 0;
    tag_t object_class = 0;
    jolv::HpaBlock<char> class_name;
    JOLV_TRACED_CALL_SHORT(rc, KDB_class_of_instance(tagObj, &object_class));
    JOLV_TRACED_CALL_SHORT(rc, KDB_name_of_class(object_class, class_name.out()));
    jolv_se::PrvLock lock(tagObj);
    JOLV_TRACED_CALL_SHORT(rc, PRV_refresh(tagObj, true));
    lock.taken();
    JOLV_TRACED_CALL_SHORT(rc, CJOLV_Status::DelReleaseStatusObj(tagObj, false));
    if (!status || std::strcmp(status, "none") != 0) {
        JOLV_TRACED_CALL_SHORT(rc, CJOLV_Status::CreateReleaseStatus(tagObj, created, false));
        if (*created) JOLV_TRACED_CALL_SHORT(rc, CJOLV_Status::SetReleaseStatusRslTag(*created, status, false));
        JOLV_TRACED_CALL_SHORT(rc, CJOLV_Status::SetRelDate(tagObj, false));
    }
    if (class_name.get() && std::strcmp(class_name.get(), "Dataset") == 0)
        JOLV_TRACED_CALL_SHORT(rc, DSK_save_myself(tagObj));
    else
        JOLV_TRACED_CALL_SHORT(rc, PRV_save(tagObj));
    lock.given_back();
    JOLV_TRACED_CALL_SHORT(rc, PRV_refresh(tagObj, false));
    return 0;
}

}  // namespace

// Never half-made: after a failure the object is given back unsaved, and a status made on the way that
// nothing carries then (still named "Release Status", or not yet saved with the object) is deleted.
int CJOLV_Status::SetReleaseStatusObj(tag_t tagObj, const char* status) {
    tag_t created = 0;
    int rc = give_one_status(tagObj, status, &created);
    if (rc != 0 && created) jolv_se::delete_if_unreferenced(created);
    return rc;
}

// Decision D-SE-052: never half-made: a failing step leaves no status behind.
int CJOLV_Status::SetReleaseStatusObj(tag_t tagObj, const char* objectType, const char* status) {
    JOLV_TRACE("CJOLV_Ws::SetReleaseStatusObj tag=%d ObjType=%s ReleaseStatus=%s\n", static_cast<int>(tagObj),
               objectType ? objectType : "", status ? status : "");
    return SetReleaseStatusObj(tagObj, status);
}
