/* DSK: dataset types with their tools, formats, reference names and file
 * templates; datasets with their ordered named references; dataset copies.
 *
 * Lists handed out (formats, reference names, file templates) are one HPA
 * block each, array and texts together, freed by one HPA_free; an empty list
 * is null with count 0. A saved dataset is changed only under this session's
 * lock; a new one (not yet saved) needs none. */
#ifndef VELMORA_DSK_H
#define VELMORA_DSK_H
#include <velmora/base.h>

/* Reference type of a file that is part of the dataset. */
#define DSK_PART_OF 2
/* Longest dataset format and longest reference name. */
#define DSK_FORMAT_SIZE 32
#define DSK_REF_NAME_SIZE 256

#define DSK_named_ref_not_found 9037
#define DSK_dataset_type_unknown 39014
#define DSK_ref_name_not_of_type 515180

VL_EXTERN_C_BEGIN
/* ---- dataset types and tools ---- */
/* type 0 when no dataset type of that name exists. */
VL_API int DSK_find_datasettype(const char* name, tag_t* type);
/* tool 0 when the type has no default tool. */
VL_API int DSK_ask_datasettype_def_tool(tag_t type, tag_t* tool);
VL_API int DSK_ask_tool_output_formats(tag_t tool, int* count, char*** formats);
VL_API int DSK_ask_datasettype_refs(tag_t type, int* count, char*** ref_names);
/* Name templates and formats of the files the type keeps under a reference name
 * (count 0 for a name without file references). */
VL_API int DSK_ask_datasettype_file_refs(tag_t type, const char* ref_name, int* count, char*** templates,
                                         char*** formats);

/* ---- datasets ---- */
/* A new dataset, not yet saved, locked by this session, without tool, format or
 * references. A null description is the empty text; id and revision are not kept. */
VL_API int DSK_create_dataset_with_id(tag_t type, const char* name, const char* description, const char* id,
                                      const char* revision, tag_t* dataset);
/* A new dataset like the source (type, description, tool, format, revision
 * limit) under the new name; its named references point to the source's objects. */
VL_API int DSK_copy_dataset_with_id(tag_t source, const char* new_name, const char* id, const char* revision,
                                    tag_t* copy);
VL_API int DSK_set_dataset_tool(tag_t dataset, tag_t tool);
/* 2010 for a format longer than DSK_FORMAT_SIZE characters. */
VL_API int DSK_set_dataset_format(tag_t dataset, const char* format);
/* The site's default revision limit of new datasets. */
VL_API int DSK_ask_dataset_def_rev_limit(int* limit);
/* The first saved dataset of that name in creation order; 0 when there is none. */
VL_API int DSK_find_dataset(const char* name, tag_t* dataset);

/* ---- named references, in their order ---- */
/* The first reference of the name; 9037 when the dataset has none (outputs untouched). */
VL_API int DSK_ask_dataset_named_ref(tag_t dataset, const char* ref_name, int* ref_type, tag_t* object);
/* Appends a reference; the name must be one of the type's reference names (515180). */
VL_API int DSK_add_dataset_named_ref(tag_t dataset, const char* ref_name, int ref_type, tag_t object);
/* Replaces, in its place, the reference of that name to old_object (9037 when none). */
VL_API int DSK_replace_dataset_named_ref(tag_t dataset, tag_t old_object, const char* ref_name, int ref_type,
                                         tag_t new_object);
/* Removes every reference of the name (9037 when none); the objects stay. */
VL_API int DSK_remove_dataset_named_ref(tag_t dataset, const char* ref_name);
VL_API int DSK_ask_dataset_ref_count(tag_t dataset, int* count);
/* The reference at index (from 0): its name into ref_name (DSK_REF_NAME_SIZE + 1
 * bytes), its type and object; 9037 for an index outside the list. */
VL_API int DSK_find_dataset_named_ref(tag_t dataset, int index, char ref_name[DSK_REF_NAME_SIZE + 1], int* ref_type,
                                      tag_t* object);
VL_EXTERN_C_END

/* ---- dataset versions ----
 * Each dataset has one revision anchor (made when first asked for) referencing its versions, oldest
 * first; the dataset's tag stays its newest version. PRV_save of a saved dataset puts a copy of its
 * previous saved state (name, references) behind it as the next older version. */
#define DSK_no_previous_version 9112
VL_EXTERN_C_BEGIN
/* Saves the dataset in place, without a new version (a saved one must be locked by this session). */
VL_API int DSK_save_myself(tag_t dataset);
/* The version before this one; at the oldest the version itself and 9112. */
VL_API int DSK_ask_dataset_prev_rev(tag_t dataset, tag_t* previous);
/* The newest version of the dataset a version belongs to. */
VL_API int DSK_ask_dataset(tag_t dataset, tag_t* newest);
VL_API int DSK_ask_dataset_anchor(tag_t dataset, tag_t* anchor);
VL_API int DSK_count_anchor_revisions(tag_t anchor, int* count);
/* Index 0 is the oldest version, count - 1 the newest; another index fails with 33080. */
VL_API int DSK_ask_anchor_revision(tag_t anchor, int index, tag_t* version);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The objects of every named reference of that name, in reference order (HPA, null when none). */
VL_API int DSK_ask_all_dataset_named_refs(tag_t dataset, const char* ref_name, int* count, tag_t** objects);
VL_EXTERN_C_END

/* ---- datasets by name, types, module exit ---- */
VL_EXTERN_C_BEGIN
/* Every saved dataset of that name, older versions included, in creation order (HPA array; none: 0, null). */
VL_API int DSK_find_all_datasets(const char* name, int* count, tag_t** datasets);
VL_API int DSK_ask_dataset_datasettype(tag_t dataset, tag_t* type);
VL_API int DSK_ask_datasettype_name(tag_t type, char** name);                 /* HPA text */
/* Ends this caller's use of the module; the module keeps working for later callers. */
VL_API int DSK_exit_module(void);

VL_EXTERN_C_END
VL_EXTERN_C_BEGIN
/* The same answer as DSK_ask_all_dataset_named_refs: the objects of every reference of the name. */
VL_API int DSK_ask_all_dataset_named_refs2(tag_t dataset, const char* ref_name, int* count, tag_t** objects);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The objects of all the dataset's named references, in reference order (HPA, null when none). */
VL_API int DSK_ask_dataset_named_refs(tag_t dataset, int* count, tag_t** objects);
/* Removes the object from the dataset's named reference of the name (9037 when it is not there); the
 * object stays. The dataset must be changeable by this session. */
VL_API int DSK_remove_dataset_named_ref_by_tag(tag_t dataset, const char* ref_name, tag_t object);
/* Deletes every version of the dataset (any of its versions named) with its revision anchor; a
 * checked-out version refuses it with 32011 and nothing is deleted. */
VL_API int DSK_delete_all_dataset_revs(tag_t dataset);
/* Deletes every version older than the one given; 0 when there is none. */
VL_API int DSK_purge_dataset_revs(tag_t dataset);
VL_EXTERN_C_END

#endif

VL_EXTERN_C_BEGIN
/* The number of versions of the dataset a version belongs to. */
VL_API int DSK_ask_dataset_num_revs(tag_t dataset, int* count);
/* The version at the position (1 the oldest, the count the newest); another position fails with 33080. */
VL_API int DSK_ask_dataset_at(tag_t dataset, int position, tag_t* version);
VL_EXTERN_C_END
