/* ELM: workspace objects (name, type, id string, release statuses, search). */
#ifndef VELMORA_ELM_H
#define VELMORA_ELM_H
#include <velmora/base.h>

#define ELM_name_size 128
#define ELM_type_size 128
#define ELM_id_size 257
#define ELM_desc_size 240
#define ELM_date_size 32
#define ELM_user_size 32
#define ELM_class_size 32
#define ELM_rev_size 32

#define ELM_not_workspace_object 7017

/* The description of a workspace object; date_created has the form "%Y-%m-%d %H:%M:%S". */
typedef struct ELM_description_s {
    char name[ELM_name_size + 1];
    char type[ELM_type_size + 1];
    char id_string[ELM_id_size + 1];
    char description[ELM_desc_size + 1];
    char date_created[ELM_date_size + 1];
    char owning_user[ELM_user_size + 1];
    bool is_reserved;  /* checked out */
    char revision[ELM_rev_size + 1];  /* a revision's revision text (its revision id); empty for other objects */
} ELM_description_t;

/* Search criteria: empty fields match everything; the class name matches the
 * objects of that class or a descendant, or of that type or a subtype. */
typedef struct ELM_search_criteria_s {
    char class_name[ELM_class_size + 1];
    char object_name[ELM_name_size + 1];
} ELM_search_criteria_t;

VL_EXTERN_C_BEGIN
VL_API int ELM_ask_name(tag_t object, char* name);          /* buffer of ELM_name_size + 1 */
VL_API int ELM_ask_object_type(tag_t object, char* type);   /* buffer of ELM_type_size + 1 */
VL_API int ELM_ask_object_type2(tag_t object, char** type); /* HPA */
/* "<item id>" for items, "<item id>/<revision id>" for revisions, the name for others (HPA). */
VL_API int ELM_ask_object_id_string(tag_t object, char** id_string);
/* In the order of attachment, the newest last (HPA, null when none). */
VL_API int ELM_ask_release_status_list(tag_t object, int* count, tag_t** statuses);
VL_API int ELM_describe(tag_t object, ELM_description_t* description);
VL_API int ELM_clear_search_criteria(ELM_search_criteria_t* criteria);
/* Matching workspace objects in creation order (HPA, null when none). */
VL_API int ELM_search(const ELM_search_criteria_t* criteria, int* count, tag_t** objects);
VL_API int ELM_find(const char* name, int* count, tag_t** objects);
VL_API int ELM_set_revision_limit(tag_t object, int limit);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The description into a buffer of ELM_desc_size + 1. */
VL_API int ELM_ask_description(tag_t object, char* description);
/* The object's id text as ELM_ask_object_id_string gives it (a dataset's name; HPA). */
VL_API int ELM_ask_id_string(tag_t object, char** id_string);
/* Name and description (a saved object locked by this session); longer than ELM_name_size or
 * ELM_desc_size is refused with 2010. */
VL_API int ELM_set_name(tag_t object, const char* name);
VL_API int ELM_set_description(tag_t object, const char* description);
/* The objects that refer to the object through a reference property (a folder's
 * "contents" among them), at the given depth (1: direct referrers only; 0 or less:
 * every depth), each once, with its depth (both arrays HPA, null when none). */
VL_API int ELM_where_referenced(tag_t object, int level, int* count, int** levels, tag_t** referencers);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The name and the description of a workspace object, without a length limit (HPA). */
VL_API int ELM_ask_name2(tag_t object, char** name);
VL_API int ELM_ask_description2(tag_t object, char** description);
VL_EXTERN_C_END

#endif
