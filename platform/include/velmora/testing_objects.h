/* Test control of the stand-in: classes, types, instances, properties, relations, statuses, sites, locks. */
#ifndef VELMORA_TESTING_OBJECTS_H
#define VELMORA_TESTING_OBJECTS_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
VL_EXTERN_C_END

#endif
