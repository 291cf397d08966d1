/* Test control of the stand-in: classes, types, instances, properties, relations, statuses, sites, locks. */
#ifndef VELMORA_TESTING_OBJECTS_H
#define VELMORA_TESTING_OBJECTS_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* Check-out state and modifiability of an object (a new object is modifiable and not checked out). */
VL_API void VT_set_checked_out(tag_t object, bool checked_out);
VL_API void VT_set_modifiable(tag_t object, bool modifiable);
VL_EXTERN_C_END

#endif
