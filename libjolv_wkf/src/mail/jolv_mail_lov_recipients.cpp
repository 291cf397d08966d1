// Recipients from lists of values (each string value one address) and from the
// keywords that stand for the task's owner and for the reviewers who approved.
#include "jolv_mail.hpp"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_release_levels.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/chv.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/stu.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <cstring>

namespace {

constexpr int kApproved = 89;

bool is(const char* word, const char* keyword) { return word && std::strcmp(word, keyword) == 0; }

// The values of one list of values; 1 when it is no string list.
int add_lov_values(tag_t lov, RecipientList* recipients, RecipientTagList* recipientTags) {
    int status = 0;
    int type = 0;
    JOLV_TRACE("\nList of Values: %d\n", static_cast<int>(lov));
    JOLV_TRACED_CALL(status, CHV_ask_value_type(lov, &type));
    if (status != 0 || type != CHV_string_type) return 1;
    int count = 0;
    jolv::HpaBlock<char*> values;  // one block
    JOLV_TRACED_CALL(status, CHV_ask_values_string(lov, &count, values.out()));
    for (int i = 0; status == 0 && i < count; ++i) {
        JOLV_TRACE("\nValue in list : %s\n", values[i]);
        JOLV_TRACED_CALL(status, JOLV_add_to_list(recipients, recipientTags, values[i], NULLTAG));
    }
    return status;
}

// The lists of values named after the user's id.
int add_lovs_of_user(tag_t user, RecipientList* recipients, RecipientTagList* recipientTags) {
    int status = 0;
    jolv::HpaText id;
    JOLV_TRACED_CALL(status, URG_ask_user_identifier2(user, &id.slot()));
    if (status == 0 && id.get())
        JOLV_TRACED_CALL(status, JOLV_process_lov_recipient(id.get(), recipients, recipientTags));
    return status;
}

// The owner's lists of values; *found tells whether the task has an owner.
int add_owner_lovs(tag_t task, bool* found, RecipientList* recipients, RecipientTagList* recipientTags) {
    int status = 0;
    tag_t owner = NULLTAG;
    JOLV_TRACE("\nProcess User:Jobowner\n");
    JOLV_TRACED_CALL(status, PRV_ask_owner(task, &owner));
    if (status != 0 || owner == NULLTAG) return status;
    *found = true;
    return add_lovs_of_user(owner, recipients, recipientTags);
}

// Whether the reviewer's user approved in the level. A member whose user cannot be read asks
// with no user, so no other reviewer's decision is credited to it.
int approved(tag_t job, const char* level, tag_t reviewer, tag_t* user, bool* yes) {
    int status = 0;
    *user = NULLTAG;
    JOLV_TRACED_CALL(status, URG_ask_groupmember_user(reviewer, user));
    if (status != 0) *user = NULLTAG;
    int decision = 0;
    char comment[STU_comment_size + 1] = "";
    date_s when{};
    int asked = 0;
    JOLV_TRACED_CALL(asked, STU_ask_decision(job, level, *user, &decision, comment, &when));
    *yes = asked == 0 && decision == kApproved && *user != NULLTAG;
    return asked;
}

// The lists of values of the reviewers of the task's level who approved.
int add_approver_lovs(tag_t task, bool* found, RecipientList* recipients, RecipientTagList* recipientTags) {
    int status = 0;
    tag_t job = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_ask_job(task, &job));
    JOLV_TRACE("\nProcess User:Signoffs\n");
    if (status != 0) return status;
    jolv::HpaText level;
    int count = 0;
    jolv::HpaBlock<tag_t> reviewers;
    JOLV_TRACED_CALL(status, WKF_ask_review_task_name2(task, &level.slot()));
    const char* name = level.c_str();
    if (status == 0) {
        JOLV_TRACE("curr RelLevel [%s]\n", name);
        JOLV_TRACED_CALL(status, JOLV_ask_reviewers_groupmembers(job, name, &count, &reviewers.slot()));
    }
    for (int i = 0; status == 0 && i < count; ++i) {
        tag_t user = NULLTAG;
        bool yes = false;
        status = approved(job, name, reviewers[i], &user, &yes);
        if (status != 0 || !yes) continue;
        *found = true;
        status = add_lovs_of_user(user, recipients, recipientTags);
    }
    return status;
}

}  // namespace

int JOLV_process_lov_recipient(const char* name, RecipientList* recipients, RecipientTagList* recipientTags) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> lovs;
    JOLV_TRACED_CALL(status, CHV_find(name, &count, &lovs.slot()));
    JOLV_TRACE("\nFound %d LOVs", count);
    for (int i = 0; status == 0 && i < count; ++i) status = add_lov_values(lovs[i], recipients, recipientTags);
    return status;
}

int JOLV_process_lovkey_recipient(tag_t task, const char* keyword, RecipientList* recipients,
                                  RecipientTagList* recipientTags) {
    int status = 0;
    bool found = false;
    if (is(keyword, "Jobowner"))
        status = add_owner_lovs(task, &found, recipients, recipientTags);
    else if (is(keyword, "Signoffs"))
        status = add_approver_lovs(task, &found, recipients, recipientTags);
    else
        JOLV_TRACE("ERROR: unknown keyword or LOV-name\n");
    if (status == 0 && !found) JOLV_TRACE("ERROR: no approver found or lov unknown\n");
    return status;
}

int JOLV_process_userkey_recipient(tag_t task, const char* keyword, RecipientList* recipients,
                                   RecipientTagList* recipientTags) {
    int status = 0;
    if (is(keyword, "Jobowner")) {
        tag_t owner = NULLTAG;
        JOLV_TRACE("\nProcess User:Jobowner\n");
        JOLV_TRACED_CALL(status, PRV_ask_owner(task, &owner));
        if (status == 0) JOLV_TRACED_CALL(status, JOLV_process_user_recipient(owner, recipients, recipientTags));
        return status;
    }
    if (is(keyword, "Signoffs") || is(keyword, "Signoff")) {
        JOLV_TRACE("\nProcess User:Signoffs\n");
        JOLV_TRACED_CALL(status, JOLV_add_reviewers_as_recipients(task, recipients, recipientTags));
        return status;
    }
    return kNoUserKeyword;
}
