// Current user and group, users and groups by name, ownership, access and load-and-lock.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_users.h>

#include <velmora/elm.h>
#include <velmora/grd.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/urg.h>

#include "unit_allg_utilities.hpp"

namespace {

// Keeps null out of the trace arguments, since a null pointer for %s is undefined in printf-style
// formatting.
const char* or_empty(const char* text) { return text ? text : ""; }

// Loads the object unless it is loaded; a failed state query changes nothing.
void load_unless_loaded(tag_t object) {
    // Serves the query and the load alike and is not passed on, so a caller learns of a failure
    // only from the log.
    int status = 0;
    int state = 0;
    JOLV_TRACED_CALL(status, KDB_ask_instance_state(object, &state));
    if (status != 0) return;
    if (state == KDB_inst_is_not_loaded)
        JOLV_TRACED_CALL(status, PRV_load(object));
    else
        JOLV_TRACE("Object: %d is loaded!\n", static_cast<int>(object));
}

// Locks the object unless it is locked; a failed lock query changes nothing.
void lock_unless_locked(tag_t object) {
    int status = 0;
    int lock = 0;
    JOLV_TRACED_CALL(status, KDB_ask_instance_lock(object, &lock));
    if (status != 0) return;
    // Any lock value other than KDB_modify_lock leads to a lock request, not just the absence of a
    // lock.
    if (lock != KDB_modify_lock)
        JOLV_TRACED_CALL(status, PRV_lock(object));
    else
        JOLV_TRACE("Object: %d is locked!\n", static_cast<int>(object));
}

void trace_lock_holder(tag_t object) {
    // Used for the trace alone: if the query yields no user, the line shows an empty name. The
    // time and the node are fetched because the call takes them, but they are not logged.
    int status = 0;
    jolv::HpaText user_id;
    jolv::HpaText node;
    date_s when{};
    JOLV_TRACED_CALL(status, KDB_who_locked_instance(object, &user_id.slot(), &when, &node.slot()));
    JOLV_TRACE("object:%d: locked by :%s:\n", static_cast<int>(object), or_empty(user_id.get()));
}

}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_get_current_user_and_group(tag_t* user, tag_t* group)) {
    JOLV_FUNCTION_TRACE("JOLV_get_current_user_and_group");
    // Not tested between the two queries, so the group is asked for even when the user query
    // failed, and the function returns 0 in both cases. The output tags are not preset here.
    int status = 0;
    jolv::HpaText user_name;
    jolv::HpaText group_name;
    JOLV_TRACED_CALL(status, KDB_get_user(&user_name.slot(), user));
    JOLV_TRACE("current user:%s:\n", or_empty(user_name.get()));
    JOLV_TRACED_CALL(status, KDB_ask_group(&group_name.slot(), group));
    JOLV_TRACE("Current group:%s\n", or_empty(group_name.get()));
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_identify_user_and_group(const char* user_name, const char* group_name, tag_t* user, tag_t* group)) {
    JOLV_FUNCTION_TRACE("JOLV_identify_user_and_group");
    JOLV_TRACE("user_name:%s group_name:%s\n", or_empty(user_name), or_empty(group_name));
    *user = NULLTAG;
    *group = NULLTAG;
    // An unknown name is no error for the caller: the function returns 0 after either lookup, so
    // the tags have to be tested. NULLTAG stands for a name that was null as well as for one not
    // found.
    int status = 0;
    if (user_name) {
        JOLV_TRACED_CALL(status, URG_find_user(user_name, user));
        if (*user == NULLTAG) JOLV_TRACE("User:%s: does not exist!\n", user_name);
    }
    if (group_name) {
        JOLV_TRACED_CALL(status, URG_find_group(group_name, group));
        if (*group == NULLTAG) JOLV_TRACE("Group:%s:does not exist!\n", group_name);
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ask_ownership(tag_t object, tag_t* owner, tag_t* group)) {
    JOLV_FUNCTION_TRACE("JOLV_ask_ownership");
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_ask_owner(object, owner));
    // Skipped when the owner query failed, which leaves the caller's group tag as it was.
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_group(object, group));
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ask_ownership_names(tag_t object, char user_id[URG_user_id_size_c + 1],
                             char group_name[URG_group_name_size_c + 1])) {
    JOLV_FUNCTION_TRACE("JOLV_ask_ownership_names");
    tag_t owner = NULLTAG;
    tag_t group = NULLTAG;
    // The three steps form a chain that stops at the first failure and returns its status. If the
    // user identifier cannot be read, for instance, group_name is not written. The array sizes in
    // the signature are not enforced by the compiler, so the caller must supply buffers of at
    // least that length.
    int status = JOLV_ask_ownership(object, &owner, &group);
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_user_identifier(owner, user_id));
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_group_name(group, group_name));
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_check_access(tag_t user, tag_t group, tag_t object, const char* privilege)) {
    JOLV_FUNCTION_TRACE("JOLV_check_access");
    const int n_accessors = 2;
    JOLV_TRACE("user_tag:%d:\tgroup_tag:%d:\tobj_tag:%d:\tn_accessors:%d:\tprivileg:%s:\n", static_cast<int>(user),
               static_cast<int>(group), static_cast<int>(object), n_accessors, or_empty(privilege));
    // User and group are handed over together in one check, and n_accessors must match the number
    // of entries here.
    const tag_t accessors[n_accessors] = {user, group};
    logical verdict = false;
    int status = 0;
    JOLV_TRACED_CALL(status, GRD_check_accessors_privilege(n_accessors, accessors, object, privilege, &verdict));
    // The result is 0 for granted and 1 otherwise, not a platform status. A verdict counts only if
    // the check itself succeeded, so a failed check is answered like a refusal.
    if (status == 0 && verdict) {
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    // Starts empty so that the trace line below has a terminated string to print even if the name
    // query writes nothing.
    char name[ELM_name_size + 1] = "";
    JOLV_TRACED_CALL(status, ELM_ask_name(object, name));
    JOLV_TRACE("You do not have access on the object:%s\n", name);
    return 1;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_verify_state_and_lock_of_object(tag_t object)) {
    JOLV_FUNCTION_TRACE("JOLV_verify_state_and_lock_of_object");
    // The order matters: the object is loaded before its lock is queried and requested, and the
    // holder is asked for last, so the log names whoever holds the lock after the attempt.
    load_unless_loaded(object);
    lock_unless_locked(object);
    trace_lock_holder(object);
    JOLV_FUNCTION_EXIT();
    // The helpers keep their statuses to themselves, so 0 does not tell the caller whether the
    // load or the lock succeeded.
    return 0;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
