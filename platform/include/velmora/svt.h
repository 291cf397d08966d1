/* SVT: release-status types of status objects. */
#ifndef VELMORA_SVT_H
#define VELMORA_SVT_H
#include <velmora/base.h>

#define SVT_name_size 32

VL_EXTERN_C_BEGIN
/* The name of the status object's type into a buffer of SVT_name_size + 1 (longer names are cut). */
VL_API int SVT_ask_release_status_type(tag_t status, char* type_name);
VL_EXTERN_C_END

#endif
