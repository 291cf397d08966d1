/* GRD: privileges of accessors (users, groups, roles) on objects. */
#ifndef VELMORA_GRD_H
#define VELMORA_GRD_H
#include <velmora/base.h>

#define GRD_invalid_object 525001
#define GRD_not_logged_in 515142

VL_EXTERN_C_BEGIN
/* True when one of the accessors was granted the named privilege on the object. */
VL_API int GRD_check_accessors_privilege(int n_accessors, const tag_t* accessors, tag_t object,
                                         const char* privilege, logical* verdict);
/* The same for the logged-in user, the current group and the session's role. */
VL_API int GRD_check_privilege(tag_t object, const char* privilege, logical* verdict);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The session's application bypass (off after a log-in and a reset). */
VL_API int GRD__ask_application_bypass(bool* on);
VL_API int GRD__set_application_bypass(bool on);
VL_EXTERN_C_END

#endif
