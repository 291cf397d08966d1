/* Test control of the stand-in: users, groups, roles, the logged-in session, command line, versions, system log. */
#ifndef VELMORA_TESTING_SESSION_H
#define VELMORA_TESTING_SESSION_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN

/* Groups and roles (an existing name keeps its tag). */
VL_API tag_t VT_add_group(const char* name);
VL_API tag_t VT_add_role(const char* name);
/* A user with its id, name (null: the id), password (null: none matches), system
 * administrator flag and default group (null: none; created when unknown). */
VL_API tag_t VT_add_user(const char* id, const char* name, const char* password, bool sa, const char* group);
VL_API void VT_add_user_to_group(const char* user_id, const char* group);
VL_API void VT_set_user_role(const char* user_id, const char* role);

/* Privileges (e.g. "READ", "WRITE") granted to a user, group or role on an object. */
VL_API void VT_grant_privilege(tag_t object, tag_t accessor, const char* privilege);
VL_API void VT_revoke_privilege(tag_t object, tag_t accessor, const char* privilege);

/* Session without a password check (for code that runs inside the server);
 * a null group takes the default group. False when the user or group is refused. */
VL_API bool VT_login(const char* user_id, const char* group);
VL_API void VT_logout(void);
/* The user that QDK_auto_login logs in (null: nobody, the log-in fails). */
VL_API void VT_set_auto_login_user(const char* user_id);

/* The session as it is now: user id and group name (null when logged out). */
VL_API const char* VT_session_user(void);
VL_API const char* VT_session_group(void);
VL_API bool VT_session_bypass(void);
VL_API bool VT_session_journalling(void);
VL_API bool VT_session_text_services(void);
VL_API bool VT_session_bypass_attr_update(void);

/* The program's command line (without the program name). */
VL_API void VT_set_command_line(int count, const char* const* args);
VL_API void VT_set_platform_version(const char* version);
/* The system log file (null: the default file of the process) and its current path. */
VL_API void VT_set_syslog_path(const char* path);
VL_API const char* VT_syslog_path(void);
/* A text of the catalogue that VL_text answers until the next reset. */
VL_API void VT_set_text(const char* key, const char* value);

/* The operating-system account name of a user (null: the user id again). */
VL_API void VT_set_os_user_name(const char* user_id, const char* os_user_name);

VL_EXTERN_C_END


VL_EXTERN_C_BEGIN
/* A person for the user: its name and the attributes PA1 to PA<count> (count at most 10). */
VL_API tag_t VT_set_person(const char* user_id, const char* name, int count, const char* const* attributes);
/* The user's group member in the group (issued as URG issues it); 0 when the user is no member. */
VL_API tag_t VT_group_member(const char* user_id, const char* group);
/* The session's application bypass (GRD__set_application_bypass), read and set by tests. */
VL_API bool VT_application_bypass(void);
VL_API void VT_set_application_bypass(bool on);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The group's parent group (both made when unknown); a null or empty parent puts it at the top. */
VL_API void VT_set_group_parent(const char* group, const char* parent);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The calls of GRD__set_application_bypass since the reset, in order: "1" on, "0" off each (the text
 * stays valid until the next call). */
VL_API const char* VT_application_bypass_calls(void);
VL_EXTERN_C_END

#endif
