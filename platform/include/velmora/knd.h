/* KND: business-object types. */
#ifndef VELMORA_KND_H
#define VELMORA_KND_H
#include <velmora/base.h>
#include <velmora/hks.h>

/* The type has no property of that name. */
#define KND_ERR_PROPERTY_NOT_FOUND 38015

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
/* The type's property of that name in *property; 38015 (and 0 in *property) when the type has none. */
VL_API int KND_ask_property_by_name(tag_t type, const char* prop_name, tag_t* property);
VL_EXTERN_C_END
/* ---- End of property registration ---------------------------------------- */

VL_EXTERN_C_BEGIN
/* The type's name in *name (an HPA block the caller frees). */
VL_API int KND_ask_name2(tag_t type, char** name);
VL_EXTERN_C_END

#endif
