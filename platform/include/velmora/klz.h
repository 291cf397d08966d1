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

/* ---- Attributes of classification objects ---------------------------------
 * An attribute is known by its number (its UNCT); it holds a list of values, may be
 * localizable (values per locale) and has a format: 0 a plain value, a negative format a list
 * of values whose keys and shown values KLZ_get_popup_definition gives. */
#define KLZ_unknown_attribute 71003

typedef struct KLZ_attribute_s {
    int id;           /* the attribute's number */
    int value_count;
    char** values;    /* value_count texts */
} KLZ_attribute_t;

VL_EXTERN_C_BEGIN
/* Every attribute of the object in the order they were given; released with KLZ_ico_free_attributes. */
VL_API int KLZ_ico_ask_all_attributes(tag_t ico, int* count, KLZ_attribute_t** attributes);
/* Releases what KLZ_ico_ask_all_attributes handed out; it cannot fail. */
VL_API int KLZ_ico_free_attributes(int count, KLZ_attribute_t* attributes);
VL_API int KLZ_ico_property_isLocalizable(tag_t ico, int attribute_id, logical* localizable);
/* The values of the attribute in the locale (count 0 when it has none there; HPA, one packed block). */
VL_API int KLZ_ico_ask_localized_value_strings(tag_t ico, int attribute_id, const char* locale, int* count,
                                               char*** values);
/* The attribute's format (0 for an attribute no class defines). */
VL_API int KLZ_describe_unct(int attribute_id, int* format);
/* The keys and values of a list-of-values format (count 0 for another format; HPA, one packed block each). */
VL_API int KLZ_get_popup_definition(int format, int* count, char*** keys, char*** values);
/* Replaces the values of each attribute (values[i] holds value_counts[i] texts); an attribute the
 * object does not have fails with KLZ_unknown_attribute and nothing is written. */
VL_API int KLZ_ico_set_attributes(tag_t ico, int count, const int* attribute_ids, const int* value_counts,
                                  const char* const* const* values);
VL_EXTERN_C_END
/* ---- End of attributes of classification objects -------------------------- */

#endif
