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

VL_EXTERN_C_BEGIN
/* The operating-system account name of the user (HPA text): the user id unless another was set. */
VL_API int URG_ask_os_user_name(tag_t user, char** os_user_name);
VL_EXTERN_C_END
/* ---- Default role, login group, names as HPA texts, persons ----------------
 * A user's role is the same in each of its groups; its login group is its
 * default group. A person carries a name and the attributes PA1 to PA10. */
#define URG_invalid_person 515007
#define URG_invalid_person_attr 515008
VL_EXTERN_C_BEGIN
/* The user's role in the group; 0 when the user has none or is no member of the group. */
VL_API int URG_ask_user_default_role_in_group(tag_t user, tag_t group, tag_t* role);
/* The user's default group; 0 when it has none. */
VL_API int URG_ask_user_login_group(tag_t user, tag_t* group);
VL_API int URG_ask_user_identifier2(tag_t user, char** id);
VL_API int URG_ask_group_name2(tag_t group, char** name);
VL_API int URG_ask_role_name2(tag_t role, char** name);
/* The user's person; 0 when none was set. */
VL_API int URG_ask_user_person(tag_t user, tag_t* person);
/* The attribute "PA1" to "PA10" (an empty text when unset); another name fails with 515008. */
VL_API int URG_ask_person_attr2(tag_t person, const char* attribute, char** value);
VL_API int URG_ask_person_name2(tag_t person, char** name);
VL_EXTERN_C_END
/* ---- End of default role, login group, names as HPA texts, persons -------- */

/* ---- Mail addresses of persons, operating-system names, group-member lookups ----
 * "PA9" is a person's mail address. */
#define URG_person_attr_size_c 128
VL_EXTERN_C_BEGIN
VL_API int URG_ask_person_email_address(tag_t person, char** address);
/* An attribute as URG_ask_person_attr2 gives it, into the caller's buffer (cut to
 * URG_person_attr_size_c), or allocated. */
VL_API int URG_ask_person_attr(tag_t person, const char* attribute, char value[URG_person_attr_size_c + 1]);
VL_API int URG_ask_person_attribute2(tag_t person, const char* attribute, char** value);
/* The name of the user's person; the user's name when it has no person. */
VL_API int URG_ask_user_person_name2(tag_t user, char** name);
/* The operating-system user name as URG_ask_os_user_name gives it. */
VL_API int URG_ask_os_user_name2(tag_t user, char** name);
/* The group members of a group, in member order (HPA, null when none). */
VL_API int URG_find_groupmembers_by_group(tag_t group, int* count, tag_t** members);
/* The group members holding the role (null: any role) in the group (null: every group); the
 * user filter (null: every user) is a user id. An unknown role or group gives no members. */
VL_API int URG_find_groupmember_by_rolename(const char* role_name, const char* group_name, const char* user_id,
                                            int* count, tag_t** members);
VL_EXTERN_C_END
/* ---- End of mail addresses of persons ---- */
/* ---- Group hierarchy ------------------------------------------------------ */
VL_EXTERN_C_BEGIN
/* The group's parent group; 0 for a group at the top. */
VL_API int URG_ask_group_parent(tag_t group, tag_t* parent);
VL_EXTERN_C_END

/* ---- Sites ---------------------------------------------------------------- */
VL_EXTERN_C_BEGIN
/* The site of that name (VT_define_site); 0 and status 0 when none. */
VL_API int URG_find_site(const char* name, tag_t* site);
/* Name (HPA) and id of a site; a tag that is no site fails with 515146. */
VL_API int URG_ask_site_info(tag_t site, char** name, int* site_id);
VL_API int URG_ask_site_info2(tag_t site, char** name, int* site_id);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The group members of the group whose user holds the role (HPA, null when none). */
VL_API int URG_find_groupmember_by_role(tag_t group, tag_t role, int* count, tag_t** members);
/* Whether the group member is deactivated (VT_set_groupmember_inactive). */
VL_API int URG_ask_groupmember_inactive(tag_t groupmember, logical* inactive);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The role of that name; the null tag and status 0 when there is none. */
VL_API int URG_find_role2(const char* name, tag_t* role);
VL_EXTERN_C_END

#endif

VL_EXTERN_C_BEGIN
/* The site of that id (VT_define_site); 0 and status 0 when none. */
VL_API int URG_find_site_by_id(int site_id, tag_t* site);
/* Every group of the site, in creation order: their tags, a third array the caller only frees, and
 * their names (HPA arrays of HPA texts; null when none). */
VL_API int URG_list_h_groups(int* count, tag_t** groups, void** reserved, char*** names);
VL_EXTERN_C_END
