// Recipients among the reviewers of the release level a task belongs to: the
// group members chosen as reviewers, and the active members of resource pools.
#include "jolv_mail.hpp"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_release_levels.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

namespace {

// The job of the task and the name of its release level (HPA, null when none).
int ask_job_and_level(tag_t task, tag_t* job, char** level) {
    // The level is asked for only once the job is known. On failure the caller's job stays NULLTAG
    // or its level null, as both start that way, and the status tells which callers may go on.
    int status = 0;
    JOLV_TRACED_CALL(status, WKF_ask_job(task, job));
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_review_task_name2(task, level));
    return status;
}

// The active members of one pool, up to the first failure.
int add_active_members(tag_t pool, RecipientList* recipients, RecipientTagList* recipientTags) {
    // The pool is resolved to its group and role, and the group members found for that pair are
    // taken one by one; each active one leads to a user, whose address goes into both lists.
    int status = 0;
    tag_t group = NULLTAG, role = NULLTAG;
    bool subgroups = false;
    int count = 0;
    jolv::HpaBlock<tag_t> members;
    JOLV_TRACED_CALL(status, WKF_ask_resource_pool_group_role(pool, &group, &role, &subgroups));
    if (status == 0) JOLV_TRACED_CALL(status, URG_find_groupmember_by_role(group, role, &count, &members.slot()));
    JOLV_TRACE("Processing %d GroupMembers\n", status == 0 ? count : 0);
    for (int i = 0; status == 0 && i < count; ++i) {
        JOLV_TRACE("Processing %d,", i);
        // An empty entry is passed over without an error, and the members after it are still
        // handled.
        if (members[i] == NULLTAG) continue;
        logical inactive = false;
        JOLV_TRACED_CALL(status, URG_ask_groupmember_inactive(members[i], &inactive));
        if (inactive) {
            JOLV_TRACE("user is INACTIVE, we skip ...\n");
            continue;
        }
        JOLV_TRACE("user is active, we add to recipients list ...\n");
        tag_t user = NULLTAG;
        // If the question about activity failed, neither call below runs and the loop ends with
        // that status, so nobody is added whose state is unknown.
        if (status == 0) JOLV_TRACED_CALL(status, URG_ask_groupmember_user(members[i], &user));
        if (status == 0) JOLV_TRACED_CALL(status, JOLV_get_user_email_addr(user, recipients, recipientTags));
    }
    JOLV_TRACE("\n");
    return status;
}

}  // namespace

// Takes the group members chosen at the task's level. Unlike the pool members they are not asked
// whether they are inactive. The first failure ends the loop, and addresses added before it stay
// in the lists.
int JOLV_add_reviewers_as_recipients(tag_t task, RecipientList* recipients, RecipientTagList* recipientTags) {
    tag_t job = NULLTAG;
    jolv::HpaText level;
    int count = 0;
    jolv::HpaBlock<tag_t> members;
    int status = ask_job_and_level(task, &job, &level.slot());
    if (status == 0)
        JOLV_TRACED_CALL(status, JOLV_ask_reviewers_groupmembers(job, level.c_str(), &count, &members.slot()));
    for (int i = 0; status == 0 && i < count; ++i) {
        tag_t user = NULLTAG;
        JOLV_TRACED_CALL(status, URG_ask_groupmember_user(members[i], &user));
        if (status == 0) JOLV_TRACED_CALL(status, JOLV_get_user_email_addr(user, recipients, recipientTags));
    }
    return status;
}

// With a pool given only that one is used; NULLTAG means the pools among the reviewers of the
// task's level.
int JOLV_add_reviewers_from_resourcepool(tag_t task, tag_t pool, RecipientList* recipients,
                                         RecipientTagList* recipientTags) {
    tag_t job = NULLTAG;
    jolv::HpaText level;
    int count = 0;
    jolv::HpaBlock<tag_t> pools;
    int status = ask_job_and_level(task, &job, &level.slot());
    if (pool != NULLTAG) {
        // The single pool goes into an array of its own, so both cases share the loop below. It
        // comes from HPA_alloc because the same holder otherwise owns an array filled in by the
        // platform query.
        pools.reset(static_cast<tag_t*>(HPA_alloc(sizeof(tag_t))));
        if (pools.get()) {
            pools[0] = pool;
            count = 1;
        } else {
            // The count is still 0 here, so the loop does not run and this status reaches the
            // caller.
            status = HPA_ERR_NO_MEMORY;
        }
    } else if (status == 0) {
        JOLV_TRACED_CALL(status, JOLV_ask_reviewers_resourcepools(job, level.c_str(), &count, &pools.slot()));
    }
    for (int i = 0; i < count; ++i) status = add_active_members(pools[i], recipients, recipientTags);
    return status;
}
