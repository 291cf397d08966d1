// The people of a job file: a group's full name and the reviewer who signed off at the release level.
#include "jolv_job_files.hpp"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/stu.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <string>

namespace {

// The one decision value that counts as approval; approved() treats every other decision as not
// approved.
constexpr int kApproved = 89;
using jolv::code::kNoSuchLevel;

// The user and decision of one reviewer; the first failure is kept in *status.
bool approved(tag_t job, const char* level, tag_t member, tag_t* user, date_s* when, int* status) {
    *user = NULLTAG;
    *when = date_s{};
    JOLV_TRACED_CALL(*status, URG_ask_groupmember_user(member, user));
    if (*status != 0) return false;
    int decision = 0;
    char comments[STU_comment_size + 1] = "";
    JOLV_TRACED_CALL(*status, STU_ask_decision(job, level, *user, &decision, comments, when));
    // On a false result *user and *when can still hold this reviewer's data. from_current_level
    // relies on that for its fallback, while from_all_levels has to clear them.
    return *status == 0 && decision == kApproved;
}

// The reviewers of the level; a level that does not exist counts as none.
int level_reviewers(tag_t job, const char* level, int* count, tag_t** members) {
    int status = 0;
    JOLV_TRACED_CALL(status, STU_ask_reviewers(job, level, count, members));
    if (status == kNoSuchLevel) {
        // A missing level is an expected case here, so its error is cleared along with the status
        // and callers see zero reviewers instead of a failure.
        DGN_clear_last_error(kNoSuchLevel);
        status = 0;
        *count = 0;
    }
    return status;
}

// Step 3: the first approver of the current level, else the last reviewer asked (without a group).
bool from_current_level(tag_t job, const char* level, tag_t* user, date_s* when, tag_t* group) {
    int count = 0;
    jolv::HpaBlock<tag_t> members;
    int status = level_reviewers(job, level, &count, &members.slot());
    JOLV_TRACE("iGroupMembersCnt = %d\n", count);
    for (int i = 0; i < count && status == 0; ++i) {
        // Each call overwrites *user and *when, so without an approver the values of the last
        // reviewer remain.
        if (!approved(job, level, members[i], user, when, &status)) continue;
        JOLV_TRACED_CALL(status, URG_ask_groupmember_group(members[i], group));
        break;
    }
    // With three reviewers and no approval this is true: *user is the third and *group stays null.
    // No reviewers or a failed call gives false, which sends the caller on to the search of all
    // levels.
    return status == 0 && count > 0;
}

// Step 4: the levels of the job from the last, each level's reviewers from the last; the first
// approver found.
void from_all_levels(tag_t job, tag_t* user, date_s* when, tag_t* group) {
    int status = 0;
    int level_count = 0;
    jolv::HpaBlock<tag_t> levels;
    JOLV_TRACED_CALL(status, WKF_get_type_tasks(job, eWKFReviewTask, &level_count, &levels.slot()));
    JOLV_TRACE("release level count = %d\n", level_count);
    // The !*user test ends the walk at the first approver, so *user must be null on entry. Three
    // levels are visited as 2, 1, 0.
    for (int l = level_count - 1; l >= 0 && status == 0 && !*user; --l) {
        jolv::HpaText name;
        JOLV_TRACED_CALL(status, WKF_ask_name2(levels[l], &name.slot()));
        JOLV_TRACE("level [%d] = %s\n", l, name.c_str());
        int count = 0;
        jolv::HpaBlock<tag_t> members;
        if (status == 0) status = level_reviewers(job, name.get(), &count, &members.slot());
        JOLV_TRACE("reviewers count = %d\n", count);
        for (int i = count - 1; i >= 0 && status == 0; --i) {
            if (approved(job, name.get(), members[i], user, when, &status)) {
                JOLV_TRACED_CALL(status, URG_ask_groupmember_group(members[i], group));
                break;
            }
            *user = NULLTAG;
            *when = date_s{};
        }
    }
}

}  // namespace

// Failures are not reported through the result, so callers must test *user and *group for null.
// *user_id stays null when no user is found.
int JOLV_cjfGetJobInfo(tag_t job, tag_t task, char** user_id, date_s* signoff_date, tag_t* user, tag_t* group) {
    *user_id = nullptr;
    *signoff_date = date_s{};
    *user = NULLTAG;
    *group = NULLTAG;
    int status = 0;
    jolv::HpaText level;
    JOLV_TRACED_CALL(status, WKF_ask_review_task_name2(task, &level.slot()));
    if (status != 0) return 0;
    JOLV_TRACE("curr RelLevel [%s]\n", level.c_str());
    // A failure there may leave a user behind, which would stop from_all_levels before its first
    // level; hence the reset.
    if (!from_current_level(job, level.get(), user, signoff_date, group)) {
        *user = NULLTAG;
        *group = NULLTAG;
        from_all_levels(job, user, signoff_date, group);
    }
    if (*user) JOLV_TRACED_CALL(status, URG_ask_user_identifier2(*user, user_id));
    return 0;
}

// Builds the name from the group upwards: "a" under "b" under "c" gives "a.b.c". The caller frees
// *name.
int JOLV_getGroupFullName(tag_t group, char** name) {
    *name = nullptr;
    int status = 0;
    JOLV_TRACED_CALL(status, URG_ask_group_name2(group, name));
    JOLV_TRACE("s_group = <%s>\n", *name ? *name : "");
    std::string full = *name ? *name : "";
    for (tag_t parent = group; status == 0;) {
        // The same variable is input and output, so each pass climbs one level until the parent is
        // null.
        JOLV_TRACED_CALL(status, URG_ask_group_parent(parent, &parent));
        if (status != 0 || !parent) break;
        jolv::HpaText parent_name;
        JOLV_TRACED_CALL(status, URG_ask_group_name2(parent, &parent_name.slot()));
        if (status == 0) full += std::string(".") + parent_name.c_str();
        JOLV_TRACE("s_group = <%s>\n", full.c_str());
        JOLV_TRACE("parent group tag is %d\n", static_cast<int>(parent));
    }
    // The first name is already copied into full, so its block is released before *name is reused
    // for the joined text.
    HPA_free(*name);
    *name = JOLV_CopyString(full.c_str());
    // After a failed lookup *name still holds the part collected so far, possibly empty, next to
    // the failing status.
    return *name ? status : HPA_ERR_NO_MEMORY;
}
