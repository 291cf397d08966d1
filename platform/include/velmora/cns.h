/* CNS: constants of the business model, set per type. */
#ifndef VELMORA_CNS_H
#define VELMORA_CNS_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* The value of the constant for the type (HPA); null when the type has no value for it. */
VL_API int CNS_get_type_constant_value(const char* constant, const char* type_name, char** value);
VL_EXTERN_C_END

#endif
