/* Test control of the stand-in: users, groups, roles, the logged-in session, command line, versions, system log. */
#ifndef VELMORA_TESTING_SESSION_H
#define VELMORA_TESTING_SESSION_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* Users (id of at most 32 characters, the log-in name), groups and roles (names of at most 32
 * characters) and group members (a user in a group with a role). A refused seeding gives the null tag:
 * an empty or too long name, a user id or group name that exists already, a member of unknown parts. */
VL_API tag_t VT_add_user(const char* user_id, const char* user_name, const char* password);
VL_API tag_t VT_add_group(const char* name);
VL_API tag_t VT_add_role(const char* name);
VL_API tag_t VT_add_group_member(tag_t user, tag_t group, tag_t role);

/* Privileges (e.g. "READ", "WRITE") granted to a user, group or role on an object. */
VL_API void VT_grant_privilege(tag_t object, tag_t accessor, const char* privilege);
VL_API void VT_revoke_privilege(tag_t object, tag_t accessor, const char* privilege);
VL_EXTERN_C_END

#endif
