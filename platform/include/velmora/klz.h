/* KLZ: classification objects (instances of the class icm0). */
#ifndef VELMORA_KLZ_H
#define VELMORA_KLZ_H
#include <velmora/base.h>

#define KLZ_not_classification_object 71001
#define KLZ_no_classification_id 71002

VL_EXTERN_C_BEGIN
/* The classification id (the string attribute "id" of an icm0 instance; HPA). An object of another
 * class fails with 71001, one without an id (none, or empty) with 71002. */
VL_API int KLZ_ask_classification_object_id(tag_t object, char** id);
VL_EXTERN_C_END

#endif
