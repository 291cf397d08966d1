/* STU: release statuses. A status object has the properties "name" (the name
 * of its release-status type) and "date_released". */
#ifndef VELMORA_STU_H
#define VELMORA_STU_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* 0 and type 0 when no release-status type has that name. */
VL_API int STU_find_status_type(const char* name, tag_t* status_type);
VL_EXTERN_C_END

#endif
