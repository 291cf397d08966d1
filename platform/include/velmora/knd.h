/* KND: business-object types. */
#ifndef VELMORA_KND_H
#define VELMORA_KND_H
#include <velmora/base.h>
#include <velmora/hks.h>

/* ---- Property registration -----------------------------------------------
 * The platform calls the callback of each entry once during its property
 * registration, with the message and the type's tag as first argument. */
typedef struct KND_property_registration_s {
    char* type_name;
    HKS_function_t callback;
    void* reserved;  /* empty */
} KND_property_registration_t;

VL_EXTERN_C_BEGIN
/* count entries, closed by an all-empty entry; the platform keeps the array. */
VL_API int KND_register_properties(KND_property_registration_t* entries, int count);
VL_EXTERN_C_END
/* ---- End of property registration ---------------------------------------- */

#endif
