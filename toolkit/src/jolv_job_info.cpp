// The user and signoff date to record for a handler's task.
#include <jolv/jolv_text.h>
#include <jolv/jolv_hpa_block.h>
#include "unit_handler_utils.hpp"

#include <jolv/jolv_guard.h>
#include <jolv/jolv_handler_utils.h>
#include <jolv/jolv_log.h>

#include <velmora/elm.h>
#include <velmora/kdb.h>
#include <velmora/stu.h>
#include <velmora/urg.h>

namespace {
constexpr size_t kUserIdBuffer = URG_user_id_size_c + 1;

// Without review tasks the job's creator is the user.
int creator_of_job(tag_t tJob, char* sUserName, tag_t* p_user_tag) {
    int status = 0;
    ELM_description_t job_desc;
    JOLV_TRACED_CALL(status, ELM_describe(tJob, &job_desc));
    if (status != 0) return status;
    JOLV_TRACE("Ersteller [%s]\n", job_desc.owning_user);
    jolv::copy_bounded(sUserName, kUserIdBuffer, job_desc.owning_user);
    JOLV_TRACED_CALL(status, URG_find_user(sUserName, p_user_tag));
    return status;
}

// The user who is logged in now.
int logged_in_user(tag_t* user) {
    int status = 0;
    tag_t member = NULLTAG;
    JOLV_TRACED_CALL(status, URG_ask_current_groupmember(&member));
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_groupmember_user(member, user));
    return status;
}

// Group and role of a resource pool, for the trace ("*" for none).
int trace_pool(int index, tag_t pool) {
    int status = 0;
    tag_t group = NULLTAG, role = NULLTAG;
    bool allowSubgroups = false;
    char groupName[URG_group_name_size_c + 1] = "*";
    char roleName[URG_role_name_size_c + 1] = "*";
    JOLV_TRACED_CALL(status, WKF_ask_resource_pool_group_role(pool, &group, &role, &allowSubgroups));
    if (status == 0 && group != NULLTAG) JOLV_TRACED_CALL(status, URG_ask_group_name(group, groupName));
    if (status == 0 && role != NULLTAG) JOLV_TRACED_CALL(status, URG_ask_role_name(role, roleName));
    if (status == 0) JOLV_TRACE("Nr.=%d g=[%s] r=[%s] \n", index, groupName, roleName);
    return status;
}

// User, group and role of a group member, for the trace.
int trace_member(int index, tag_t member) {
    int status = 0;
    tag_t user = NULLTAG, group = NULLTAG, role = NULLTAG;
    char userId[URG_user_id_size_c + 1] = "";
    char groupName[URG_group_name_size_c + 1] = "";
    char roleName[URG_role_name_size_c + 1] = "";
    JOLV_TRACED_CALL(status, URG_ask_groupmember_user(member, &user));
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_user_identifier(user, userId));
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_groupmember_group(member, &group));
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_group_name(group, groupName));
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_groupmember_role(member, &role));
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_role_name(role, roleName));
    if (status == 0) JOLV_TRACE("Nr.=%d u=[%s] g=[%s] r=[%s] \n", index, userId, groupName, roleName);
    return status;
}

// One signoff: its decision (an approval makes the logged-in user the reviewer) and its member.
int read_signoff(int index, tag_t signoff, int* decision, date_s* p_dSignOffDate, tag_t* reviewer) {
    int status = 0;
    char szComments[STU_comment_size + 1] = "";
    JOLV_TRACED_CALL(status, STU_ask_signoff_decision(signoff, decision, szComments, p_dSignOffDate));
    if (status == 0 && *decision == STU_approve_decision) logged_in_user(reviewer);
    tag_t tMember = NULLTAG;
    JOLV_TRACED_CALL(status, STU_ask_signoff_groupmember(signoff, &tMember));
    if (status != 0) return status;
    if (tMember != NULLTAG) return trace_member(index, tMember);
    tag_t pool = NULLTAG;
    JOLV_TRACED_CALL(status, STU_ask_signoff_resource_pool(signoff, &pool));
    if (status == 0 && pool != NULLTAG) status = trace_pool(index, pool);
    return status;
}

int ask_signoffs(tag_t task, int* iSignoffCount, jolv::HpaBlock<tag_t>& SignoffList) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, WKF_ask_attachments(task, WKF_signoff_attachment, iSignoffCount, SignoffList.out()));
    return 0;
}

// Walks the signoffs up to the first approval; the logged-in user is the reviewer.
// Without an approver the logged-in user is asked once more, and a failure of that
// query is the status: there is no user to give back then.
int reviewer_of_signoffs(int iSignoffCount, const jolv::HpaBlock<tag_t>& SignoffList, date_s* p_dSignOffDate,
                         tag_t* reviewer) {
    int status = 0;
    int decision = STU_no_decision;
    for (int i = 0; i < iSignoffCount && decision != STU_approve_decision && status == 0; ++i) {
        decision = STU_no_decision;
        status = read_signoff(i, SignoffList[i], &decision, p_dSignOffDate, reviewer);
    }
    if (*reviewer == NULLTAG && status == 0) status = logged_in_user(reviewer);
    return status;
}

int ask_job_and_review_count(tag_t task, tag_t* tJob, int* iReviewTaskCount) {
    int status = 0;
    jolv::HpaBlock<tag_t> ReviewTaskList;
    JOLV_TRACED_CALL_SHORT(status, WKF_ask_job(task, tJob));
    JOLV_TRACED_CALL_SHORT(status, WKF_get_type_tasks(*tJob, eWKFReviewTask, iReviewTaskCount, ReviewTaskList.out()));
    return 0;
}

int ask_identifier(tag_t user, char* sUserName) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, URG_ask_user_identifier(user, sUserName));
    return 0;
}
}  // namespace

extern "C" {

// Decision D-TK-115: a failing query of the logged-in user is the status, never 0 without a user.
JOLV_TOOLKIT_DOOR(int JOLV_getJobInfo(WKF_action_message_t msg, char* sUserName, date_s* p_dSignOffDate, tag_t* p_user_tag)) {
    JOLV_FUNCTION_TRACE("JOLV_getJobInfo");
    *p_dSignOffDate = KDB_null_date();
    sUserName[0] = '\0';
    *p_user_tag = NULLTAG;
    tag_t tJob = NULLTAG;
    int iReviewTaskCount = 0;
    if (int status = ask_job_and_review_count(msg.task, &tJob, &iReviewTaskCount)) return status;
    if (iReviewTaskCount == 0) return creator_of_job(tJob, sUserName, p_user_tag);
    int iSignoffCount = 0;
    jolv::HpaBlock<tag_t> SignoffList;
    if (int failed = ask_signoffs(msg.task, &iSignoffCount, SignoffList)) return failed;
    tag_t tReviewer = NULLTAG;
    int status = reviewer_of_signoffs(iSignoffCount, SignoffList, p_dSignOffDate, &tReviewer);
    if (tReviewer != NULLTAG) {
        char userId[kUserIdBuffer] = "";
        if (int failed = ask_identifier(tReviewer, userId)) return failed;
        jolv::copy_bounded(sUserName, kUserIdBuffer, userId);
        *p_user_tag = tReviewer;
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
