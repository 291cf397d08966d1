/* RSV: registration of user services that clients call by name. */
#ifndef VELMORA_RSV_H
#define VELMORA_RSV_H
#include <velmora/base.h>

/* A user service: reads its arguments through UAX and stores its result in the slot. */
typedef int (*RSV_service_function_t)(void* return_value);

/* A service of that name is registered already. */
#define RSV_ERR_SERVICE_EXISTS 515160
/* The argument count is negative, or positive without an array of types. */
#define RSV_ERR_BAD_ARGUMENTS 515161

VL_EXTERN_C_BEGIN
/* Registers the service with its argument type numbers (UAX) and result type.
 * The type array is an HPA block handed over to the platform, which keeps it. */
VL_API int RSV_register_method(const char* name, RSV_service_function_t function, int argument_count,
                               int* argument_types, int return_type);
VL_EXTERN_C_END
#endif
