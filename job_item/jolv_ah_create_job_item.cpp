// Creating a job item: the item with its revision, the relations to the workflow job
// and to the item revisions, and the settings on the item's master form.
#include "jolv_job_item.h"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>

#include <cstdio>

#undef JOLV_FILE
#define JOLV_FILE "jolv_ah_create_job_item"

namespace {

constexpr const char* kJobItemType = "QUAVJob";
constexpr const char* kSpecification = "ROMB_specification";
constexpr const char* kMasterForm = "ROMB_master_form";
using jolv::code::kGeneralError;

// The job's settings, written to the master form in this order.
struct Settings {
    const char *queueName, *typeList, *user, *jobType, *options, *relation, *status, *owner, *group;
    bool allTypes, targetFlag;
};

int relate(tag_t primary, tag_t secondary, tag_t relationType) {
    int status = 0;
    tag_t relation = NULLTAG;
    // The new relation's lock is given back also when its save fails or unwinds.
    // Decision D-JI-006: given back on every path
    jolv::ObjectLock relationLock(&relation);
    JOLV_TRACED_CALL(status, LNK_create_relation(primary, secondary, relationType, NULLTAG, &relation));
    if (status == 0) JOLV_TRACED_CALL(status, LNK_save_relation(relation));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_refresh(relation, false));
    if (status == 0) relationLock.given_back();
    return status;
}

// Each item revision among the objects (without a job also an item's latest revision).
int relate_objects(int count, const tag_t* objects, tag_t job, tag_t jobRevision, tag_t relationType) {
    int status = 0;
    for (int i = 0; status == 0 && i < count; ++i) {
        JOLV_LOG(1, false, "\n\nLoop-nr. <%d> over the targets (iObjectCount = <%d>)\n", i, count);
        tag_t object = objects[i];
        bool isItem = false, isRevision = false;
        status = JOLV_isObjectOfClass(object, "Item", &isItem);
        if (status == 0 && isItem && !job) JOLV_TRACED_CALL(status, ART_ask_latest_rev(objects[i], &object));
        if (status == 0) status = JOLV_isObjectOfClass(object, "ItemRevision", &isRevision);
        if (status == 0 && isRevision) status = relate(jobRevision, object, relationType);
    }
    return status;
}

int write_settings(tag_t form, const Settings& s) {
    int status = 0;
    const struct {
        const char* field;
        const char* value;
    } strings[] = {{"quav_m_job_s_04", s.queueName}, {"quav_m_job_s_05", s.typeList}, {"quav_m_job_s_01", s.user},
                   {"quav_m_job_s_07", s.jobType},   {"quav_m_job_s_08", s.options},  {"quav_m_job_s_09", s.relation},
                   {"quav_m_job_s_03", s.status},    {"quav_m_job_s_02", s.owner},    {"quav_m_job_s_06", s.group}};
    for (const auto& w : strings) {
        JOLV_TRACED_CALL(status, PRV_set_value_string(form, w.field, w.value ? w.value : ""));
        if (status != 0) return status;
    }
    JOLV_TRACED_CALL(status, PRV_set_value_logical(form, "quav_m_job_l_01", s.allTypes));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_set_value_logical(form, "quav_m_job_l_02", s.targetFlag));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_set_value_int(form, "quav_m_job_i_01", 1));
    return status;
}

// Loads, locks, writes and saves the form; after a failure the lock is given up and the form unloaded.
int fill_form(tag_t form, const Settings& s) {
    int status = 0;
    bool locked = false;
    tag_t lockedForm = NULLTAG;
    // The form's lock is given back also when the writing unwinds.
    // Decision D-JI-006: given back on every path
    jolv::ObjectLock formLock(&lockedForm);
    JOLV_TRACED_CALL(status, PRV_load(form));
    if (status == 0) {
        JOLV_TRACED_CALL(status, PRV_refresh(form, true));
        locked = status == 0;
        if (locked) lockedForm = form;
    }
    if (status == 0) status = write_settings(form, s);
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(form));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_refresh(form, false));
    if (status == 0) formLock.given_back();
    if (status != 0) {
        if (locked) PRV_refresh(form, false);
        formLock.given_back();
        PRV_unload(form);
    }
    return status;
}

// The master form of the item filled with the settings; 2010 when the relation type is unknown.
int fill_master_form(tag_t item, const Settings& s, bool* formFailed) {
    int status = 0;
    *formFailed = false;
    tag_t masterFormType = NULLTAG;
    JOLV_TRACED_CALL(status, LNK_find_relation_type(kMasterForm, &masterFormType));
    if (status != 0) return status;
    if (!masterFormType) {
        std::fprintf(stderr, "ERROR: unknown relation type %s\n", kMasterForm);
        char text[1001];
        std::snprintf(text, sizeof text, "Unknown relation type %s\n", kMasterForm);
        DGN_store_error_s1(DGN_severity_error, kGeneralError, text);
        return kGeneralError;
    }
    int count = 0;
    // The list of forms is freed also when the filling unwinds.
    // Decision D-JI-006: given back on every path
    jolv::HpaBlock<tag_t> forms;
    JOLV_TRACED_CALL(status, LNK_list_secondary_objects_only(item, masterFormType, &count, forms.out()));
    if (status == 0 && count > 0) {
        status = fill_form(forms[0], s);
        *formFailed = status != 0;
    }
    return status;
}

// A job item whose form could not be filled is deleted; 919400 names it. Whether it was deleted.
bool delete_job_item(tag_t item, const char* itemId) {
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_refresh(item, true));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_delete(item));
    if (status == 0) DGN_store_error_s1(DGN_severity_error, JOLV_DELETE_JOLVJOB, itemId);
    return status == 0;
}

int create_job_item(int count, const tag_t* objects, tag_t job, const Settings& s) {
    int status = 0;
    tag_t specification = NULLTAG, item = NULLTAG, revision = NULLTAG;
    char itemId[ART_id_size + 1] = "";
    // The new item and revision (made locked) give their locks back on every path, also when a step unwinds; the
    // explicit give-backs below stay the ones that report.
    // Decision D-JI-006: given back on every path
    jolv::ObjectLock itemLock(&item), revisionLock(&revision);
    JOLV_TRACED_CALL(status, LNK_find_relation_type(kSpecification, &specification));
    if (status == 0) JOLV_TRACED_CALL(status, ART_create_item(nullptr, nullptr, kJobItemType, nullptr, &item, &revision));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(item));
    if (status == 0) JOLV_TRACED_CALL(status, ART_ask_id(item, itemId));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_refresh(item, true));
    const bool itemLocked = status == 0;
    if (status == 0 && job) status = relate(revision, job, specification);
    if (status == 0) JOLV_TRACED_CALL(status, PRV_refresh(revision, true));
    const bool revisionLocked = itemLocked && status == 0;
    if (status == 0) status = relate_objects(count, objects, job, revision, specification);
    bool formFailed = false;
    if (status == 0) status = fill_master_form(item, s, &formFailed);
    if (formFailed) {
        // Decision D-JI-564: the revision's lock is given back before its item is deleted (the deletion takes
        // the item's lock alone), and the item's lock when the deletion did not take place
        if (revisionLocked) PRV_refresh(revision, false);
        revisionLock.given_back();
        if (delete_job_item(item, itemId)) itemLock.given_back();
        return status;
    }
    // The job item stays as far as it was made; its locks are given back on every path.
    if (revisionLocked) PRV_refresh(revision, false);
    if (revisionLocked) revisionLock.given_back();
    if (status != 0) {
        if (itemLocked) PRV_refresh(item, false);
        if (itemLocked) itemLock.given_back();
        return status;
    }
    JOLV_TRACED_CALL(status, PRV_refresh(item, false));
    itemLock.given_back();
    return status;
}

}  // namespace

JOLV_TOOLKIT_DOOR(int JOLV_createJobItem(int objectCount, const tag_t* objects, tag_t job, const char* queueName, const char* typeList,
                       logical allTypes, logical targetFlag, const char* relation, const char* jobType,
                       const char* options, const char* user, const char* status, const char* owner,
                       const char* group)) {
    JOLV_FUNCTION_TRACE("JOLV_createJobItem");
    Settings s{queueName, typeList, user, jobType, options, relation, status, owner, group, allTypes, targetFlag};
    int result = create_job_item(objectCount, objects, job, s);
    JOLV_FUNCTION_EXIT();
    return result;
} JOLV_TOOLKIT_END_STATUS
