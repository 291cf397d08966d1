// Release levels of a job and the reviewers of a level.
#include <jolv/jolv_text.h>
#include <jolv/jolv_hpa_block.h>
#include "unit_wkftool.hpp"

#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_release_levels.h>

#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/wkf.h>

#include <cstring>

namespace {
// Picks one review task of a job, by displayed name or by state, and lists the members behind its
// signoffs. The path runs from the job over its review tasks to one level, then to that level's
// select-signoff-team subtask, its signoff attachments and their members. The queries for one
// member type chain JOLV_find_release_level and JOLV_ask_task_reviewers, while JOLV_ask_reviewers
// walks the path itself and takes every type. Intermediate lists belong to local holders; the
// result arrays pass to the caller.
constexpr size_t kNameBuffer = WKF_name_size + 1;
constexpr const char* kSelectSignoffTeam = "select-signoff-team";

// The displayed name of a task into a buffer of 129 bytes.
int ask_display_name(tag_t task, char* name) {
    int status = 0;
    jolv::HpaText spObjectName;
    JOLV_TRACED_CALL(status, PRV_UIF_ask_value(task, "object_name", &spObjectName.slot()));
    // The buffer is written only after a successful query, so both callers put the empty text into
    // it beforehand.
    if (status == 0) jolv::copy_bounded(name, kNameBuffer, spObjectName.get());
    return status;
}

// The first task of the list in that state; 0 when none.
int first_in_state(int count, const tag_t* tasks, int wanted, tag_t* found) {
    int status = 0;
    // The walk ends at the first hit, the first failing query or the end of the list. The found
    // tag must be NULLTAG on entry, otherwise no task is looked at.
    for (int i = 0; i < count && status == 0 && *found == NULLTAG; ++i) {
        int state = 0;
        JOLV_TRACED_CALL(status, WKF_ask_state(tasks[i], &state));
        if (status == 0 && state == wanted) *found = tasks[i];
    }
    return status;
}

const char* member_type_text(int type) {
    // A type other than undefined or resource pool reads as GROUPMEMBER.
    if (type == SIGNOFF_UNDEFINED) return "UNDEFINED";
    return type == SIGNOFF_RESOURCEPOOL ? "RESOURCEPOOL" : "GROUPMEMBER";
}

// The slots are not initialized, so only those a caller has filled may be read.
template <class T> T* alloc_array(int n) { return static_cast<T*>(HPA_alloc(sizeof(T) * static_cast<size_t>(n))); }

// Members, types and (when asked) signoffs of the signoffs that pass the filter; freed with the holder unless
// handed out, so a walk that unwinds gives them back.
// Decision D-TK-151: the reviewer arrays are freed when their walk unwinds
struct ReviewerArrays {
    // The three arrays run in parallel: one index means the same signoff in each, and the count
    // holds for all. The signoffs stay empty when they were not asked for.
    jolv::HpaBlock<tag_t> members;
    jolv::HpaBlock<int> types;
    jolv::HpaBlock<tag_t> signoffs;
    int count = 0;
};

int collect_reviewers(int n, const tag_t* signoffList, bool withSignoffs, int filter, ReviewerArrays* out) {
    // Room for all n signoffs is made up front, so the writes below need no bounds check: the
    // count cannot pass n.
    out->members.reset(alloc_array<tag_t>(n));
    out->types.reset(alloc_array<int>(n));
    if (withSignoffs) out->signoffs.reset(alloc_array<tag_t>(n));
    if (!out->members || !out->types || (withSignoffs && !out->signoffs)) return HPA_ERR_NO_MEMORY;
    int status = 0;
    for (int i = 0; i < n && status == 0; ++i) {
        int type = SIGNOFF_UNDEFINED;
        tag_t member = NULLTAG;
        JOLV_TRACED_CALL(status, PRV_refresh(signoffList[i], false));
        if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_signoff_member(signoffList[i], &member, &type));
        // This serves two cases: after a failure the loop condition ends the walk, while a signoff
        // without a member is passed over and the walk goes on.
        if (status != 0 || member == NULLTAG) continue;
        if (type == SIGNOFF_UNDEFINED) JOLV_TRACE("Found Member[%d]=SIGNOFF_UNDEFINED\n", i);
        else JOLV_TRACE("Found Member[%d]=SIGNOFF_%s\n", i, member_type_text(type));
        // SIGNOFF_UNDEFINED as the filter lets every type through. With the types group member,
        // resource pool, group member and the filter SIGNOFF_GROUPMEMBER, signoffs 0 and 2 land in
        // slots 0 and 1 and the count ends at 2.
        if (filter != SIGNOFF_UNDEFINED && filter != type) {
            JOLV_TRACE("Member[%d] does not match filter\n", i);
            continue;
        }
        if (withSignoffs) out->signoffs[out->count] = signoffList[i];
        out->members[out->count] = member;
        out->types[out->count] = type;
        ++out->count;
    }
    return status;
}

// Appends one tag to an HPA array that grows by one tag for each.
int append_tag(tag_t tag, int* count, tag_t** list) {
    size_t size = sizeof(tag_t) * static_cast<size_t>(*count + 1);
    // The first tag finds a null list and needs a fresh allocation; later ones enlarge the array.
    // List and count must therefore start as null and 0.
    void* grown = *list ? HPA_realloc(*list, size) : HPA_alloc(size);
    // List and count are still unchanged here, so the caller keeps the tags gathered before.
    if (!grown) return HPA_ERR_NO_MEMORY;
    *list = static_cast<tag_t*>(grown);
    (*list)[(*count)++] = tag;
    return 0;
}

int ask_signoffs(tag_t task, int* count, jolv::HpaBlock<tag_t>* signoffs) {
    int status = 0;
    JOLV_TRACED_CALL(status, WKF_ask_attachments(task, WKF_signoff_attachment, count, signoffs->out()));
    JOLV_TRACE("iSignoffCount=%d\n", *count);
    return status;
}

// The count line is used as a trace format and must take exactly one int.
int ask_reviewers_of_type(tag_t tJob, const char* name, int type, int* count, tag_t** list, const char* countLine) {
    *count = 0;
    *list = nullptr;
    int status = JOLV_ask_reviewers_by_type(tJob, name, type, count, list);
    JOLV_TRACE(countLine, *count);
    return status;
}
}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_find_release_level(tag_t tJob, const char* spReleaseLevelName, tag_t* tReleaseLevel)) {
    JOLV_FUNCTION_TRACE("JOLV_find_release_level");
    int status = 0;
    *tReleaseLevel = NULLTAG;
    JOLV_TRACE("search for release level name=%s\n", spReleaseLevelName ? spReleaseLevelName : "");
    int iTaskListCount = 0;
    jolv::HpaBlock<tag_t> tpTaskList;
    JOLV_TRACED_CALL(status, WKF_get_type_tasks(tJob, eWKFReviewTask, &iTaskListCount, tpTaskList.out()));
    JOLV_TRACE("iTaskListCount=%d\n", iTaskListCount);
    // A job without a matching level gives status 0 and NULLTAG, so callers have to check both. Of
    // several levels with the same name the first one wins.
    for (int i = 0; status == 0 && i < iTaskListCount && *tReleaseLevel == NULLTAG; ++i) {
        char name[kNameBuffer] = "";
        status = ask_display_name(tpTaskList[i], name);
        if (status != 0) break;
        JOLV_TRACE("WKFReviewTask[%d]=%s\n", i, name);
        // The comparison is exact, including letter case. A null name matches nothing, though the
        // tasks are still read and traced.
        if (spReleaseLevelName && std::strcmp(name, spReleaseLevelName) == 0) {
            *tReleaseLevel = tpTaskList[i];
            JOLV_TRACE("found release level named %s\n", name);
        }
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ask_current_release_level(tag_t tJob, tag_t* tReleaseLevel, char* spCurrentReleaseLevelName)) {
    JOLV_FUNCTION_TRACE("JOLV_ask_current_release_level");
    int status = 0;
    // The caller's buffer needs kNameBuffer bytes, the bound that ask_display_name copies with.
    spCurrentReleaseLevelName[0] = '\0';
    *tReleaseLevel = NULLTAG;
    int iTaskListCount = 0;
    jolv::HpaBlock<tag_t> tpTaskList;
    JOLV_TRACED_CALL(status, WKF_get_type_tasks(tJob, eWKFReviewTask, &iTaskListCount, tpTaskList.out()));
    JOLV_TRACE("iTaskListCount=%d\n", iTaskListCount);
    tag_t found = NULLTAG;
    if (status == 0) status = first_in_state(iTaskListCount, tpTaskList.get(), WKF_started, &found);
    // Pending tasks count only when the whole list holds no started one: for the states pending,
    // started the second task is the current level.
    if (status == 0 && found == NULLTAG) status = first_in_state(iTaskListCount, tpTaskList.get(), WKF_pending, &found);
    if (status == 0 && found != NULLTAG) {
        // The level is handed out only once its name is read, so a failure here leaves NULLTAG.
        // With no started or pending task the result is NULLTAG, an empty name and status 0.
        status = ask_display_name(found, spCurrentReleaseLevelName);
        if (status == 0) {
            *tReleaseLevel = found;
            JOLV_TRACE("spCurrentReleaseLevelName=%s\n", spCurrentReleaseLevelName);
        }
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ask_current_release_level_name(tag_t tJob, char* spCurrentReleaseLevelName)) {
    JOLV_FUNCTION_TRACE("JOLV_ask_current_release_level_name");
    int status = 0;
    // Needed only because the called function writes its level unconditionally; the tag is
    // dropped.
    tag_t level = NULLTAG;
    JOLV_TRACED_CALL(status, JOLV_ask_current_release_level(tJob, &level, spCurrentReleaseLevelName));
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ask_task_reviewers(tag_t tReviewTaskOrSubtask, int* iReviewersCount, tag_t** ReviewersList,
                            int** ReviewerTypeList, tag_t** SignoffsList, int signoffType)) {
    int status = 0;
    *iReviewersCount = 0;
    *ReviewersList = nullptr;
    *ReviewerTypeList = nullptr;
    if (SignoffsList) *SignoffsList = nullptr;
    tag_t task = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_ask_sub_task(tReviewTaskOrSubtask, kSelectSignoffTeam, &task));
    if (status != 0) return status;
    // Without a subtask of that name the signoffs are read from the given task itself, so a caller
    // may pass the subtask directly.
    if (task == NULLTAG) task = tReviewTaskOrSubtask;
    if (task == NULLTAG) return 0;
    int n = 0;
    jolv::HpaBlock<tag_t> signoffs;
    // Leaving here with no signoffs keeps the null arrays and count 0, and guarantees
    // collect_reviewers a positive n.
    if ((status = ask_signoffs(task, &n, &signoffs)) != 0 || n <= 0) return status;
    ReviewerArrays found;
    // The arrays are handed out whatever the status. If the third of five signoffs fails after two
    // matches, the caller gets the error with a count of 2. If the filter drops every signoff, the
    // count is 0 but the arrays are not null and still have to be freed.
    status = collect_reviewers(n, signoffs.get(), SignoffsList != nullptr, signoffType, &found);
    *iReviewersCount = found.count;
    *ReviewersList = found.members.release();
    *ReviewerTypeList = found.types.release();
    if (SignoffsList) *SignoffsList = found.signoffs.release();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ask_reviewers_by_type(tag_t tJob, const char* spReleaseLevelName, int signoffType, int* p_iReviewerCount,
                               tag_t** p_ReviewersList)) {
    int status = 0;
    *p_iReviewerCount = 0;
    *p_ReviewersList = nullptr;
    tag_t tReleaseLevel = NULLTAG;
    JOLV_TRACED_CALL(status, JOLV_find_release_level(tJob, spReleaseLevelName, &tReleaseLevel));
    if (status != 0 || tReleaseLevel == NULLTAG) return status;
    // JOLV_ask_task_reviewers always hands out a type array; this holder takes it and frees it on
    // return.
    jolv::HpaBlock<int> memberTypes;
    JOLV_TRACED_CALL(status, JOLV_ask_task_reviewers(tReleaseLevel, p_iReviewerCount, p_ReviewersList,
                                                     &memberTypes.slot(), nullptr, signoffType));
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ask_reviewers_groupmembers(tag_t tJob, const char* spReleaseLevelName, int* count, tag_t** members)) {
    return ask_reviewers_of_type(tJob, spReleaseLevelName, SIGNOFF_GROUPMEMBER, count, members, "GroupMemberCount=%d\n");
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ask_reviewers_resourcepools(tag_t tJob, const char* spReleaseLevelName, int* count, tag_t** pools)) {
    return ask_reviewers_of_type(tJob, spReleaseLevelName, SIGNOFF_RESOURCEPOOL, count, pools, "ResourcePoolCount=%d\n");
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ask_reviewers(tag_t tJob, const char* spReleaseLevelName, int* count, tag_t** members)) {
    int status = 0;
    *count = 0;
    *members = nullptr;
    tag_t level = NULLTAG;
    JOLV_TRACED_CALL(status, JOLV_find_release_level(tJob, spReleaseLevelName, &level));
    if (status != 0 || level == NULLTAG) return status;
    tag_t subtask = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_ask_sub_task(level, kSelectSignoffTeam, &subtask));
    if (status != 0) return status;
    // Unlike JOLV_ask_task_reviewers, this query does not fall back to the level's own signoffs:
    // no subtask means no reviewers and status 0.
    if (subtask == NULLTAG) {
        JOLV_TRACE("iSignoffCount=%d\n", 0);
        return 0;
    }
    JOLV_TRACE("found the subtask select-signoff-team\n");
    int n = 0;
    jolv::HpaBlock<tag_t> signoffs;
    status = ask_signoffs(subtask, &n, &signoffs);
    for (int i = 0; i < n && status == 0; ++i) {
        tag_t member = NULLTAG;
        int type = SIGNOFF_UNDEFINED;
        JOLV_TRACED_CALL(status, PRV_refresh(signoffs[i], false));
        if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_signoff_member(signoffs[i], &member, &type));
        // Leaving before the append keeps the member of a failed query out of the result. Members
        // added earlier stay with the caller, and the count matches them.
        if (status != 0) break;
        JOLV_TRACE("add Member[%d] to array\n", i);
        status = append_tag(member, count, members);
    }
    return status;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
