// Handler utilities: rule-handler targets, the target report, release through a
// temporary process, job deletion and the filing of targets into a folder.
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include "unit_handler_utils.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_handler_utils.h>
#include <jolv/jolv_job_attachments.h>
#include <jolv/jolv_log.h>

#include <velmora/art.h>
#include <velmora/elm.h>
#include <velmora/fld.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/prv.h>

#include <cstring>
#include <ctime>
#include <vector>

namespace {
using jolv::code::kNoTargets;
// Serves workflow rule handlers: it fetches the targets of a job, writes report lines for their
// datasets, runs objects through a short-lived process and puts targets into an existing folder.
// The entry points hand work to the small helpers in front of them and pass a status back, where 0
// means success. Jobs, folders and objects are known only by tags, and no state is kept between
// calls. Changes to stored objects follow a fixed order: take the lock, change, save, then give
// the lock back. The temporary process is removed through the same job deletion that callers can
// use directly.
constexpr size_t kTimeDigits = 20;

const char* yes_no(bool answer) { return answer ? "true" : "false"; }

// Traces the class of each target; the first failing query ends the walk.
int trace_target_classes(int count, const tag_t* targets) {
    // The loop condition tests status as well as the index, so the code of the first failing query
    // is what the caller gets. Targets after that one are not traced.
    int status = 0;
    for (int i = 0; i < count && status == 0; ++i) {
        tag_t type = NULLTAG;
        char className[KND_class_name_size + 1] = "";
        JOLV_TRACED_CALL(status, KND_ask_object_type(targets[i], &type));
        // The class name can be asked only once the type is known, so each query waits for the one
        // before it. The trace counts from 1, so the target at index 0 appears as TARGET[1].
        if (status == 0) JOLV_TRACED_CALL(status, KND_ask_class_name(type, className));
        if (status == 0) JOLV_TRACE("TARGET[%d]: CLASS = [%s]\n", i + 1, className);
    }
    return status;
}

void write_dataset_line(FILE** file, const char* idString, tag_t dataset) {
    // Both buffers start empty, so a column is blank if its query leaves the buffer untouched. The
    // results of the two queries are not checked.
    char name[ELM_name_size + 1] = "";
    char type[ELM_type_size + 1] = "";
    ELM_ask_name(dataset, name);
    ELM_ask_object_type(dataset, type);
    // The columns are id, type and name, each padded on the right to 25 characters. A longer value
    // is printed whole and pushes the later columns along. Without an open file nothing is
    // written, so a caller may walk the targets with no report.
    if (file && *file) std::fprintf(*file, "%-25s %-25s %-25s\n", idString ? idString : "", type, name);
}

// The report lines of the datasets attached to one revision.
int report_revision(tag_t revision, FILE** file) {
    int status = 0;
    jolv::HpaBlock<char> idString;
    ELM_ask_object_id_string(revision, idString.out());
    int count = 0;
    jolv::HpaBlock<ART_attachment_t> attachments;
    // A failing list query leaves its code in status, which keeps the loop from starting and
    // becomes the result.
    JOLV_TRACED_CALL(status, ART_list_all_rev_attachments(revision, &count, attachments.out()));
    for (int i = 0; i < count && status == 0; ++i) {
        bool verdict = false;
        // An attachment whose class cannot be tested is passed over and does not change the
        // result, so one bad attachment does not end the report for the revision.
        if (JOLV_isObjectOfClass(attachments[i].object, "Dataset", &verdict) != 0) continue;
        JOLV_TRACE("verdict:<%s>\n", yes_no(verdict));
        if (verdict) write_dataset_line(file, idString.get(), attachments[i].object);
    }
    return status;
}

// Appends the seconds since 1970 in decimal.
void append_time(char* text) {
    // Twenty characters hold any 64-bit value, sign included, and one more byte holds the
    // terminator. The text is extended in place, so the caller's buffer needs room for the digits
    // behind its present content; the name "rel_" with a time of 1700000000 becomes
    // "rel_1700000000".
    char digits[kTimeDigits + 1] = "";
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(std::time(nullptr)));
    std::strcat(text, digits);
}

// The short form of the traced call leaves the function with the failing code, so the final return
// is reached only after a successful save.
int save_short(tag_t object) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, PRV_save(object));
    return 0;
}

// The first object of that name whose type is "Folder"; 0 when none.
int find_folder(const char* fl_name, tag_t* folder) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> found;
    *folder = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, ELM_find(fl_name, &count, found.out()));
    // The walk ends at the first hit, so with several folders of the same name the order of the
    // search result decides.
    for (int i = 0; i < count && *folder == NULLTAG; ++i) {
        char name[ELM_name_size + 1] = "";
        JOLV_TRACED_CALL(status, ELM_ask_name(found[i], name));
        if (status != 0) return status;
        // The name is compared again, exactly and with regard to case, so a looser match from the
        // search does not count as the folder.
        if (std::strcmp(name, fl_name) != 0) continue;
        char type[ELM_type_size + 1] = "";
        JOLV_TRACED_CALL_SHORT(status, ELM_ask_object_type(found[i], type));
        // The type name must be exactly "Folder"; an object with another type name is passed over
        // even if its name fits.
        if (std::strcmp(type, "Folder") == 0) *folder = found[i];
    }
    return 0;
}

int create_folder(const char* fl_name, const char* description) {
    int status = 0;
    tag_t folder_tag = NULLTAG;
    // A failed creation returns here, so the save that follows always has a folder tag from a
    // successful call.
    JOLV_TRACED_CALL_SHORT(status, FLD_create(fl_name, description, &folder_tag));
    return save_short(folder_tag);
}

// A failed change of the folder gives its lock back (and drops what was not saved).
int release_after_failure(tag_t folder_tag, int status) {
    // The outcome of the refresh goes into its own variable, so a second failure cannot replace
    // the status that the caller is to see.
    int ignored = 0;
    JOLV_TRACED_CALL(ignored, PRV_refresh(folder_tag, false));
    return status;
}

int insert_targets(tag_t job, tag_t folder_tag) {
    int status = 0;
    int targetCount = 0;
    jolv::HpaBlock<tag_t> of_targetList;
    // The targets are read before the folder is locked, so a failure here has no lock to give
    // back.
    JOLV_TRACED_CALL_SHORT(status, JOLV_ask_target_objects(job, &targetCount, of_targetList.out()));
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(folder_tag, true));
    JOLV_TRACED_CALL(status, FLD_insert_instances(folder_tag, targetCount, of_targetList.get(), 0));
    // A failed insertion is reported as 1 and not with its own code, while a failed save on the
    // next line keeps its code. Both paths go through the release, because the folder is locked by
    // then.
    if (status != 0) return release_after_failure(folder_tag, 1);
    if ((status = save_short(folder_tag)) != 0) return release_after_failure(folder_tag, status);
    // This refresh must come after the save, since going back to the unlocked state drops changes
    // that were not saved.
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(folder_tag, false));
    JOLV_TRACED_CALL_SHORT(status, PRV_unload(folder_tag));
    return 0;
}
}  // namespace

extern "C" {

// On success the caller owns the target list and releases it with HPA_free. The job is written
// first and stays set even when a later step fails.
JOLV_TOOLKIT_DOOR(int JOLV_getRHTargetObjects(WKF_rule_message_t msg, tag_t* job, int* count, tag_t** targets)) {
    JOLV_FUNCTION_TRACE("JOLV_getRHTargetObjects");
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, WKF_ask_job(msg.task, job));
    JOLV_TRACED_CALL_SHORT(status, JOLV_ask_target_objects(*job, count, targets));
    JOLV_TRACE("NUMBER OF TARGETS = [%d]\n", *count);
    // A job without targets is an error for a rule handler, with a code of its own, so callers can
    // tell it from a failed query.
    if (*count == 0) {
        JOLV_TRACE("Error WKF_target_object_not_attached! File:%s [Line:%d]\n", JOLV_FILE, __LINE__);
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_getRHTargetObjects");
        return kNoTargets;
    }
    status = trace_target_classes(*count, *targets);
    if (status != 0) {
        // The list was already handed out through the caller's pointer, so it is released here and
        // pointer and count are cleared. After this failure the caller has nothing to free.
        HPA_free(*targets);
        *targets = nullptr;
        *count = 0;
        JOLV_TRACE("Error by exit status! File;%s [Line:%d]\n", JOLV_FILE, __LINE__);
        JOLV_FUNCTION_EXIT_AS("ERROR:JOLV_getRHTargetObjects");
        return status;
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_HasTargetADrawing(tag_t jobtag, FILE** file)) {
    // The return value tells only whether the walk worked. Whether datasets were found shows in
    // the lines written to the file, not in the status.
    int status = 0;
    int nfound = 0;
    jolv::HpaBlock<tag_t> of_targetList;
    JOLV_TRACED_CALL_SHORT(status, JOLV_ask_target_objects(jobtag, &nfound, of_targetList.out()));
    for (int i = 0; i < nfound; ++i) {
        bool answer = false;
        status = JOLV_isObjectOfClass(of_targetList[i], "ItemRevision", &answer);
        JOLV_CONSOLE_CHECK(status);
        JOLV_TRACE("answer:<%s>\n", yes_no(answer));
        // Only item revisions are reported; other targets are skipped. The answer is reset for
        // each target, so an earlier hit cannot carry over.
        if (!answer) continue;
        if ((status = report_revision(of_targetList[i], file)) != 0) return status;
    }
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_addReleaseStatusWithTmpJob(int ObjCount, tag_t* ObjectList, char* szJobName, const char* szProcedureName)) {
    JOLV_FUNCTION_TRACE("JOLV_addReleaseStatusWithTmpJob");
    int status = 0;
    JOLV_TRACE("ObjCount        = %d\n", ObjCount);
    JOLV_TRACE("ObjectList      = %p\n", static_cast<void*>(ObjectList));
    JOLV_TRACE("szJobName       = %s\n", szJobName);
    JOLV_TRACE("szProcedureName = %s\n", szProcedureName ? szProcedureName : "");
    // This changes the caller's buffer, which must be writable and have room for the digits. The
    // name is extended before the template is looked up, so it stays changed even when that lookup
    // fails.
    append_time(szJobName);
    JOLV_TRACE("job name <%s>\n", szJobName);
    tag_t process_template = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, WKF_find_process_template(szProcedureName, &process_template));
    // One entry per object marks each as a target of the process. A negative count gives an empty
    // list instead of turning into a huge unsigned size.
    std::vector<int> types(ObjCount > 0 ? static_cast<size_t>(ObjCount) : 0, WKF_target_attachment);
    tag_t tTmpJob = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_create_process(szJobName, "", process_template, ObjCount, ObjectList, types.data(),
                                                &tTmpJob));
    if (status != 0) return 1;
    // The process is needed only for the run of its template, so it is deleted as soon as it has
    // been created. A failure of either step is reported as 1.
    if (JOLV_deleteJob(tTmpJob) != 0) return 1;
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_deleteJob(tag_t tJob)) {
    JOLV_FUNCTION_TRACE("JOLV_deleteJob");
    int status = 0;
    JOLV_TRACE("Job = %d\n", static_cast<int>(tJob));
    bool lverdict = false;
    JOLV_TRACED_CALL_SHORT(status, KDB_instance_exists(tJob, &lverdict));
    // A job that is already gone counts as deleted and gives 0, so a repeated call does no harm to
    // the caller's flow.
    if (!lverdict) {
        JOLV_TRACE("Job does not exist, nothing to delete!");
        return 0;
    }
    // The modify lock must be held before the deletion, so a failure to get it ends the call with
    // the job left in place.
    JOLV_TRACED_CALL(status, KDB_refresh_instances(1, &tJob, NULLTAG, KDB_modify_lock));
    if (status != 0) return status;
    JOLV_TRACED_CALL_SHORT(status, PRV_delete(tJob));
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_moveTargetToFolder(tag_t job, const char* fl_name, const char* description)) {
    JOLV_FUNCTION_TRACE("JOLV_moveTargetToFolder");
    JOLV_TRACE("folder:<%s> description:<%s>\n", fl_name ? fl_name : "", description ? description : "");
    // A null or empty name is refused with 1 before any query, since it cannot name a folder.
    if (!fl_name || !*fl_name) return 1;
    tag_t folder_tag = NULLTAG;
    int status = find_folder(fl_name, &folder_tag);
    if (status != 0) return status;
    if (folder_tag == NULLTAG) return create_folder(fl_name, description);
    if ((status = insert_targets(job, folder_tag)) != 0) return status;
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
