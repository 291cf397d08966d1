// The status manager's own actions on an object: forms filled from their form sections, secondary
// datasets deleted with every version, and the workflow started.
#include "jolv_statmgr.hpp"

#include "jolv_list_entries.hpp"
#include "status_locks.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_fct_copyrev.h>
#include <jolv/jolv_forms.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/cko.h>
#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/stu.h>
#include <velmora/wkf.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

using namespace jolv::statmgr;
using jolv::HpaBlock;

namespace {

// The form keys in the order they are applied, each with the kind of the form-value function.
struct FormKey {
    // Base name of the ini key. SetDefaultValuesByForm1 also reads the same name with "OnEmpty"
    // added, so a new row here brings two keys with it.
    const char* key;
    // Handed on unchanged to JOLV_SetFormValue_byType. SetDefault and SetActRevId share "Value",
    // because the latter's field list is first rewritten into field=value entries.
    const char* kind;
};
// SetDefaultValuesByForm1 recognises "SetActRevId" by its text, so renaming it here alone would
// send the bare field names on as values.
const FormKey kFormKeys[] = {{"SetDefault", "Value"},       {"SetActUserId", "UserId"},
                             {"SetActUserName", "UserName"}, {"SetActDate", "Str_Date"},
                             {"SetActDateDate", "Date_Date"}, {"Del_Date", "Del_Date"},
                             {"SetActRevId", "Value"},        {"SetActGroup", "Group"}};

// Serves log messages only: a failing call is traced but not passed on, and the buffer starts
// empty so that there is a string to return.
std::string NameOf(tag_t object) {
    char name[ELM_name_size + 1] = "";
    int status = 0;
    JOLV_TRACED_CALL(status, ELM_ask_name(object, name));
    return name;
}

// SetActRevId: its fields get the object's revision id as "Value" entries; an object that is no item
// revision has none.
std::string RevisionIdEntries(tag_t object, const std::string& fields) {
    std::vector<std::string> names = JOLV_ListEntries(fields.c_str());
    // Leaves before any platform call, so a section without this key costs no lookup and writes no
    // warning.
    if (names.empty()) return "";
    bool revision = false;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(object, "ItemRevision", &revision));
    HpaBlock<char> revId;
    // Asked only after the class test has succeeded and said yes; a failure here ends in the same
    // warning and empty result as an object of another class.
    if (status == 0 && revision) JOLV_TRACED_CALL(status, PRV_ask_value_string(object, "item_revision_id", revId.out()));
    if (status != 0 || !revision || !revId.get()) {
        JOLV_WARNING("SetActRevId: %s has no revision id, nothing written\n", NameOf(object).c_str());
        return "";
    }
    std::string entries;
    // Fields F1 and F2 on revision 002 give "F1=002;F2=002;".
    for (const std::string& field : names) entries += field + "=" + revId.get() + ";";
    return entries;
}

// One entry of DeleteDatasets: the relation type and the type filter ("*" for any).
struct DeletionEntry {
    std::string relation, filter;
};
// Splits at the first point only: "RelA.TypeB" gives relation RelA and filter TypeB, and
// "RelA.B.C" gives filter "B.C". Without a point the filter is empty, which is not the same as
// "*".
DeletionEntry SplitDeletionEntry(const std::string& entry) {
    size_t point = entry.find('.');
    if (point == std::string::npos) return {entry, ""};
    return {entry.substr(0, point), entry.substr(point + 1)};
}

// The relation records of the object over the entry's relation whose secondary passes the filter, with
// the secondary's type name. 0 or the status of the first failing call.
int RecordsToDelete(tag_t object, const DeletionEntry& entry, std::vector<LNK_relation_t>* records,
                    std::vector<std::string>* types) {
    // Both vectors are appended to, never cleared, so callers pass fresh ones. After a failure
    // they may hold the records found up to then.
    int status = 0, count = 0;
    tag_t relationType = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, LNK_find_relation_type(entry.relation.c_str(), &relationType));
    HpaBlock<LNK_relation_t> list;
    JOLV_TRACED_CALL_SHORT(status, LNK_list_secondary_objects(object, relationType, &count, list.out()));
    for (int i = 0; i < count; ++i) {
        char type[ELM_type_size + 1] = "";
        // With "*" the type is not asked for at all, so the name stored for such a record is the
        // empty string.
        if (entry.filter != "*") {
            JOLV_TRACED_CALL_SHORT(status, ELM_ask_object_type(list[i].secondary, type));
            // The whole name must be equal, case included; a parent type or a part of the name
            // does not pass.
            if (entry.filter != type) continue;
        }
        // Pushed together, so that index i means the same record in both vectors. The record is
        // copied because the list's memory goes when this function returns.
        records->push_back(list[i]);
        types->push_back(type);
    }
    return 0;
}

// StartJob through the short wrapper, whose lines log its failure; the status is handed back.
// Decision D-SE-061: a refused workflow does not end the action pass.
int TracedStartJob(CJOLV_StatusManager& manager, tag_t object, const char* section) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, manager.StartJob(object, section));
    return 0;
}

}  // namespace

// The object's class decides where the forms come from, and each form is filled from a section of
// its own, named after the object's section. For section P_Doc, the entry MasterForm of an item
// leads to P_Doc_MasterForm and the entry Ref1 of a dataset to P_Doc_Ref1.
int CJOLV_StatusManager::SetAttributes(const char* cSection, tag_t tagObj) {
    int status = 0;
    tag_t classId = NULLTAG;
    HpaBlock<char> className;
    JOLV_TRACED_CALL_SHORT(status, KDB_class_of_instance(tagObj, &classId));
    JOLV_TRACED_CALL_SHORT(status, KDB_name_of_class(classId, className.out()));
    // A missing class name becomes the empty string, which fits neither branch below, so the
    // entries are passed over.
    const std::string cls = className.get() ? className.get() : "";
    const std::string section = cSection;
    for (const std::string& entry : JOLV_ListEntries(StatusManagerValue(section, "SetAttributes").c_str())) {
        tag_t form = NULLTAG;
        std::string formSection;
        // Compared with the exact class name; an object whose class has another name falls through
        // to the last branch and is skipped without a message.
        if (cls == "Item" || cls == "ItemRevision") {
            if (entry != "MasterForm") {
                JOLV_WARNING("Form:%s not supported\n", entry.c_str());
                continue;
            }
            JOLV_TRACED_CALL_SHORT(status, JOLV_GetMasterForm(tagObj, &form));
            formSection = section + "_MasterForm";
        } else if (cls == "Dataset") {
            int found = 0;
            // The status goes into its own variable and does not end the loop: the form tag
            // decides, and an entry without a form is logged and left while the next ones are
            // still applied.
            JOLV_TRACED_CALL(found, JOLV_GetNamedRefForm(tagObj, entry.c_str(), &form, true, nullptr));
            if (form == NULLTAG) {
                JOLV_ERROR("NamedRefForm:%s not found and cant create\n", entry.c_str());
                continue;
            }
            formSection = section + "_" + entry;
        } else {
            continue;
        }
        JOLV_TRACED_CALL_SHORT(status, SetDefaultValuesByForm1(formSection.c_str(), tagObj, form));
    }
    return 0;
}

// The form is refreshed for change, filled key by key, saved once and refreshed back. The fields
// come from the section's keys, while tagObj supplies what depends on the object, such as the
// revision id.
int CJOLV_StatusManager::SetDefaultValuesByForm1(const char* cNextSection, tag_t tagObj, tag_t tagForm) {
    JOLV_DEBUG("SetDefaultValuesByForm1\n");
    int status = 0;
    jolv_se::PrvLock lock(tagForm);
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(tagForm, true));
    // Told only after the refresh succeeded, and given_back only after the save, so the guard
    // regards the form as held exactly between the two; a failing save returns with it still
    // marked as taken.
    lock.taken();
    const std::string section = cNextSection;
    for (const FormKey& k : kFormKeys) {
        // The plain key comes first, then its OnEmpty twin: SetDefault, SetDefaultOnEmpty,
        // SetActUserId and so on, 16 lookups for the eight rows. The flag tells the form-value
        // function which of the two it is serving.
        for (bool onEmpty : {false, true}) {
            std::string key = std::string(k.key) + (onEmpty ? "OnEmpty" : "");
            std::string values = StatusManagerValue(section, key.c_str());
            // Applies to the OnEmpty twin as well. The id is read from tagObj, not from the form,
            // so it must be replaced here, before the values reach the form function.
            if (std::string(k.key) == "SetActRevId") values = RevisionIdEntries(tagObj, values);
            JOLV_SetFormValue_byType(tagForm, tagObj, values.c_str(), k.kind, onEmpty);
        }
    }
    JOLV_TRACED_CALL_SHORT(status, PRV_save(tagForm));
    lock.given_back();
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(tagForm, false));
    return status;
}

// Runs in the test pass over the same key and the same RecordsToDelete as DeleteDatasets, so a
// checked-out dataset refuses the whole process before the attribute pass has changed anything.
// Both must go on selecting alike, or a dataset could reach deletion unchecked.
int CJOLV_StatusManager::CheckDatasetsToDelete(const std::string& section, tag_t tagObj) {
    int status = 0;
    for (const std::string& entry : JOLV_ListEntries(StatusManagerValue(section, "DeleteDatasets").c_str())) {
        std::vector<LNK_relation_t> records;
        std::vector<std::string> types;
        JOLV_TRACED_CALL_SHORT(status, RecordsToDelete(tagObj, SplitDeletionEntry(entry), &records, &types));
        for (const LNK_relation_t& record : records) {
            bool dataset = false;
            JOLV_TRACED_CALL_SHORT(status, JOLV_isObjectOfClass(record.secondary, "Dataset", &dataset));
            // DeleteDatasetRelation leaves other classes alone too, so their check-out state does
            // not matter.
            if (!dataset) continue;
            logical checkedOut = false;
            JOLV_TRACED_CALL_SHORT(status, CKO_is_checked_out(record.secondary, &checkedOut));
            if (!checkedOut) continue;
            char type[ELM_type_size + 1] = "";
            // Asked again because the collected name is empty under "*". It only feeds the
            // message, so a failure here does not replace the refusal below.
            JOLV_TRACED_CALL(status, ELM_ask_object_type(record.secondary, type));
            JOLV_ERROR("Frg prozess fail: %s %s is checked out\n", type, NameOf(record.secondary).c_str());
            // Refuse also clears m_bActive, after which ProcessObject returns at once for whatever
            // it is still called on.
            return Refuse(kStatusCheckedOut);
        }
    }
    return 0;
}

int CJOLV_StatusManager::DeleteDatasets(const char* cSection, tag_t tagObj) {
    int status = 0;
    for (const std::string& entry : JOLV_ListEntries(StatusManagerValue(cSection, "DeleteDatasets").c_str())) {
        const DeletionEntry split = SplitDeletionEntry(entry);
        // Created anew for each entry, since the object is locked and given back once per entry.
        // The records are read while the lock is held.
        jolv_se::PrvLock lock(tagObj);
        JOLV_TRACED_CALL_SHORT(status, PRV_lock(tagObj));
        lock.taken();
        std::vector<LNK_relation_t> records;
        std::vector<std::string> types;
        JOLV_TRACED_CALL_SHORT(status, RecordsToDelete(tagObj, split, &records, &types));
        for (size_t i = 0; i < records.size(); ++i) {
            if (split.filter == "*")
                JOLV_DEBUG("Delete Dataset %d\n", static_cast<int>(i));
            else
                JOLV_DEBUG("Delete Dataset %d %s\n", static_cast<int>(i), types[i].c_str());
            // The result is not used: a dataset that cannot be deleted does not keep the following
            // records from being tried.
            DeleteDatasetRelation(records[i]);
        }
        lock.given_back();
        JOLV_TRACED_CALL_SHORT(status, PRV_refresh(tagObj, false));
    }
    return 0;
}

// The relation is removed first, then the dataset with its revisions. If that second step fails,
// the relation is built again from the values in the record, which is why the record must be a
// copy that outlives the deletion.
int CJOLV_StatusManager::DeleteDatasetRelation(const LNK_relation_t& relation) {
    int status = 0;
    bool dataset = false;
    JOLV_TRACED_CALL_SHORT(status, JOLV_isObjectOfClass(relation.secondary, "Dataset", &dataset));
    if (!dataset) {
        JOLV_WARNING("DeleteDatasets: %s is no dataset, not deleted\n", NameOf(relation.secondary).c_str());
        return 0;
    }
    // A failure returns here, with the dataset still untouched and nothing to restore.
    JOLV_TRACED_CALL_SHORT(status, LNK_delete_relation(relation.relation));
    PRV_unload(relation.secondary);
    // The long form is needed: the short one would return on failure and skip the restoring below.
    JOLV_TRACED_CALL(status, DSK_delete_all_dataset_revs(relation.secondary));
    if (status == 0) return 0;
    // Nothing is left orphaned: the dataset keeps its relation.
    int restored = 0;
    // The guard is given the address, not the value, so it must be declared before the tag is
    // filled and sees what LNK_create_relation writes there.
    tag_t again = NULLTAG;
    // Decision D-SE-660: the restored relation's lock (its maker's) is given back, saved or not
    jolv::ObjectLock relationLock(&again);
    JOLV_TRACED_CALL(restored, LNK_create_relation(relation.primary, relation.secondary, relation.relation_type,
                                                   relation.user_data, &again));
    // The restoring has its own status, so that the caller gets the reason the deletion failed and
    // not the outcome of the repair.
    if (restored == 0) JOLV_TRACED_CALL(restored, LNK_save_relation(again));
    JOLV_ERROR("DeleteDatasets: dataset %s not deleted (status %d), its relation kept\n",
               NameOf(relation.secondary).c_str(), status);
    return status;
}

// Does nothing and answers 0 when the section names no template. Otherwise it finds the template,
// creates the process with the object as its one attachment, and refreshes the new job.
int CJOLV_StatusManager::StartJob(tag_t tagObj, const char* cSection) {
    const std::string section = cSection;
    const std::string templateName = StatusManagerValue(section, "StartJob");
    if (templateName.empty()) return 0;
    // The prefix is followed by the seconds since 1970: without a JobPrefix key, time 1700000000
    // gives STATMGR_1700000000.
    const std::string jobName = StatusManagerValue(section, "JobPrefix", "STATMGR_") +
                                std::to_string(static_cast<std::int32_t>(std::time(nullptr)));
    JOLV_TRACE("Job name <%s>\n", jobName.c_str());
    int status = 0;
    tag_t processTemplate = NULLTAG, job = NULLTAG;
    int attachmentType = 1;  // target
    JOLV_TRACED_CALL_SHORT(status, WKF_find_process_template(templateName.c_str(), &processTemplate));
    // The count 1 covers both arrays, the object and its attachment type; attaching more objects
    // means extending the two together. The section name goes along as the second text.
    JOLV_TRACED_CALL_SHORT(status, WKF_create_process(jobName.c_str(), cSection, processTemplate, 1, &tagObj,
                                                      &attachmentType, &job));
    JOLV_TRACED_CALL_SHORT(status, STU_refresh_job(job));
    return status;
}

// A workflow that cannot be started does not end the action pass (the platform refuses a second one on an
// object that rules leading back reach again under another section): the others are started all the
// same, and the first such status is kept for the pass.
void CJOLV_StatusManager::StartJobAndGoOn(tag_t tagObj, const std::string& section) {
    const int status = TracedStartJob(*this, tagObj, section.c_str());
    // Starts answering 0, 5 and 7 leave 5 here. Process clears the field when a pass begins and
    // returns it ahead of the pass's own status.
    if (status != 0 && firstJobFailure_ == 0) firstJobFailure_ = status;
}
