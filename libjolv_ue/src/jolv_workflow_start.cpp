// The workflow start after revision operations. Each row of JOLV_WORKFLOWS_BY_TYPE is
// "type;workflow[;action]": the first row whose type is the new object's type or one of its supertypes and whose
// action (when it has one) is the operation's, compared without regard to case, names the process template
// that starts, with the object as its one target. The rows are read once per process.
#include <jolv/jolv_class_test.h>
#include <jolv/jolv_condition_tasks.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>
#include <jolv/jolv_ue_actions.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/wkf.h>

#include <cstring>

#include "message_arguments.hpp"
#include "ue_blocks.hpp"
#include "workflow_start.hpp"

namespace {

constexpr const char* JOLV_WORKFLOWS_BY_TYPE = "JOLV_WORKFLOWS_BY_TYPE";
// The platform's administration account, which never starts workflows.
constexpr const char* kAdministrationAccount = "velmadm";

// The rows of the process.
struct WorkflowRows {
    bool read = false;
    int count = 0;
    char** values = nullptr;
};
WorkflowRows g_rows;

void release_rows() {
    jolv::free_text_array(g_rows.count, g_rows.values);
    g_rows = WorkflowRows{};
}

// Whether the split row applies to the object and the action; the status of the type test.
int row_matches(tag_t object, int count, char** words, const char* action, bool* matches) {
    *matches = false;
    bool isType = false;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(object, words[0], &isType, true));
    if (status != 0 || !isType) return status;
    *matches = count == 2 || (action && jolv::iequals(words[2], action));
    return status;
}

int start_process(tag_t object, const char* workflow, const char* name, tag_t* job) {
    int status = 0;
    tag_t processTemplate = NULLTAG;
    const int attachmentType = WKF_target_attachment;
    JOLV_TRACED_CALL(status, WKF_find_process_template(workflow, &processTemplate));
    if (status == 0)
        JOLV_TRACED_CALL(status, WKF_create_process(name, "", processTemplate, 1, &object, &attachmentType, job));
    return status;
}

// The new revision of a message that hands over a tag, then the texts, then a pointer to the new revision's tag;
// the null tag for a null pointer.
tag_t new_revision_after(va_list args, int texts) {
    va_list list;
    va_copy(list, args);
    (void)va_arg(list, tag_t);  // the source revision
    for (int i = 0; i < texts; ++i) (void)va_arg(list, const char*);
    tag_t* pointer = va_arg(list, tag_t*);
    va_end(list);
    return pointer ? *pointer : NULLTAG;
}

}  // namespace

int GetWorkflowBasedOnType(tag_t object, char** workflow, const char* action) {
    *workflow = nullptr;
    int status = 0;
    if (!g_rows.read) {
        g_rows.read = true;
        // settings: JOLV_WORKFLOWS_BY_TYPE
        JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(JOLV_WORKFLOWS_BY_TYPE, &g_rows.count, &g_rows.values));
    }
    bool matched = false;
    for (int i = 0; status == 0 && !matched && i < g_rows.count; ++i) {
        int n = 0;
        char** words = nullptr;
        JOLV_TRACED_CALL(status, JOLV_splitItemString(g_rows.values[i], ";", &n, &words));
        // Decision D-UE-616: the splitter's answers of exhausted memory (-1, 1) are 2002 on the error stack
        if (status != 0) status = jolv::ue::no_memory();
        if (status == 0) {
            JOLV_TRACE("current entry=%s; words=%d\n", g_rows.values[i] ? g_rows.values[i] : "", n);
            if (n >= 2) status = row_matches(object, n, words, action, &matched);
            if (status == 0 && matched) {
                *workflow = JOLV_CopyString(words[1]);
                // Decision D-UE-616: a copy that finds no memory stores 2002 too
                if (!*workflow) status = jolv::ue::no_memory();
            }
        }
        jolv::free_text_array(n, words);
    }
    if (JOLV_IsLocPrefCacheDisabled()) release_rows();
    return status;
}

int StartWorkflowForRevision(tag_t object, const char* action) {
    JOLV_FUNCTION_TRACE("StartWorkflowForRevision");
    // Decision D-UE-093: the texts read are held by owners, freed also when the start unwinds
    jolv::HpaText userName, workflow, objectString;
    tag_t user = NULLTAG;
    int status = 0;
    JOLV_TRACED_CALL(status, KDB_get_user(&userName.slot(), &user));
    if (status == 0 && userName && std::strcmp(userName.get(), kAdministrationAccount) == 0) {
        JOLV_WARNING("User <%s> is not allowed to start workflows!\n", kAdministrationAccount);
        JOLV_FUNCTION_EXIT();
        return status;
    }
    if (status == 0) JOLV_TRACED_CALL(status, GetWorkflowBasedOnType(object, &workflow.slot(), action));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_string(object, "object_string", &objectString.slot()));
    if (!workflow.get() || !*workflow.get()) {
        JOLV_TRACE("No workflow found for %s\n", objectString.c_str());
    } else {
        tag_t job = NULLTAG;
        if (status == 0) status = start_process(object, workflow.get(), objectString.c_str(), &job);
        // Decision D-UE-099: the new job, locked by the session that made it, is given back when the start ends
        jolv::ObjectLock jobLock(job);
        if (job != NULLTAG) jobLock.taken();
        if (status == WKF_ERR_ALREADY_IN_PROCESS) {
            DGN_clear_last_error(WKF_ERR_ALREADY_IN_PROCESS);
            status = 0;
            JOLV_WARNING("SKIPPING: workflow not started: revision is already in a workflow!\n");
        } else if (status == 0 && job != NULLTAG) {
            JOLV_TRACED_CALL(status, JOLV_refresh_entire_job(job));
        }
    }
    JOLV_FUNCTION_EXIT();
    return status;
}

JOLV_METHOD_ACTION_DOOR(int JOLV_UE_PostCopyRev(HKS_message_s* /*message*/, va_list args)) {
    JOLV_TRACE("JOLV_UE_PostCopyRev\n");
    tag_t revision = new_revision_after(args, 1);  // the new revision id
    return revision == NULLTAG ? 0 : StartWorkflowForRevision(revision, "Revise");
} JOLV_METHOD_ACTION_END

JOLV_METHOD_ACTION_DOOR(int JOLV_UE_PostCreateFromRev(HKS_message_s* /*message*/, va_list args)) {
    JOLV_TRACE("JOLV_UE_PostCreateFromRev\n");
    tag_t revision = new_revision_after(args, 4);  // item id, revision id, name, description
    return revision == NULLTAG ? 0 : StartWorkflowForRevision(revision, "SaveAs");
} JOLV_METHOD_ACTION_END

JOLV_METHOD_ACTION_DOOR(int JOLV_UE_PostCreateRev(HKS_message_s* /*message*/, va_list args)) {
    JOLV_TRACE("JOLV_UE_PostCreateRev\n");
    va_list list;
    va_copy(list, args);
    tag_t revision = va_arg(list, tag_t);
    int isNew = va_arg(list, int);  // the one-byte logical, promoted
    va_end(list);
    if (revision == NULLTAG) {
        JOLV_TRACE("JOLV_UE_PostCreateRev:*p_tNewRev = NULLTAG\n");
        return 0;
    }
    JOLV_TRACE("ROMB_Save_msg flag isNew: %d\n", isNew ? 1 : 0);
    return isNew ? StartWorkflowForRevision(revision, "New") : 0;
} JOLV_METHOD_ACTION_END

JOLV_METHOD_ACTION_DOOR(int JOLV_UE_PostDeepCopy(HKS_message_s* /*message*/, va_list args)) {
    JOLV_TRACE("JOLV_UE_PostDeepCopy\n");
    tag_t copied = jolv::ue::first_object(args);
    return copied == NULLTAG ? 0 : StartWorkflowForRevision(copied, nullptr);
} JOLV_METHOD_ACTION_END
