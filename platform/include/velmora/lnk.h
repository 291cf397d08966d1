/* LNK: relations between objects. */
#ifndef VELMORA_LNK_H
#define VELMORA_LNK_H
#include <velmora/base.h>

/* One relation as the listing calls give it. */
typedef struct LNK_relation_s {
    tag_t relation;
    tag_t primary;
    tag_t secondary;
    tag_t relation_type;
    tag_t user_data;
} LNK_relation_t;

VL_EXTERN_C_BEGIN
/* 0 and type 0 when no relation type has that name. */
VL_API int LNK_find_relation_type(const char* name, tag_t* type);
/* The new relation is listed at once and stays unsaved until LNK_save_relation. */
VL_API int LNK_create_relation(tag_t primary, tag_t secondary, tag_t relation_type, tag_t user_data, tag_t* relation);
VL_API int LNK_save_relation(tag_t relation);
/* Lists in creation order, HPA arrays (null when empty); type 0 stands for every type. */
VL_API int LNK_list_secondary_objects_only(tag_t primary, tag_t relation_type, int* count, tag_t** secondaries);
VL_API int LNK_list_primary_objects(tag_t secondary, tag_t relation_type, int* count, LNK_relation_t** relations);
VL_API int LNK_list_all_related_objects(tag_t primary, int* count, LNK_relation_t** relations);
/* Relations matching every non-zero argument. */
VL_API int LNK_list_relations(tag_t primary, tag_t secondary, tag_t relation_type, tag_t user_data, int* count,
                              tag_t** relations);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The relations in which the object is the primary, of the type (0: every type), as records in creation
 * order (HPA, null when none). */
VL_API int LNK_list_secondary_objects(tag_t primary, tag_t relation_type, int* count, LNK_relation_t** relations);
VL_EXTERN_C_END

/* LNK_create_relation for a combination of types the site's relation rules refuse. */
#define LNK_relation_not_allowed 35016

VL_EXTERN_C_BEGIN
/* The type of a relation. */
VL_API int LNK_ask_relation_type(tag_t relation, tag_t* type);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The primary objects of the relations in which the object is the secondary, of the type (0: every
 * type), in creation order (HPA array, null when none). */
VL_API int LNK_list_primary_objects_only(tag_t secondary, tag_t relation_type, int* count, tag_t** primaries);
/* The primary object of a relation. */
VL_API int LNK_ask_primary(tag_t relation, tag_t* primary);
/* Deletes the relation (33080 for an object that is no relation, KDB_locked_by_other for one another session
 * holds); the objects it related stay. */
VL_API int LNK_delete_relation(tag_t relation);
VL_EXTERN_C_END

/* ---- relation ends ---- */
VL_EXTERN_C_BEGIN
/* The relation's secondary object. */
VL_API int LNK_ask_secondary(tag_t relation, tag_t* secondary);
VL_EXTERN_C_END

#endif
