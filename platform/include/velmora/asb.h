/* ASB: BOM windows and their lines. A window shows the structure below one revision, configured by
 * its revision rule; each line stands for one occurrence (the top line for the revision itself).
 * Line properties ("bl_quantity", "bl_sequence_no", "bl_item_item_id", "bl_rev_item_revision_id",
 * "bl_item", "bl_revision") are read and written with PRV; lines need no lock. */
#ifndef VELMORA_ASB_H
#define VELMORA_ASB_H
#include <velmora/base.h>

#define ASB_not_a_window 46001
#define ASB_not_a_line 46002
#define ASB_unknown_attribute 46003
#define ASB_attribute_not_a_tag 46004

VL_EXTERN_C_BEGIN
VL_API int ASB_create_window(tag_t* window);
/* The rule configures item occurrences; without one the latest revision of an item serves. */
VL_API int ASB_set_window_config_rule(tag_t window, tag_t rule);
/* Sets the top line to the revision (its item is found when item is 0). The view revision shown is the
 * one of the view's type when a view is given, else of the default view type, else the first. */
VL_API int ASB_set_window_top_line(tag_t window, tag_t item, tag_t revision, tag_t bom_view, tag_t* top_line);
VL_API int ASB_ask_window_top_line(tag_t window, tag_t* top_line);
/* Closes the window; its lines are gone. */
VL_API int ASB_close_window(tag_t window);

/* Child lines in occurrence order (HPA array; count 0 and a null array for a leaf). */
VL_API int ASB_line_ask_child_lines(tag_t line, int* count, tag_t** children);
VL_API int ASB_line_look_up_attribute(const char* name, int* attribute);
VL_API int ASB_line_ask_attribute_tag(tag_t line, int attribute, tag_t* value);
/* Merges the line's equal siblings (same revision, same sequence number) into it: they leave the parent's
 * children and stay valid lines; packing one of them again changes nothing. */
VL_API int ASB_line_pack(tag_t line);
VL_EXTERN_C_END

/* ---- window rule and save, unpack, pack count ----
 * Line edits (PRV on "bl_sequence_no", "bl_quantity") live on the lines until the window is saved;
 * closing a window drops what was not saved. "bl_pack_count" (int) is the number of lines a packed line
 * stands for (1 for a line that is not packed); "bl_bomview_rev" (tag) is the line's own view revision,
 * 0 for a part without structure. */
VL_EXTERN_C_BEGIN
VL_API int ASB_ask_window_config_rule(tag_t window, tag_t* rule);
/* Writes every line's find number and quantity to its occurrence. */
VL_API int ASB_save_window(tag_t window);
/* The siblings a pack merged into the line return to the parent's children, behind the line. */
VL_API int ASB_line_unpack(tag_t line);
VL_EXTERN_C_END

/* ---- packed lines, line neighbours, units ----
 * A window whose pack-all flag is on packs the children of its lines when they are made (each line
 * with its equal siblings, in occurrence order). Lines show "bl_parent" (the parent line, 0 for the top
 * line), "bl_item_object_type" (the item's type name), "bl_uom" (the item's unit, 0 for each) and
 * "bl_is_packed" (true while other lines are packed into it); an attribute set on an occurrence with
 * VT_set_occurrence_attribute is a text property of its lines. */
VL_EXTERN_C_BEGIN
/* The lines packed into the line, the line itself left out (HPA array; 0 and null when none). */
VL_API int ASB_line_ask_packed_lines(tag_t line, int* count, tag_t** packed);
VL_EXTERN_C_END
VL_EXTERN_C_BEGIN
/* The window shows lines whose item the rule configures no revision of ("bl_revision" 0, "bl_item" set); without
   this call such lines are left out. */
VL_API int ASB_window_show_unconfigured(tag_t window);
VL_EXTERN_C_END

#endif

/* ---- view-revision top lines, snapshots, the precise flag, text attributes, pack-all, ZTR ----
 * "OS_MENGE" and "OS_MENGE_RECOUNT" are text attributes of a line, taken from its occurrence and
 * written back to it by ASB_save_window, as is the precise flag that ASB_line_set_precise asks for
 * the line's view revision. */
#define ASB_attribute_not_a_text 46005
#define ASB_attribute_read_only 46006
#define ASB_line_without_structure 46007
VL_EXTERN_C_BEGIN
/* Sets the top line to the view revision's revision, showing exactly that view revision. */
VL_API int ASB_set_window_top_line_bvr(tag_t window, tag_t bvr, tag_t* top_line);
/* A new, unsaved folder of the type "Snapshot" named and described as given, holding the revisions
 * the window shows (the top line's first, then its lines' depth first, each once). The name is at
 * most 128 characters, the description at most 240 (2010 otherwise). */
VL_API int ASB_create_snapshot(tag_t window, const char* name, const char* description, tag_t* folder);
/* Asks for the line's view revision to become precise or imprecise when the window is saved. */
VL_API int ASB_line_set_precise(tag_t line, bool precise);
/* The text of a line attribute that is no object (HPA text; "bl_pack_count" as its number). */
VL_API int ASB_line_ask_attribute_string(tag_t line, int attribute, char** value);
/* Sets a text attribute of the line; "bl_pack_count" and the object attributes cannot be set. */
VL_API int ASB_line_set_attribute_string(tag_t line, int attribute, const char* value);
/* Whether the window packs its lines; kept on the window (lines are packed only by ASB_line_pack). */
VL_API int ASB_set_window_pack_all(tag_t window, bool pack_all);
/* Brings the view revision's structure-editor data up to date; the stand-in records the call. */
VL_API int ASB_update_ztr(tag_t bvr);
VL_EXTERN_C_END

/* ---- unconfigured lines ----
 * Lines whose item the rule configures no revision for are left out of the window; the window records
 * that its export is to hide them. */
VL_EXTERN_C_BEGIN
VL_API int ASB_window_hide_unconfigured(tag_t window);
VL_EXTERN_C_END
