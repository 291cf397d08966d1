/* XTN: registration of user exits. */
#ifndef VELMORA_XTN_H
#define VELMORA_XTN_H
#include <velmora/base.h>

/* A user-exit function: the platform hands it its decision variable and the
 * exit's arguments; 2 in the decision means the customization handled the exit. */
typedef int (*XTN_exit_function_t)(int* decision, va_list args);

VL_EXTERN_C_BEGIN
/* Binds the exit of that name to the function of the named library. The names
 * are copied; a later registration of the same exit replaces the earlier one. */
VL_API int XTN_register_exit(const char* library, const char* exit_name, XTN_exit_function_t function);
VL_EXTERN_C_END
#endif
