/* FRM: forms. */
#ifndef VELMORA_FRM_H
#define VELMORA_FRM_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* A new form of the form type (a type of the class Form, else 38017) with its
 * "object_name" and "object_desc" (null: empty); unsaved, no lock needed. */
VL_API int FRM_create(const char* name, const char* description, const char* form_type, tag_t* form);
/* Readies a form for use: the form type must be the form's own type (33080
 * otherwise); a given name becomes its "object_name"; the second text is unused.
 * A saved form needs this session's lock. */
VL_API int FRM_initialize(tag_t form, const char* name, const char* reserved, const char* form_type);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The property names of the form's type and of its ancestor types, in the order they were defined
 * (one packed HPA block, freed with one HPA_free; null when none). */
VL_API int FRM_ask_prop_names(tag_t form, int* count, char*** names);
VL_EXTERN_C_END


VL_EXTERN_C_BEGIN
/* The field's value as PRV_UIF_ask_value shows it, cut to max characters, into buffer (max + 1
 * characters); *length is its length. */
VL_API int FRM_ask_value(tag_t form, const char* field, int max, char* buffer, int* length);
VL_EXTERN_C_END
#endif

