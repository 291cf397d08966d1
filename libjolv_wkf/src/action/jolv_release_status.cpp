// The release of chosen revisions with a new release status, and the new process for them.
#include "jolv_release_status.hpp"

#include <jolv/jolv_application_bypass.h>
#include <jolv/jolv_class_test.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_related.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/elm.h>
#include <velmora/grd.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/stu.h>
#include <velmora/wkf.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#undef JOLV_FILE
// Puts release statuses on revisions and, on request, starts a workflow process with them as
// targets. For each revision, its related workspace objects and BOM view revisions are gathered
// into one list, which then receives a single new status object in one locked write. Holder
// objects own the locks, the bypass and the new status object, so the order in which they are
// declared decides the order of clean-up. Cached attribute ids must be looked up before a status
// is made. The process starts only after every revision has gone through without failure.
#define JOLV_FILE "jolv_release_status"

namespace {

// The attachment type under which tie_to_parent adds the new job's root task to the parent task.
constexpr int kSubProcessAttachment = 8;

// Process-wide attribute ids, looked up again while the first is unknown.
tag_t g_statusList = NULLTAG, g_objectDate = NULLTAG, g_statusDate = NULLTAG;

// The ids are collected in locals and stored only when all three calls succeed. A known
// g_statusList therefore means the two date ids are known too, and after a failure the next call
// starts over.
int look_up_attributes() {
    if (g_statusList != NULLTAG) return 0;
    int status = 0;
    tag_t list = NULLTAG, objectDate = NULLTAG, statusDate = NULLTAG;
    JOLV_TRACED_CALL(status, KDB_attr_id_of_attr("WorkspaceObject", "release_status_list", &list));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_attr_id_of_attr("WorkspaceObject", "date_released", &objectDate));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_attr_id_of_attr("ReleaseStatus", "date_released", &statusDate));
    if (status != 0) return status;
    g_statusList = list;
    g_objectDate = objectDate;
    g_statusDate = statusDate;
    return 0;
}

// A saved new status object, unlocked; *made tells whether it exists.
int make_status(const char* statusName, const date_s& released, tag_t* made) {
    int status = 0;
    tag_t s = NULLTAG;
    // Each step runs only if the one before succeeded, and the date is set before the save so that
    // it is saved with the object. The tag is handed back after a failed step as well, so that
    // NewStatus can drop a half-made object.
    JOLV_TRACED_CALL(status, STU_create_release_status(statusName, &s));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_set_attr_date(1, &s, g_statusDate, released));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(s));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_refresh(s, false));
    *made = s;
    return status;
}

// Locks the whole list, appends the status, sets the release date and saves, stopping at the first
// failure. Nothing is undone or unlocked here: the caller must already have ListLocks and
// NewStatus in place.
int attach_status(std::vector<tag_t>& list, tag_t statusObject, const date_s& released) {
    int status = 0;
    const int count = static_cast<int>(list.size());
    JOLV_TRACED_CALL(status, KDB_refresh_instances_any_class(count, list.data(), KDB_modify_lock));
    if (status != 0) {
        JOLV_ERROR("Cannot lock -> no privileges!");
        return status;
    }
    JOLV_TRACED_CALL(status, KDB_append_attr_tags(count, list.data(), g_statusList, 1, &statusObject));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_set_attr_date(count, list.data(), g_objectDate, released));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_save_instances(count, list.data(), false));
    return status;
}

// A status object that could not be attached goes again.
void drop_status(tag_t statusObject) {
    // A null tag, a failing existence check or an object that is already gone ends the clean-up
    // quietly.
    bool exists = false;
    if (statusObject == NULLTAG || KDB_instance_exists(statusObject, &exists) != 0 || !exists) return;
    // Kept apart from the caller's status, so a failing clean-up never replaces the error that led
    // to it.
    int dropped = 0;
    JOLV_TRACED_CALL(dropped, PRV_lock(statusObject));
    if (dropped == 0) JOLV_TRACED_CALL(dropped, PRV_delete(statusObject));
    // Decision D-WKF-607: a status that may not be deleted (an object saved with it holds it) gets its lock back
    if (dropped != 0) PRV_refresh(statusObject, false);
}

// Decision D-WKF-202: the objects' locks, the application bypass and the new status object are held by owners,
// given back also when the status's attaching unwinds
// The locks that attach_status takes on the objects, given back (refreshed without lock) with the holder.
struct ListLocks {
    // A reference, so the vector must be declared before this holder and outlive it.
    std::vector<tag_t>& list;
    ~ListLocks() {
        int unlocked = 0;
        JOLV_TRACED_CALL(unlocked, KDB_refresh_instances_any_class(static_cast<int>(list.size()), list.data(),
                                                                   KDB_no_lock));
    }
};

// The new status object, dropped with the holder unless it was attached.
struct NewStatus {
    tag_t tag = NULLTAG;
    bool attached = false;
    NewStatus() = default;
    // Not copyable, because two holders of one tag would both try to drop the same status object.
    NewStatus(const NewStatus&) = delete;
    NewStatus& operator=(const NewStatus&) = delete;
    ~NewStatus() {
        if (!attached) drop_status(tag);
    }
};

// Mode 2 falls back to the plain szJobName when the object string is empty, and to the timed name
// when there are no revisions. In mode 1 a parent job "A" with the counter at 1 gives "A_1", then
// "A_2" on the next call. The counter moves on even if asking the name fails. Any other mode
// appends the time in seconds to szJobName. A failure is reported through *status, and a name is
// still returned.
std::string process_name(int count, const tag_t* revisions, ReleaseJobInfo& info, tag_t parentJob, int* status) {
    if (info.iJobNameMode == 2 && count > 0) {
        jolv::HpaText objectString;  // freed also when the name's copying unwinds
        JOLV_TRACED_CALL(*status, ELM_ask_object_id_string(revisions[0], objectString.out()));
        return *objectString.c_str() ? std::string(objectString.get()) : info.szJobName;
    }
    if (info.iJobNameMode == 1) {
        char jobName[ELM_name_size + 1] = "";
        JOLV_TRACED_CALL(*status, ELM_ask_name(parentJob, jobName));
        return std::string(jobName) + "_" + std::to_string(info.iJobCounter++);
    }
    return info.szJobName + std::to_string(static_cast<long long>(std::time(nullptr)));
}

// The root task is asked for first because it, not the job, is what gets attached to the parent
// task. A failure part way leaves the new job in existence and any link already made in place.
int tie_to_parent(tag_t newJob, tag_t parentJob, tag_t parentTask) {
    JOLV_TRACE("Using sub-processes tied to current job/root task\n");
    int status = 0;
    tag_t newRoot = NULLTAG;
    int type = kSubProcessAttachment;
    JOLV_TRACED_CALL(status, WKF_ask_root_task(newJob, &newRoot));
    if (status == 0) JOLV_TRACED_CALL(status, WKF_attach_sub_processes(parentJob, 1, &newJob));
    if (status == 0) JOLV_TRACED_CALL(status, WKF_add_attachments(parentTask, 1, &newRoot, &type));
    return status;
}

void trace_revision(int i, const ELM_description_t& d) {
    JOLV_TRACE("      Object-type[%d] is %s \n", i, d.type);
    JOLV_TRACE("      Object-Id[%d] is %s \n", i, d.id_string);
    JOLV_TRACE("      Object-Revision[%d] is %s \n", i, d.revision);
    JOLV_TRACE("      Object-Name[%d] is %s \n", i, d.name);
}

}  // namespace

int JOLV_create_status_for_list(const tag_t* objects, int count, const char* statusName) {
    JOLV_TRACE("Have <%d> tags in the list. create status <%s>\n", count, statusName);
    int status = look_up_attributes();
    // An empty list makes no status object; only the result of the attribute look-up is returned.
    if (count < 1) return status;
    date_s released{};
    // Taken once, so the status object and all objects of the list carry the same release date.
    JOLV_GetTime(&released);
    JOLV_TRACE("released %02d:%02d:%02d\n", released.hour, released.minute, released.second);
    std::vector<tag_t> list(objects, objects + count);
    NewStatus statusObject;  // dropped last, after the locks and the bypass
    if (status == 0) status = make_status(statusName, released, &statusObject.tag);
    jolv::ApplicationBypass bypass;
    bypass.on();
    // Declared before attach_status runs, so the locks are given back on failure too, including
    // when only part of the work was done.
    ListLocks locks{list};  // given back before the bypass goes off
    if (status != 0) {
        JOLV_ERROR("Cannot lock -> no privileges!");
    } else {
        status = attach_status(list, statusObject.tag, released);
    }
    // Must be set before the return, because the destructor of NewStatus reads it and deletes the
    // status object when it is false.
    statusObject.attached = status == 0;
    return status;
}

// Gathers everything first and writes once at the end, so a failure while gathering leaves all
// objects untouched. With one relation holding three objects, one of them no WorkspaceObject, and
// two BOM view revisions, the list has 1 + 2 + 2 = 5 entries that share one status object.
int JOLV_SetStatusToAllItemRevAtt(tag_t revision, const char* statusName, const std::vector<std::string>& relations) {
    JOLV_TRACE("ItemRevTag=%d, sStatusId [%s]\n", static_cast<int>(revision), statusName);
    int status = 0;
    jolv::HpaText idString;
    JOLV_TRACED_CALL(status, ELM_ask_id_string(revision, idString.out()));
    std::vector<tag_t> list{revision};
    for (size_t r = 0; status == 0 && r < relations.size(); ++r) {
        int count = 0;
        jolv::HpaBlock<tag_t> related;
        JOLV_TRACED_CALL(status, JOLV_GetAttachedObjs(revision, relations[r].c_str(), &count, related.out(), false));
        if (status == 0) JOLV_TRACE("%d objects found via %s\n", count, relations[r].c_str());
        for (int i = 0; status == 0 && i < count; ++i) {
            // The status list and release date written later are WorkspaceObject attributes, so
            // objects of other classes are passed over without error.
            bool workspace = false;
            JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(related[i], "WorkspaceObject", &workspace));
            if (status != 0) break;
            if (!workspace) {
                JOLV_TRACE("skip non WorkspaceObject\n");
                continue;
            }
            // The description serves only the trace, yet a failure to read it ends the gathering.
            ELM_description_t d = {};
            JOLV_TRACED_CALL(status, ELM_describe(related[i], &d));
            if (status != 0) break;
            JOLV_TRACE("Object relevant: Typ[%s] Name[%s]\n", d.type, d.name);
            list.push_back(related[i]);
        }
    }
    int bvrCount = 0;
    jolv::HpaBlock<tag_t> bvrs;
    if (status == 0) JOLV_TRACED_CALL(status, ART_rev_list_bom_view_revs(revision, &bvrCount, bvrs.out()));
    if (status == 0) JOLV_TRACE("%d BVRs found \n", bvrCount);
    // The BOM view revisions join without a class test; the block stays null when the listing did
    // not run.
    if (bvrs) list.insert(list.end(), bvrs.get(), bvrs.get() + bvrCount);
    bvrs.reset();
    if (status == 0) status = JOLV_create_status_for_list(list.data(), static_cast<int>(list.size()), statusName);
    if (status == 0)
        JOLV_TRACE("SUCCESS: ItemRev [%s] status was set to [%s] !\n", idString.c_str(), statusName);
    return status;
}

int JOLV_start_new_job_for_itemrevision(int count, const tag_t* revisions, ReleaseJobInfo& info, tag_t parentJob,
                                        tag_t parentTask) {
    int status = 0;
    // Built before the template is looked up, so in mode 1 a start that fails later has still used
    // up a counter value.
    std::string name = process_name(count, revisions, info, parentJob, &status);
    JOLV_TRACE("job name <%s>\n", name.c_str());
    tag_t processTemplate = NULLTAG, newJob = NULLTAG;
    if (status == 0) JOLV_TRACED_CALL(status, WKF_find_process_template(info.szProcName.c_str(), &processTemplate));
    // One type for each revision, all targets. A negative count is taken as 0, since converted to
    // size_t it would ask for a huge vector.
    std::vector<int> types(static_cast<size_t>(count > 0 ? count : 0), WKF_target_attachment);
    // Decision D-WKF-203: the new job's lock (a new object keeps its maker's) is given back when the start ends,
    // also when it unwinds: the job is left to the workflow, not held by this session
    jolv::ObjectLock jobLock;
    if (status == 0)
        JOLV_TRACED_CALL(status, WKF_create_process(name.c_str(), info.szNewJobDesc.c_str(), processTemplate, count,
                                                    revisions, types.data(), &newJob));
    if (status != 0) return status;
    // Taken over only now, because the tag is known once the creation has succeeded; from here
    // each way out gives the lock back.
    jobLock.hold(newJob);
    JOLV_TRACE("new job = %s\t%d ***********\n\n", name.c_str(), static_cast<int>(newJob));
    JOLV_TRACE("target object count= %d ***********\n", count);
    // Without a parent job or parent task the new process simply stands alone, and that is no
    // error. If tying fails, the failure is returned although the process already exists.
    if (info.lSubProcess && newJob != NULLTAG && parentJob != NULLTAG && parentTask != NULLTAG)
        status = tie_to_parent(newJob, parentJob, parentTask);
    return status;
}

int JOLV_ReleaseItemRevisionWithStatus(int count, const tag_t* revisions, const char* statusName,
                                       const std::vector<std::string>& relations, ReleaseJobInfo& info, tag_t job,
                                       tag_t rootTask) {
    int first = 0;
    // A failure does not end the loop: results of 0, 5 and 7 for three revisions return 5, the
    // third is still attempted, and the first keeps its new status.
    for (int i = 0; i < count; ++i) {
        // Zeroed because trace_revision reads the record even when ELM_describe has failed.
        ELM_description_t d = {};
        int status = 0;
        JOLV_TRACED_CALL(status, ELM_describe(revisions[i], &d));
        trace_revision(i, d);
        if (status == 0 && std::strcmp(statusName, kNoReleaseStatus) != 0)
            status = JOLV_SetStatusToAllItemRevAtt(revisions[i], statusName, relations);
        if (first == 0) first = status;
    }
    if (!info.lStartProcess) return first;
    // Timed job names count whole seconds, so a pause of one second before each start gives
    // successive calls different names.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    if (first != 0) return first;
    return JOLV_start_new_job_for_itemrevision(count, revisions, info, job, rootTask);
}
