/* ART: items and item revisions. */
#ifndef VELMORA_ART_H
#define VELMORA_ART_H
#include <velmora/base.h>

#define ART_id_size 128

/* One object attached to a revision: the related object and the type of the relation. */
typedef struct ART_attachment_s {
    tag_t object;
    tag_t relation_type;
} ART_attachment_t;

VL_EXTERN_C_BEGIN
/* Items whose key attributes (e.g. "item_id") have the given values, in creation order (HPA, null when none). */
VL_API int ART_find_items_by_key_attributes(int key_count, const char** keys, const char** values, int* count,
                                            tag_t** items);
/* The revisions with the revision id (all of them for null) of those items. */
VL_API int ART_find_item_revs_by_key_attributes(int key_count, const char** keys, const char** values,
                                                const char* rev_id, int* count, tag_t** revisions);
VL_API int ART_ask_item_of_rev(tag_t revision, tag_t* item);
VL_API int ART_ask_id(tag_t item, char* id);          /* buffer of ART_id_size + 1 */
VL_API int ART_ask_rev_id(tag_t revision, char* id);  /* buffer of ART_id_size + 1 */
VL_API int ART_ask_latest_rev(tag_t item, tag_t* revision); /* 0 when the item has none */
VL_API int ART_list_all_revs(tag_t item, int* count, tag_t** revisions); /* creation order */
VL_API int ART_ask_type2(tag_t item, char** type);          /* HPA */
VL_API int ART_ask_rev_type2(tag_t revision, char** type);  /* HPA */
/* Master form types of an item type (HPA). */
VL_API int ART_ask_master_form_type(const char* item_type, char** form_type);
VL_API int ART_ask_rev_master_form_type(const char* item_type, char** form_type);
/* The item's BOM views and the revision's BOM view revisions, in creation order (HPA, null when none). */
VL_API int ART_list_bom_views(tag_t item, int* count, tag_t** views);
VL_API int ART_rev_list_bom_view_revs(tag_t revision, int* count, tag_t** bvrs);
/* The objects related to the revision as secondary objects, in relation order (HPA, null when none). */
VL_API int ART_list_all_rev_attachments(tag_t revision, int* count, ART_attachment_t** attachments);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The item's revision of that revision id; 0 and revision 0 when it has none. */
VL_API int ART_find_revision(tag_t item, const char* rev_id, tag_t* revision);
VL_EXTERN_C_END

/* The class of item revisions. */
#define ART_rev_class_name_c "ItemRevision"


VL_EXTERN_C_BEGIN
/* A new item (unsaved; the caller saves it) of the item type with its first revision and the master
 * forms of the type (none when the type has none). Without item id, name or revision id the
 * platform takes its next item id ("%06d" of its own counter), the id and "A". */
VL_API int ART_create_item(const char* item_id, const char* name, const char* item_type, const char* rev_id,
                           tag_t* item, tag_t* revision);
VL_EXTERN_C_END
VL_EXTERN_C_BEGIN
/* The revision's participants of the participant type (HPA; null and 0 when none, also for the null type). */
VL_API int ART_rev_ask_participants(tag_t revision, tag_t participant_type, int* count, tag_t** participants);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* Sets the revision id ("item_revision_id") of a revision locked for change (saved by PRV_save);
 * an empty id, or one longer than ART_id_size, fails with 33080. */
VL_API int ART_set_rev_id(tag_t revision, const char* rev_id);
VL_EXTERN_C_END

/* The item's type name, at most ART_type_size characters, into a buffer of ART_type_size + 1. */
#define ART_type_size 32
VL_EXTERN_C_BEGIN
VL_API int ART_ask_type(tag_t item, char type[ART_type_size + 1]);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The "object_name" of an item, or of a revision; a saved one needs this session's modify lock
 * (KDB_not_locked_for_change), an object of another class is refused (33080). Saved by PRV_save. */
VL_API int ART_set_name(tag_t item, const char* name);
VL_API int ART_set_rev_name(tag_t revision, const char* name);
VL_EXTERN_C_END
VL_EXTERN_C_BEGIN
/* Longest item name. The item's "object_name" into a buffer of ART_name_size + 1 (cut). */
#define ART_name_size 128
VL_API int ART_ask_name(tag_t item, char* name);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* An item's id and name and a revision's id, without a length limit (HPA); an object of another
 * class fails with 33080. */
VL_API int ART_ask_id2(tag_t item, char** id);
VL_API int ART_ask_rev_id2(tag_t revision, char** id);
VL_API int ART_ask_name2(tag_t item, char** name);
VL_EXTERN_C_END


VL_EXTERN_C_BEGIN
/* The item's unit of measure (0: the unit "each"); a revision is no item (33080). */
VL_API int ART_ask_unit_of_measure(tag_t item, tag_t* unit);
VL_EXTERN_C_END
VL_EXTERN_C_BEGIN
/* Every view revision of the revision, of any view type, in the order they were made (HPA array). */
VL_API int ART_rev_list_all_bom_view_revs(tag_t revision, int* count, tag_t** bvrs);
VL_EXTERN_C_END

#endif
