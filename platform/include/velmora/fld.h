/* FLD: folders. A folder lists its contents (workspace objects) in order. */
#ifndef VELMORA_FLD_H
#define VELMORA_FLD_H
#include <velmora/base.h>

/* Position of FLD_insert_instances after the last entry. */
#define FLD_append_position 999

VL_EXTERN_C_BEGIN
/* A new, unsaved folder with that name and description. */
VL_API int FLD_create(const char* name, const char* description, tag_t* folder);
/* Inserts the objects at the position (0 first; past the end: appended). A saved
 * folder needs this session's lock; the change is kept by PRV_save. */
VL_API int FLD_insert_instances(tag_t folder, int count, const tag_t* objects, int position);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* One object into a folder or an envelope at the position (0 first; past the end:
 * appended), with the rules of FLD_insert_instances. */
VL_API int FLD_insert(tag_t folder, tag_t object, int position);
VL_EXTERN_C_END

/* Sort criteria of FLD_ask_references. */
#define FLD_fsc_as_ordered 0
#define FLD_fsc_by_name 1
VL_EXTERN_C_BEGIN
/* The folder's contents (HPA; null and 0 when empty), in their order or sorted by "object_name". */
VL_API int FLD_ask_references(tag_t folder, int sort_criterion, int* count, tag_t** objects);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The number of the folder's live contents. */
VL_API int FLD_ask_size(tag_t folder, int* count);
VL_EXTERN_C_END

#endif
