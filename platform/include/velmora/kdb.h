/* KDB: persistent objects and the session. */
#ifndef VELMORA_KDB_H
#define VELMORA_KDB_H
#include <velmora/base.h>

/* ==== Session: logged-in user, group, administrator flag, environment settings, dates, UIDs ==== */

/* Value types of argument records (VL_argument_t). */
#define KDB_int 2005
#define KDB_string 2008

/* Settings of KDB_set_env_info. */
#define KDB_bypass_attr_update 1

VL_EXTERN_C_BEGIN
/* The logged-in user's name (HPA text) and tag. */
VL_API int KDB_get_user(char** name, tag_t* user);
/* The logged-in user's id (HPA text). */
VL_API int KDB_get_user_id(char** id);
/* The current group's name (HPA text) and tag. */
VL_API int KDB_ask_group(char** name, tag_t* group);
VL_API int KDB_is_user_sa(logical* answer);
/* KDB_bypass_attr_update (keep modification data when saving) needs a system
 * administrator with bypass on. */
VL_API int KDB_set_env_info(int setting, logical flag, int number, double real, tag_t tag, const char* text);
/* answer 1 when a is later than b, 0 when equal, -1 when earlier. */
VL_API int KDB_compare_dates(date_s a, date_s b, int* answer);
/* The empty date (day 0). */
VL_API date_s KDB_null_date(void);
/* The 14-character persistent id of an issued tag (HPA text). */
VL_API int KDB_tag_to_uid(tag_t tag, char** uid);
VL_EXTERN_C_END

/* ==== End of the session part ==== */

#endif
