/* Test control of the stand-in: BOM windows and lines, views, occurrences, revision rules. */
#ifndef VELMORA_TESTING_STRUCTURE_H
#define VELMORA_TESTING_STRUCTURE_H
#include <velmora/base.h>

#define VT_RULE_LATEST_WORKING 0  /* the latest revision without a release status */
#define VT_RULE_LATEST_RELEASED 1 /* the latest revision with a release status */

/* One line of a structure for VT_build_structure: depth first, the top at level 1, each child one level
 * below its parent. A revision named twice is the same revision; list its children once. */
typedef struct VT_StructureNode {
    int level;
    const char* item_id;
    const char* rev_id;  /* null: "A" */
    const char* seq_no;  /* of the occurrence under the parent; null: none */
} VT_StructureNode;

VL_EXTERN_C_BEGIN

/* View types and note types. A site starts without a default view type. */
VL_API tag_t VT_define_view_type(const char* name);
VL_API void VT_set_default_view_type(tag_t view_type);
VL_API tag_t VT_define_note_type(const char* name);

/* A saved BOM view of the type under the item, a saved view revision of it under the revision. */
VL_API tag_t VT_create_bom_view(tag_t item, tag_t view_type);
VL_API tag_t VT_create_bvr(tag_t bom_view, tag_t revision, bool precise);
/* An occurrence at the end of the view revision; the child is an item or a revision; seq_no null: none. */
VL_API tag_t VT_add_occurrence(tag_t bvr, tag_t child, const char* seq_no, const char* quantity);
/* An occurrence pointing also at the child's view (whose type the child's lines then show). */
VL_API void VT_set_occurrence_child_view(tag_t occurrence, tag_t child_bom_view);
VL_API void VT_set_occurrence_note(tag_t occurrence, tag_t note_type, const char* text);
VL_API void VT_set_occurrence_seq_no(tag_t occurrence, const char* seq_no);

VL_API tag_t VT_define_revision_rule(const char* name, int kind);
/* The rule a new window of ASB_create_window starts with (0: none, the latest revision of an item). */
VL_API void VT_set_default_revision_rule(tag_t rule);

/* Builds the items, revisions, views (of the default view type, which is defined as "view" when the site
 * has none) and occurrences of the nodes and returns the top revision; revisions[i] receives node i's
 * revision when not null. Occurrences hold revisions when precise, else items. */
VL_API tag_t VT_build_structure(const VT_StructureNode* nodes, int count, bool precise, tag_t* revisions);

/* A window on the revision under the rule (0: the latest revision of an item); returns the top line. */
VL_API tag_t VT_open_window(tag_t revision, tag_t rule, tag_t* window);
/* The line's child at the index (made as ASB makes them), 0 when there is none; no call is counted. */
VL_API tag_t VT_child_line(tag_t line, int index);
VL_API int VT_child_line_count(tag_t line);
/* Windows made and not yet closed. */
VL_API int VT_open_window_count(void);
/* The find number and quantity an occurrence holds. */
VL_API const char* VT_occurrence_seq_no(tag_t occurrence);
VL_API const char* VT_occurrence_quantity(tag_t occurrence);

VL_EXTERN_C_END

#endif

/* Occurrence texts that lines show as attributes ("OS_MENGE", "OS_MENGE_RECOUNT", or any other name: a
 * text property of the lines made from the occurrence from then on); null when unset. */
VL_EXTERN_C_BEGIN
VL_API void VT_set_occurrence_attribute(tag_t occurrence, const char* name, const char* value);
VL_API const char* VT_occurrence_attribute(tag_t occurrence, const char* name);
/* The window made last (closed ones included), 0 when none; its pack-all flag: 1, 0, -1 when never set. */
VL_API tag_t VT_newest_window(void);
VL_API int VT_window_pack_all(tag_t window);
/* How often ASB_update_ztr was called for the view revision. */
VL_API long VT_ztr_update_count(tag_t bvr);
VL_EXTERN_C_END
