// Current user and group, users and groups by name, ownership, access, load-and-lock and the
// checks before an object is changed.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>
#include <velmora/urg.h>

// The logged-in user and the current group; always 0.
JOLV_C_API int JOLV_get_current_user_and_group(tag_t* user, tag_t* group);
// Users and groups by name; a missing one gives the null tag (and a trace line); always 0.
JOLV_C_API int JOLV_identify_user_and_group(const char* user_name, const char* group_name, tag_t* user,
                                            tag_t* group);
JOLV_C_API int JOLV_ask_ownership(tag_t object, tag_t* owner, tag_t* group);
JOLV_C_API int JOLV_ask_ownership_names(tag_t object, char user_id[URG_user_id_size_c + 1],
                                        char group_name[URG_group_name_size_c + 1]);
// 0 when the user or the group holds the privilege on the object, 1 when refused or the check failed.
JOLV_C_API int JOLV_check_access(tag_t user, tag_t group, tag_t object, const char* privilege);
// Loads the object when it is not loaded and locks it when it is not locked; always 0.
JOLV_C_API int JOLV_verify_state_and_lock_of_object(tag_t object);
// True when the object is modifiable, writable for the logged-in user and not checked out.
JOLV_C_API bool JOLV_TestModifiableAndNotCheckout(tag_t object);
// is_new (may be null) becomes true for a revision of a new item that is no save-as copy.
JOLV_C_API int JOLV_Test_KDB_instance_isNew(tag_t revision, bool* is_new);

