// Resolution of one recipient value: its data type and value, the task's keywords,
// the responsible party, and the recipient function of the data type.
#include "jolv_mail.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/chv.h>
#include <velmora/hpa.h>
#include <velmora/pst.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <cstring>
#include <strings.h>

namespace {

using jolv::code::kGroupNotFound;
using jolv::code::kDistributionListNotFound;
using jolv::code::kInvalidArgument;

// Resolves one recipient value and appends what it stands for to the two recipient lists. The
// value is split into data type and text, the task's keywords are substituted, a responsible party
// is looked up if asked for, and the data type then selects the recipient function. A Resolution
// carries the texts and the party through these steps and frees the texts at the end. Each step
// runs only while the status is 0. Type words match in any letter case, except for the few words
// compared letter for letter by this helper, which also accepts a null first text.
bool exactly(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

// The resolution's texts (HPA) and what the responsible party turned out to be.
struct Resolution {
    char* data_type = nullptr;
    // The text before keyword substitution; the recipient functions get the substituted value
    // instead.
    char* raw = nullptr;
    char* value = nullptr;
    tag_t user = NULLTAG;  // the responsible party as the user of "User"
    tag_t pool = NULLTAG;  // the responsible party as the pool of "ResourcePool"
    Resolution() = default;
    // The destructor frees the three texts, so a copy would free them a second time.
    Resolution(const Resolution&) = delete;
    Resolution& operator=(const Resolution&) = delete;
    ~Resolution() {
        HPA_free(data_type);
        HPA_free(raw);
        HPA_free(value);
    }
};

// A null text is copied as an empty one, so a null result means only that memory ran out; split
// relies on this.
char* copy_text(const char* text) {
    const char* t = text ? text : "";
    auto* copy = static_cast<char*>(HPA_alloc(std::strlen(t) + 1));
    if (copy) std::memcpy(copy, t, std::strlen(t) + 1);
    return copy;
}

// Step 1: the caller's data type with the value whole, else the platform's split.
int split(const char* normal_value, const char* given_type, Resolution* r) {
    int status = 0;
    // With a given type the text is not searched for a type of its own: "a:b" under "OS" stays
    // "a:b".
    if (given_type && *given_type) {
        r->data_type = copy_text(given_type);
        r->raw = copy_text(normal_value);
        // If just one of the two copies succeeded, the Resolution still owns and frees it.
        return r->data_type && r->raw ? 0 : HPA_ERR_NO_MEMORY;
    }
    JOLV_TRACED_CALL(status, WKF__ask_data_type_and_value(normal_value ? normal_value : "", &r->data_type, &r->raw));
    return status;
}

// Step 3: the task's responsible party, as a pool or as a user.
int ask_responsible_party(tag_t task, Resolution* r) {
    int status = 0;
    tag_t party = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_ask_responsible_party(task, &party));
    // Without a party both tags stay null, and the dispatch goes on with the keyword text itself
    // as the value.
    if (status != 0 || party == NULLTAG) return status;
    bool is_pool = false;
    int tested = 0;
    // A failed test is returned below and keeps the caller from dispatching, so the user set in
    // that case is never used.
    JOLV_TRACED_CALL(tested, JOLV_isObjectOfTypeExt(party, "ResourcePool", &is_pool, true));
    if (tested == 0 && is_pool)
        r->pool = party;
    else
        r->user = party;
    return tested;
}

int dispatch_group(const char* value, RecipientList* recipients, RecipientTagList* recipientTags) {
    int status = 0;
    tag_t group = NULLTAG;
    JOLV_TRACED_CALL(status, URG_find_group(value, &group));
    if (status != 0) return status;
    // An unknown group is an error, and so is an unknown distribution list; an unknown alias list
    // is not.
    if (group == NULLTAG) return kGroupNotFound;
    JOLV_TRACED_CALL(status, JOLV_process_group_recipient(group, recipients, recipientTags));
    return status;
}

int dispatch_dlist(const char* value, RecipientList* recipients, RecipientTagList* recipientTags) {
    int status = 0;
    tag_t list = NULLTAG;
    JOLV_TRACED_CALL(status, PST_find_distribution_list(value, &list));
    if (status != 0) return status;
    if (list == NULLTAG) return kDistributionListNotFound;
    JOLV_TRACED_CALL(status, JOLV_process_dlist_recipient(list, recipients, recipientTags));
    return status;
}

int dispatch_alias(const char* value, RecipientList* recipients, RecipientTagList* recipientTags) {
    int status = 0;
    tag_t list = NULLTAG;
    JOLV_TRACED_CALL(status, GetAliasList(value, &list));
    // A name without an alias list adds nobody and still returns 0.
    if (status != 0 || list == NULLTAG) return status;
    JOLV_TRACED_CALL(status, JOLV_process_alias_recipient(list, recipients, recipientTags));
    return status;
}

int dispatch_user(tag_t task, const Resolution& r, RecipientList* recipients, RecipientTagList* recipientTags) {
    int status = 0;
    tag_t user = r.user;
    // The responsible party goes before the text; only without one is the value looked up as a
    // user id.
    if (user == NULLTAG) JOLV_TRACED_CALL(status, URG_find_user(r.value, &user));
    if (status != 0) return status;
    // A text that is no user id is tried as a keyword. "Signoffs" is therefore read as the keyword
    // only if no user has that id.
    if (user != NULLTAG)
        JOLV_TRACED_CALL(status, JOLV_process_user_recipient(user, recipients, recipientTags));
    else
        JOLV_TRACED_CALL(status, JOLV_process_userkey_recipient(task, r.value, recipients, recipientTags));
    return status;
}

int dispatch_lov(tag_t task, const char* value, RecipientList* recipients, RecipientTagList* recipientTags) {
    int found_status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> lists;
    // This lookup only decides which way to go; the lists it finds are released unused. Its status
    // is kept apart from the returned one, so the count alone chooses.
    JOLV_TRACED_CALL(found_status, CHV_find(value, &count, &lists.slot()));
    int status = 0;
    // An existing list of values is taken by its name. With none of that name, the text is treated
    // as a keyword such as "Jobowner", which leads to the lists named after user ids.
    if (count > 0)
        JOLV_TRACED_CALL(status, JOLV_process_lov_recipient(value, recipients, recipientTags));
    else
        JOLV_TRACED_CALL(status, JOLV_process_lovkey_recipient(task, value, recipients, recipientTags));
    return status;
}

// Step 5: the recipient function of the data type.
int dispatch(tag_t task, const Resolution& r, RecipientList* recipients, RecipientTagList* recipientTags) {
    // The first matching branch wins, so the special cases of "Role" and "ResourcePool" must stay
    // ahead of their general branches.
    int status = 0;
    const char* type = r.data_type;
    const char* value = r.value;
    if (jolv::iequals(type, "OS")) {
        // The text is added as it stands, with no user behind it and without the mail suffix.
        JOLV_TRACED_CALL(status, JOLV_add_to_list(recipients, recipientTags, value, NULLTAG));
    } else if (jolv::iequals(type, "Group")) {
        status = dispatch_group(value, recipients, recipientTags);
    } else if (jolv::iequals(type, "Role") && exactly(value, "$REVIEWERS")) {
        JOLV_TRACED_CALL(status, JOLV_add_reviewers_as_recipients(task, recipients, recipientTags));
    } else if (jolv::iequals(type, "Role")) {
        JOLV_TRACED_CALL(status, JOLV_process_role_recipient(value, recipients, recipientTags));
    } else if (jolv::iequals(type, "ResourcePool") && (exactly(value, "$REVIEWERS") || r.pool != NULLTAG)) {
        // For "$REVIEWERS" the pool is null, which stands for every pool chosen as reviewer. For a
        // responsible party that is a pool, only that pool's members are added.
        JOLV_TRACED_CALL(status, JOLV_add_reviewers_from_resourcepool(task, r.pool, recipients, recipientTags));
    } else if (jolv::iequals(type, "ResourcePool")) {
        // Also taken when the responsible party is a user: the keyword text is then read as a pool
        // name.
        JOLV_TRACED_CALL(status, JOLV_process_resource_pool_recipient(value, recipients, recipientTags));
    } else if (jolv::iequals(type, "DistributionList")) {
        status = dispatch_dlist(value, recipients, recipientTags);
    } else if (jolv::iequals(type, "AliasList")) {
        status = dispatch_alias(value, recipients, recipientTags);
    } else if (jolv::iequals(type, "ProjectRole")) {
        JOLV_TRACED_CALL(status, JOLV_process_project_recipient(task, value, recipients, recipientTags));
    } else if (jolv::iequals(type, "DynamicParticipant")) {
        JOLV_TRACED_CALL(status, JOLV_process_participant_recipient(task, value, recipients, recipientTags));
    } else if (jolv::iequals(type, "TaskRecipients")) {
        JOLV_TRACED_CALL(status, JOLV_process_task_recipient(task, value, recipients, recipientTags));
    } else if (jolv::iequals(type, "User")) {
        status = dispatch_user(task, r, recipients, recipientTags);
    } else if (jolv::iequals(type, "LOV")) {
        status = dispatch_lov(task, value, recipients, recipientTags);
    } else if (jolv::iequals(type, "FORM")) {
        JOLV_TRACED_CALL(status, JOLV_process_form_recipient(task, value, recipients, recipientTags));
    } else if (jolv::iequals(type, "ROMBUSER") || exactly(type, "VLUSER")) {
        JOLV_TRACED_CALL(status, JOLV_process_rombuser_recipient(value, recipients, recipientTags));
    } else {
        // The code is only returned here, not put on the error store.
        status = kInvalidArgument;
    }
    return status;
}

}  // namespace

int JOLV_ask_os_address(const char* normal_value, tag_t task, RecipientList* recipients,
                        RecipientTagList* recipientTags, const char* data_type) {
    Resolution r;
    int status = split(normal_value, data_type, &r);
    // The substitution writes a separate text, so the raw one stays valid until the Resolution
    // ends.
    if (status == 0) JOLV_TRACED_CALL(status, WKF_substitute_task_keyword(task, r.raw, &r.value));
    // Tested after the substitution, so the keyword is recognised as the platform's substitution
    // leaves it. The party counts only for the types "User" and "ResourcePool"; other types use
    // the text.
    if (status == 0 && jolv::iequals(r.value, "$RESPONSIBLE_PARTY")) status = ask_responsible_party(task, &r);
    JOLV_TRACE("\n");
    JOLV_TRACE("normal_value: %s\n", normal_value ? normal_value : "");
    JOLV_TRACE("data_type   : %s\n", r.data_type ? r.data_type : "");
    JOLV_TRACE("value       : %s\n", r.value ? r.value : "");
    // Runs after the trace, so the log shows the split value even when an earlier step failed and
    // nothing is dispatched.
    if (status == 0) status = dispatch(task, r, recipients, recipientTags);
    return status;
}
