/* OCC: view types, BOM views of items, BOM view revisions of revisions, their occurrences,
 * occurrence notes and sequence numbers. */
#ifndef VELMORA_OCC_H
#define VELMORA_OCC_H
#include <velmora/base.h>

/* Status of OCC_ask_seq_no for an occurrence that carries no sequence number. */
#define OCC_no_seq_no 43023
#define OCC_not_a_view_type 43031
#define OCC_not_a_bom_view 43032
#define OCC_not_a_bvr 43033
#define OCC_not_an_occurrence 43034
#define OCC_not_a_note_type 43035
#define OCC_no_such_note 43036
#define OCC_invalid_parent 43037

VL_EXTERN_C_BEGIN
/* View types: by name (0 and type 0 when unknown) and the site default (0 when none). */
VL_API int OCC_find_view_type(const char* name, tag_t* view_type);
VL_API int OCC_ask_default_view_type(tag_t* view_type);
VL_API int OCC_ask_view_type_name(tag_t view_type, char** name);            /* HPA text */

VL_API int OCC_ask_bom_view_type(tag_t bom_view, tag_t* view_type);
VL_API int OCC_ask_bom_view_of_bvr(tag_t bvr, tag_t* bom_view);

/* A new, unsaved BOM view of the type under the item; the item's "bom_view_tags" gains it. */
VL_API int OCC_create_bom_view(tag_t view_type, const char* name, const char* description, tag_t item,
                               tag_t* bom_view);
/* A new, unsaved view revision of the view under the revision ("structure_revisions" gains it).
 * A precise view revision holds revisions, an imprecise one items configured by the rule of a window. */
VL_API int OCC_create_bvr(tag_t bom_view, const char* name, const char* description, bool precise,
                          tag_t revision, tag_t* bvr);

/* Occurrences of a view revision in their order. */
VL_API int OCC_list_occurrences(tag_t bvr, int* count, tag_t** occurrences);   /* HPA array */
/* The note types the occurrence carries a note of, in the order they were set. */
VL_API int OCC_list_occurrence_notes(tag_t bvr, tag_t occurrence, int* count, tag_t** note_types);
VL_API int OCC_ask_note_type_name(tag_t note_type, char** name);             /* HPA text */
VL_API int OCC_ask_occurrence_note_text(tag_t bvr, tag_t occurrence, tag_t note_type, char** text);
/* The sequence number as text; OCC_no_seq_no when the occurrence has none. */
VL_API int OCC_ask_seq_no(tag_t bvr, tag_t occurrence, char** seq_no);
VL_EXTERN_C_END

/* ---- Occurrences of a view revision, their children, the precise flag ------ */
VL_EXTERN_C_BEGIN
/* OCC_list_occurrences by its other name (HPA array, the view revision's order). */
VL_API int OCC_list_occurrences_of_bvr(tag_t bvr, int* count, tag_t** occurrences);
VL_API int OCC_ask_is_bvr_precise(tag_t bvr, bool* precise);
/* The child of the occurrence (a revision in a precise view revision, else the item) and the child's
 * view the occurrence points at: the one set on it, else the child item's view of the type of the
 * parent's view, else 0. child_bv may be null. */
VL_API int OCC_ask_occurrence_child(tag_t bvr, tag_t occurrence, tag_t* child, tag_t* child_bv);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The revisions whose structure holds the view revision (HPA array; none: 0, null). */
VL_API int OCC_list_owning_revs_of_bvr(tag_t bvr, int* count, tag_t** revisions);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The item a BOM view belongs to. */
VL_API int OCC_ask_item_of_bom_view(tag_t bom_view, tag_t* item);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* Where the revision is used, one level up (depth 1; any other depth is refused with 33080): the
 * revisions whose view revisions hold an occurrence of it (precise) or of its item (imprecise), each
 * once, in tag order (HPA array; none: 0, null). */
VL_API int OCC_where_used_all(tag_t revision, int depth, int* count, tag_t** parents);
VL_EXTERN_C_END

#endif
