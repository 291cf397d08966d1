/* PRV: property values of objects and the objects' life cycle. */
#ifndef VELMORA_PRV_H
#define VELMORA_PRV_H
#include <velmora/base.h>

/* Value types of PRV_ask_value_type. */
#define PRV_date 2
#define PRV_double 3
#define PRV_int 5
#define PRV_logical 6
#define PRV_string 8
#define PRV_tag 9

#define PRV_wrong_value_type 38020   /* the value does not fit the property's type */

VL_EXTERN_C_BEGIN
/* Getters hand out HPA memory; lists are arrays of HPA (PRV_ask_value_strings:
 * one packed block, freed with one HPA_free). */
VL_API int PRV_ask_value_string(tag_t object, const char* property, char** value);
VL_API int PRV_ask_value_strings(tag_t object, const char* property, int* count, char*** values);
VL_API int PRV_ask_value_int(tag_t object, const char* property, int* value);
VL_API int PRV_ask_value_double(tag_t object, const char* property, double* value);
VL_API int PRV_ask_value_logical(tag_t object, const char* property, bool* value);
VL_API int PRV_ask_value_date(tag_t object, const char* property, date_s* value);
VL_API int PRV_ask_value_tag(tag_t object, const char* property, tag_t* value);
VL_API int PRV_ask_value_tags(tag_t object, const char* property, int* count, tag_t** values);
VL_API int PRV_ask_value_type(tag_t object, const char* property, int* value_type, char** type_name);
/* 1 for a single value, -1 for a list of any length. */
VL_API int PRV_ask_max_num_elements(tag_t object, const char* property, int* max);
/* The value as the platform shows it: numbers in decimal, logicals "True"/"False",
 * dates "%Y-%m-%d %H:%M:%S" (empty for the null date), references by their id
 * string, lists joined with ",". */
VL_API int PRV_UIF_ask_value(tag_t object, const char* property, char** display);

/* Setters: a saved object needs this session's lock; new objects and create inputs need none. */
VL_API int PRV_set_value_string(tag_t object, const char* property, const char* value);
VL_API int PRV_set_value_int(tag_t object, const char* property, int value);
VL_API int PRV_set_value_logical(tag_t object, const char* property, bool value);
VL_API int PRV_set_value_date(tag_t object, const char* property, date_s value);
VL_API int PRV_set_value_tag(tag_t object, const char* property, tag_t value);
VL_API int PRV_set_value_tags(tag_t object, const char* property, int count, const tag_t* values);
/* Reads the display text by the property's type (the form PRV_UIF_ask_value gives). */
VL_API int PRV_UIF_set_value(tag_t object, const char* property, const char* display);

VL_API int PRV_ask_owner(tag_t object, tag_t* user);
VL_API int PRV_ask_group(tag_t object, tag_t* group);

VL_API int PRV_init_module(void);
VL_API int PRV_load(tag_t object);
VL_API int PRV_unload(tag_t object);
VL_API int PRV_lock(tag_t object);
/* Re-reads the saved state, dropping unsaved changes; lock true takes this
 * session's lock (fails while another session holds it), false releases it. */
VL_API int PRV_refresh(tag_t object, bool lock);
/* A new object keeps this session's lock after its first save (until a refresh or unload). */
VL_API int PRV_save(tag_t object);
/* Saves the object and the objects created together with it. */
VL_API int PRV_save_with_extensions(tag_t object);
/* A saved object must be locked by this session. An object that others still refer to is kept
 * (KDB_instance_referenced), but for its revision anchor and what the deletion clears itself (a job's
 * tasks and its targets' stage lists, an item's revisions, views and master-form relations, a view's
 * view revisions). A dataset's newest
 * version goes with its older versions and its anchor. */
VL_API int PRV_delete(tag_t object);
VL_EXTERN_C_END

/* ---- Creation, modification and last modifier ------------------------------
 * From "creation_date", "last_mod_date" and "last_mod_user": an object without
 * such a value answers the null date or the null tag. */
VL_EXTERN_C_BEGIN
VL_API int PRV_ask_creation_date(tag_t object, date_s* date);
VL_API int PRV_ask_modified_date(tag_t object, date_s* date);
VL_API int PRV_ask_last_modifier(tag_t object, tag_t* user);
VL_EXTERN_C_END
/* ---- End of creation, modification and last modifier ---------------------- */

VL_EXTERN_C_BEGIN
/* The same as PRV_ask_value_tag ("owning_site": the owning site's object, 0 for the local site). */
VL_API int PRV_get_value_tag(tag_t object, const char* property, tag_t* value);
VL_EXTERN_C_END


/* ---- References, relations and list elements --------------------------------
 * Value types beyond the scalar ones; a list may be declared bounded (PRV_ask_max_num_elements
 * then answers its maximum; the stand-in does not hold writes to it).
 * The _at setters write the element at the index; the index equal to the count appends. */
#define PRV_untyped_reference 10
#define PPY_typed_relation 13
#define PPY_untyped_relation 14
#define PRV_index_out_of_range 38021
VL_EXTERN_C_BEGIN
VL_API int PRV_ask_value_dates(tag_t object, const char* property, int* count, date_s** values);
/* Count 0 empties the list. */
VL_API int PRV_set_value_strings(tag_t object, const char* property, int count, const char* const* values);
VL_API int PRV_set_value_dates(tag_t object, const char* property, int count, const date_s* values);
VL_API int PRV_set_value_string_at(tag_t object, const char* property, int index, const char* value);
VL_API int PRV_set_value_date_at(tag_t object, const char* property, int index, date_s value);
VL_API int PRV_set_value_tag_at(tag_t object, const char* property, int index, tag_t value);
VL_EXTERN_C_END
/* ---- End of references, relations and list elements ------------------------ */

VL_EXTERN_C_BEGIN
/* Whether this user may change the object: the state CKO_assert_object_modifiable answers from. */
VL_API int PRV_ask_if_modifiable(tag_t object, logical* modifiable);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The object's name (its "name", else its "object_name": a release status's name among them; HPA). */
VL_API int PRV_ask_name(tag_t object, char** name);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The longest text the property of the object's type takes (VT_set_max_string_length, else 128);
 * KND_property_not_found for a property the object does not have. */
VL_API int PRV_ask_max_string_length(tag_t object, const char* property, int* max_length);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The object's tag as a text that stays the same for the object (its persistent id, as
 * KDB_tag_to_uid gives it; HPA); 7007 for a tag that denotes no object. */
VL_API int PRV_tag_to_string(tag_t object, char** text);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The names of the object's properties: those its type (and the types above it) defines, in definition
 * order, then the values the object holds under other names; one packed HPA block, freed with one HPA_free. */
VL_API int PRV_ask_prop_names(tag_t object, int* count, char*** names);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* Whether this user may change the property of the object (the object's modifiable state);
 * KND_property_not_found for a property the object does not have. */
VL_API int PRV_is_modifiable(tag_t object, const char* property, logical* modifiable);
VL_EXTERN_C_END

/* A write to a saved object that this user may not change (PRV_ask_if_modifiable false) while the
 * application bypass is off. */
#define PRV_no_write_access 38011

#endif

VL_EXTERN_C_BEGIN
/* Ends this caller's use of the module; the module keeps working for later callers. */
VL_API int PRV_exit_module(void);
VL_EXTERN_C_END
