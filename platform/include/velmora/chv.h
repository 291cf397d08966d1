/* CHV: lists of values. Several lists may share a name; a list holds values of one type. */
#ifndef VELMORA_CHV_H
#define VELMORA_CHV_H
#include <velmora/base.h>

/* Value types of a list of values. */
#define CHV_int_type 2
#define CHV_string_type 8

#define CHV_invalid_list 39001 /* the tag names no list of values */
#define CHV_wrong_type 39002   /* the list holds values of another type */

VL_EXTERN_C_BEGIN
/* Every list of values of that name, in creation order (HPA; null and 0 when none). */
VL_API int CHV_find(const char* name, int* count, tag_t** lists);
VL_API int CHV_ask_value_type(tag_t list, int* value_type);
/* The values of a string list (one HPA block); CHV_wrong_type for a list of another type. */
VL_API int CHV_ask_values_string(tag_t list, int* count, char*** values);
VL_EXTERN_C_END

/* How a list of values binds its property: only its values, or also other texts. */
#define CHV_usage_exhaustive 0
#define CHV_usage_suggestive 1
VL_EXTERN_C_BEGIN
/* The descriptions of a list (one packed HPA block), its usage, and per description whether it is null
 * or empty (two HPA arrays); all null and count 0 for a list without descriptions. */
VL_API int CHV_ask_value_descriptions(tag_t list, int* count, char*** descriptions, int* usage, logical** is_null,
                                      logical** is_empty);
VL_EXTERN_C_END
#endif
