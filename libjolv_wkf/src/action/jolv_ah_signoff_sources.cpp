// Collecting the sources of signoff data: the decided signoffs of a task, the owner
// of the job or of a parent job, the performer of a task, or the owner, the owner of
// the first revision and the last modifier of a target.
#include "jolv_signoff_sources.hpp"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_related.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/stu.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <cstring>
#include <initializer_list>
#include <strings.h>

namespace {

constexpr const char* kSpecificationRelation = "ROMB_specification";

// The lists of one collection, each with room for `size` sources; freed with the collection unless they
// were handed out, also when the collection unwinds.
struct Sources {
    int count = 0;
    tag_t* users = nullptr;
    tag_t* groups = nullptr;
    tag_t* roles = nullptr;
    tag_t* signoffs = nullptr;  // job-based modes only
    date_s* dates = nullptr;
    Sources() = default;
    Sources(const Sources&) = delete;
    Sources& operator=(const Sources&) = delete;
    // Decision D-WKF-220: the lists are freed when the collection unwinds
    ~Sources() { FreeSignoffSources(&count, &users, &groups, &roles, &signoffs, &dates); }
};

template <class T> bool make_list(T** list, int size, const T& empty) {
    HPA_free(*list);
    *list = static_cast<T*>(HPA_alloc(sizeof(T) * static_cast<size_t>(size)));
    if (!*list) return false;
    for (int i = 0; i < size; ++i) (*list)[i] = empty;
    return true;
}

// Empty lists with room for `size` sources; HPA_ERR_NO_MEMORY when one cannot be had.
int make_lists(Sources& s, int size, bool withSignoffs) {
    const date_s none = KDB_null_date();
    bool made = make_list(&s.users, size, NULLTAG) && make_list(&s.groups, size, NULLTAG) &&
                make_list(&s.roles, size, NULLTAG) && make_list(&s.dates, size, none) &&
                (!withSignoffs || make_list(&s.signoffs, size, NULLTAG));
    if (made) return 0;
    JOLV_ERROR("ERROR: not enough memory available");
    return HPA_ERR_NO_MEMORY;
}

void free_lists(Sources& s) {
    FreeSignoffSources(&s.count, &s.users, &s.groups, &s.roles, &s.signoffs, &s.dates);
}

// The user's default role in the source's group, when the source has both.
int ask_default_role(Sources& s, int k) {
    int status = 0;
    if (s.users[k] && s.groups[k]) {
        JOLV_TRACED_CALL(status, URG_ask_user_default_role_in_group(s.users[k], s.groups[k], &s.roles[k]));
    }
    return status;
}

// Owner, group and creation date of an object into source 0, each while the status is 0.
int ask_owner_group_created(tag_t object, Sources& s) {
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_ask_value_tag(object, "owning_user", &s.users[0]));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_tag(object, "owning_group", &s.groups[0]));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_creation_date(object, &s.dates[0]));
    return status;
}

int ask_target_owner(tag_t object, Sources& s) {
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_ask_owner(object, &s.users[0]));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_group(object, &s.groups[0]));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_creation_date(object, &s.dates[0]));
    return status;
}

// The user's login group, when there is a user and the status is 0.
int ask_login_group(int status, Sources& s) {
    if (status == 0 && s.users[0]) JOLV_TRACED_CALL(status, URG_ask_user_login_group(s.users[0], &s.groups[0]));
    return status;
}

// User, group and role of one decided signoff into source k, each while the status is 0.
int ask_signoff_member(tag_t signoff, Sources& s, int k) {
    int status = 0;
    tag_t member = NULLTAG;
    JOLV_TRACED_CALL(status, PRV_ask_value_date(signoff, "decision_date", &s.dates[k]));
    if (status == 0) JOLV_TRACED_CALL(status, STU_ask_signoff_groupmember(signoff, &member));
    if (status != 0) return status;
    if (member) {
        JOLV_TRACED_CALL(status, URG_ask_groupmember_user(member, &s.users[k]));
        if (status == 0) JOLV_TRACED_CALL(status, URG_ask_groupmember_group(member, &s.groups[k]));
        if (status == 0) JOLV_TRACED_CALL(status, URG_ask_groupmember_role(member, &s.roles[k]));
        return status;
    }
    tag_t pool = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_ask_signoff_resource_pool(signoff, &pool));
    if (status == 0 && pool) {
        JOLV_TRACED_CALL(status, PRV_ask_value_tag(pool, "group", &s.groups[k]));
        if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_tag(pool, "role", &s.roles[k]));
        if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_tag(signoff, "last_mod_user", &s.users[k]));
    }
    return status;
}

bool is_decided(int decision) { return decision == STU_approve_decision || decision == STU_reject_decision; }

// Every decided signoff of the task, in attachment order; no default role is asked.
int collect_signoffs(tag_t task, Sources& s) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> signoffs;
    if (task) JOLV_TRACED_CALL(status, WKF_ask_attachments(task, WKF_signoff_attachment, &count, &signoffs.slot()));
    if (status == 0 && count > 1) status = make_lists(s, count, true);
    for (int i = 0; status == 0 && i < count; ++i) {
        int decision = 0;
        JOLV_TRACED_CALL(status, PRV_ask_value_int(signoffs[i], "decision", &decision));
        if (status != 0 || !is_decided(decision)) continue;
        status = ask_signoff_member(signoffs[i], s, s.count);
        s.signoffs[s.count++] = signoffs[i];
    }
    JOLV_TRACE("signoff End\n");
    return status;
}

// The default role and the count of the one source of a job-based mode.
int count_single_source(int status, Sources& s) {
    if (status == 0) status = ask_default_role(s, 0);
    if (status == 0) s.count = 1;
    return status;
}

int collect_job_owner(tag_t job, Sources& s) {
    int status = ask_owner_group_created(job, s);
    JOLV_TRACE("jobowner End\n");
    return count_single_source(status, s);
}

int collect_parent_job_owner(tag_t job, const char* templateName, Sources& s) {
    int status = 0;
    tag_t chosen = NULLTAG;
    JOLV_TRACED_CALL(status, getParentJob(job, templateName, &chosen));
    if (!chosen) {
        JOLV_TRACE("No parentjob found, so we will use the current WKFJob\n");
        chosen = job;
    }
    if (status == 0) status = ask_owner_group_created(chosen, s);
    JOLV_TRACE("parentjobowner End\n");
    return count_single_source(status, s);
}

int collect_performer(tag_t task, Sources& s) {
    int status = 0;
    if (!task) {
        JOLV_TRACE("performer End\n");
        return 0;
    }
    JOLV_TRACED_CALL(status, PRV_ask_value_tag(task, "last_mod_user", &s.users[0]));
    status = ask_login_group(status, s);
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_date(task, "last_mod_date", &s.dates[0]));
    JOLV_TRACE("performer End\n");
    return count_single_source(status, s);
}

// The item whose first revision the mode ownerfirstrev reads; none when there is none.
int find_first_rev_item(tag_t target, bool isRevision, bool isListedDataset, tag_t* item) {
    int status = 0;
    *item = NULLTAG;
    if (isRevision) {
        JOLV_TRACE("Found an ItemRevision\n");
        JOLV_TRACED_CALL(status, ART_ask_item_of_rev(target, item));
        return status;
    }
    JOLV_TRACE("Found something other than ItemRevision\n");
    if (!isListedDataset) return 0;
    tag_t holder = NULLTAG;
    JOLV_TRACED_CALL(status, JOLV_GetFirstAttachedObj(target, kSpecificationRelation, &holder, true));
    if (status == 0 && holder) {
        JOLV_TRACE("found ItemRevision via ROMB_specification...\n");
        JOLV_TRACED_CALL(status, ART_ask_item_of_rev(holder, item));
    }
    return status;
}

// Owner, group and creation date of the first revision of the item, when it has revisions.
int ask_first_rev_owner(tag_t item, Sources& s) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> revisions;
    JOLV_TRACED_CALL(status, ART_list_all_revs(item, &count, &revisions.slot()));
    if (status == 0 && count > 0) status = ask_target_owner(revisions[0], s);
    return status;
}

// One source of a target; *counted tells whether the mode yields one.
int collect_target_source(const char* mode, tag_t target, bool isRevision, bool isListedDataset, Sources& s,
                          bool* counted) {
    int status = 0;
    *counted = true;
    if (jolv::iequals(mode, "owner")) {
        JOLV_TRACE("owner\n");
        status = ask_target_owner(target, s);
    } else if (jolv::iequals(mode, "ownerfirstrev")) {
        JOLV_TRACE("ownerfirstrev \n");
        tag_t item = NULLTAG;
        status = find_first_rev_item(target, isRevision, isListedDataset, &item);
        if (status == 0 && item) status = ask_first_rev_owner(item, s);
        *counted = item != NULLTAG;
    } else if (jolv::iequals(mode, "modifier")) {
        JOLV_TRACE("modifier\n");
        JOLV_TRACED_CALL(status, PRV_ask_last_modifier(target, &s.users[0]));
        if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_modified_date(target, &s.dates[0]));
        status = ask_login_group(status, s);
    } else if (!jolv::iequals(mode, "delete") && !jolv::iequals(mode, "delete_all")) {
        *counted = false;
    }
    return status;
}

// The lists go to the caller, who frees them; the collection keeps none (a list the caller does not take,
// the signoffs of a target-based mode, is freed with it).
void hand_out(Sources& s, int* count, tag_t** users, tag_t** groups, tag_t** roles, tag_t** signoffs, date_s** dates) {
    *count = s.count;
    *users = s.users;
    *groups = s.groups;
    *roles = s.roles;
    *dates = s.dates;
    s.users = s.groups = s.roles = nullptr;
    s.dates = nullptr;
    if (signoffs) {
        *signoffs = s.signoffs;
        s.signoffs = nullptr;
    }
    s.count = 0;
}

}  // namespace

int GetSourceObjectsAndDate(const char* mode, tag_t currentTask, tag_t job, const char* parentJobTemplate,
                            int* iSourceCount, tag_t** SourceUserList, tag_t** SourceGroupList,
                            tag_t** SourceRoleList, tag_t** SourceSignoffList, date_s** SourceDateList) {
    *iSourceCount = 0;
    if (!mode) return 0;
    Sources s;
    int status = make_lists(s, 1, true);
    if (status != 0) {
        free_lists(s);
        return status;
    }
    if (std::strcmp(mode, "signoff") == 0) {
        status = collect_signoffs(currentTask, s);
    } else if (std::strcmp(mode, "jobowner") == 0) {
        status = collect_job_owner(job, s);
    } else if (std::strcmp(mode, "parentjobowner") == 0) {
        status = collect_parent_job_owner(job, parentJobTemplate ? parentJobTemplate : "", s);
    } else if (std::strcmp(mode, "performer") == 0) {
        status = collect_performer(currentTask, s);
    }
    hand_out(s, iSourceCount, SourceUserList, SourceGroupList, SourceRoleList, SourceSignoffList, SourceDateList);
    return status;
}

int GetSourceObjectsAndDate(const char* mode, tag_t target, bool targetIsRevision, bool targetIsListedDataset,
                            int* iSourceCount, tag_t** SourceUserList, tag_t** SourceGroupList,
                            tag_t** SourceRoleList, date_s** SourceDateList) {
    *iSourceCount = 0;
    if (!mode) return 0;
    Sources s;
    int status = make_lists(s, 1, false);
    if (status != 0) {
        free_lists(s);
        return status;
    }
    bool counted = false;
    status = collect_target_source(mode, target, targetIsRevision, targetIsListedDataset, s, &counted);
    if (status == 0 && counted) status = ask_default_role(s, 0);
    if (status == 0 && counted) s.count = 1;
    hand_out(s, iSourceCount, SourceUserList, SourceGroupList, SourceRoleList, nullptr, SourceDateList);
    return status;
}

int getParentJob(tag_t job, const char* templateName, tag_t* parentJob) {
    int status = 0;
    *parentJob = NULLTAG;
    tag_t root = NULLTAG;
    int count = 0;
    jolv::HpaBlock<tag_t> parents;
    JOLV_TRACED_CALL(status, WKF_ask_root_task(job, &root));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_tags(root, "parent_processes", &count, &parents.slot()));
    const char* wanted = templateName ? templateName : "";
    for (int i = 0; status == 0 && i < count && !*parentJob; ++i) {
        if (!*wanted) {
            *parentJob = parents[i];
            break;
        }
        tag_t processTemplate = NULLTAG;
        JOLV_TRACED_CALL(status, PRV_ask_value_tag(parents[i], "process_template", &processTemplate));
        if (status != 0 || !processTemplate) continue;
        jolv::HpaText name;
        JOLV_TRACED_CALL(status, PRV_UIF_ask_value(processTemplate, "object_name", &name.slot()));
        // arguments: none (a process template's name)
        if (status == 0 && name && jolv::iequals(name.get(), wanted)) *parentJob = parents[i];
    }
    return status;
}

void FreeSignoffSources(int* iSourceCount, tag_t** SourceUserList, tag_t** SourceGroupList, tag_t** SourceRoleList,
                        tag_t** SourceSignoffList, date_s** SourceDateList) {
    for (tag_t** list : {SourceUserList, SourceGroupList, SourceRoleList, SourceSignoffList}) {
        if (!list) continue;
        HPA_free(*list);
        *list = nullptr;
    }
    if (SourceDateList) {
        HPA_free(*SourceDateList);
        *SourceDateList = nullptr;
    }
    if (iSourceCount) *iSourceCount = 0;
}
