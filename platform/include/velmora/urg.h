/* URG: users, groups, roles and group members, and the current role of the session. */
#ifndef VELMORA_URG_H
#define VELMORA_URG_H
#include <velmora/base.h>

/* Longest user id, group name and role name; buffers hold one more for the terminator. */
#define URG_user_id_size_c 32
#define URG_group_name_size_c 32
#define URG_role_name_size_c 32

#define URG_invalid_user 515001
#define URG_invalid_group 515002
#define URG_invalid_role 515003
#define URG_invalid_groupmember 515004
#define URG_no_current_groupmember 515005
#define URG_no_current_role 515006
#define URG_not_logged_in 515142

VL_EXTERN_C_BEGIN
VL_API int URG_init_module(void);
/* By user id (the log-in name) and by group name; the null tag and status 0 when there is none. */
VL_API int URG_find_user(const char* user_id, tag_t* user);
VL_API int URG_find_group(const char* name, tag_t* group);
/* Write into the caller's buffer of the size above plus one. */
VL_API int URG_ask_user_identifier(tag_t user, char id[URG_user_id_size_c + 1]);
VL_API int URG_ask_group_name(tag_t group, char name[URG_group_name_size_c + 1]);
VL_API int URG_ask_role_name(tag_t role, char name[URG_role_name_size_c + 1]);
/* The logged-in user's group member in the current group, and the session's role; URG_not_logged_in
 * without a session, URG_no_current_groupmember / URG_no_current_role when the session has none. */
VL_API int URG_ask_current_groupmember(tag_t* groupmember);
VL_API int URG_ask_current_role(tag_t* role);
VL_API int URG_ask_groupmember_user(tag_t groupmember, tag_t* user);
VL_API int URG_ask_groupmember_group(tag_t groupmember, tag_t* group);
VL_API int URG_ask_groupmember_role(tag_t groupmember, tag_t* role);
VL_EXTERN_C_END
/* Persons, allocating name forms and group-member lookups. Every user has one person
 * (its name defaults to the user's name); a person's attributes are texts by name,
 * "PA9" its mail address. Texts come from HPA; an unset attribute is the empty text. */
#define URG_person_attr_size_c 128
VL_EXTERN_C_BEGIN
VL_API int URG_ask_user_person(tag_t user, tag_t* person);
VL_API int URG_ask_person_email_address(tag_t person, char** address);
/* An attribute into the caller's buffer (cut to URG_person_attr_size_c), or allocated. */
VL_API int URG_ask_person_attr(tag_t person, const char* attr, char value[URG_person_attr_size_c + 1]);
VL_API int URG_ask_person_attr2(tag_t person, const char* attr, char** value);
VL_API int URG_ask_person_attribute2(tag_t person, const char* attr, char** value);
VL_API int URG_ask_person_name2(tag_t person, char** name);
VL_API int URG_ask_user_person_name2(tag_t user, char** name);
/* The operating-system user name (empty when none was set). */
VL_API int URG_ask_os_user_name2(tag_t user, char** name);
VL_API int URG_ask_user_identifier2(tag_t user, char** id);
VL_API int URG_ask_group_name2(tag_t group, char** name);
/* The group members of a group, in member order (HPA, null when none). */
VL_API int URG_find_groupmembers_by_group(tag_t group, int* count, tag_t** members);
/* The group members holding the role (null: any role) in the group (null: every group); the
 * user filter (null: every user) is a user id. An unknown role or group gives no members. */
VL_API int URG_find_groupmember_by_rolename(const char* role_name, const char* group_name, const char* user_id,
                                            int* count, tag_t** members);
VL_EXTERN_C_END
#endif
