/* KND: business-object types. */
#ifndef VELMORA_KND_H
#define VELMORA_KND_H
#include <velmora/base.h>
#include <velmora/hks.h>

/* ---- Types, create input, properties by name ------------------------------ */
#define KND_name_size 32
#define KND_class_name_size 128
#define KND_type_not_found 38017
#define KND_property_not_found 38015

VL_EXTERN_C_BEGIN
/* 0 and type 0 when no type of that name exists (in the class or its descendants when one is given). */
VL_API int KND_find_type(const char* name, const char* class_name, tag_t* type);
VL_API int KND_ask_object_type(tag_t object, tag_t* type);
VL_API int KND_ask_parent_type(tag_t type, tag_t* parent); /* 0 for a root type */
/* True when type is wanted or one of its subtypes. */
VL_API int KND_is_type_of(tag_t type, tag_t wanted, bool* answer);
VL_API int KND_ask_name2(tag_t type, char** name); /* HPA */
/* The class of the type's instances, into a buffer of KND_class_name_size + 1. */
VL_API int KND_ask_class_name(tag_t type, char* class_name);

/* A create input collects the values of a new object of the type; its
 * properties may hold further create inputs, which KND_create_object creates
 * too. The create input stays readable: afterwards its properties name the
 * objects created from nested create inputs. New objects are unsaved until
 * PRV_save_with_extensions (or PRV_save of each). */
VL_API int KND_construct_create_input(tag_t type, tag_t* create_input);
VL_API int KND_create_object(tag_t create_input, tag_t* object);

/* The handle of a property of the type (inherited ones included); 38015 when it has none. */
VL_API int KND_ask_property_by_name(tag_t type, const char* property, tag_t* property_handle);
VL_EXTERN_C_END
/* ---- End of types --------------------------------------------------------- */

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

/* ---- Subtypes ------------------------------------------------------------- */
VL_EXTERN_C_BEGIN
/* The subtypes of the type (HPA, null when none): with direct_only false every descendant, in
 * definition order; with it true only those whose parent is the type. */
VL_API int KND_ask_subtypes(tag_t type, logical direct_only, int* count, tag_t** subtypes);
VL_EXTERN_C_END

/* ---- Type names into a buffer ------------------------------------------- */
VL_EXTERN_C_BEGIN
/* The type's name into a buffer of KND_name_size + 1 (a longer name is cut to KND_name_size). */
VL_API int KND_ask_name(tag_t type, char* name);
VL_EXTERN_C_END

#endif

VL_EXTERN_C_BEGIN
VL_API int KND_init_module(void);
VL_EXTERN_C_END
