// The BOM handlers and plain BOM entries of the workflow handler library.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>
#include <velmora/wkf.h>

// JOLV-AH-PackAndResequenceBom: packs and resequences the structure of the job's target view revision
// (-depth, -sort, -log, -bomviewtype, -rule, -inform) and keeps the log as a "Text" reference dataset.
JOLV_C_API int JOLV_AH_PackAndResequenceBom(WKF_action_message_t message);
// Packs and resequences the caller's lines of an open window; the log goes into the user's dataset
// "ZTR_RPBOM_<user id>", whose newest version *dataset receives (0 when none was made). libjolv_se is
// built with it too and keeps its copy hidden (JOLV_PACK_ENTRY_HIDDEN).
#ifdef JOLV_PACK_ENTRY_HIDDEN
#define JOLV_PACK_ENTRY_API JOLV_C
#else
#define JOLV_PACK_ENTRY_API JOLV_C_API
#endif
JOLV_PACK_ENTRY_API int JOLV_ZTR_PackAndResequenceBom2(tag_t topBOMLine, int countBOMLines, tag_t* bomLines,
                                                       int level, int sort, tag_t* dataset);

// JOLV-AH-createSnapshot: a snapshot folder of each target view revision's structure (-RevRule,
// -SnapshotName, -SnapshotDescription, -Relation, -ViewType), added as a target and related from the
// top revision.
JOLV_C_API int JOLV_AH_create_snapshot(WKF_action_message_t message);
// JOLV-AH-setBomPrecise: the target view revisions made precise or imprecise (-precise, -RevRule,
// -ViewType) through a window each.
JOLV_C_API int JOLV_AH_set_bom_precise(WKF_action_message_t message);

// The recount of quantities into "OS_MENGE_RECOUNT": the whole run for an item and revision id (the
// latest revision when the revision id is null or empty; 1 when nothing is found), the run on an open
// window's top line (1 when its views may not be changed), the count of one line's children (the lines
// to leave out start no group) and the unpacking of every line below a line.
JOLV_C_API int JOLV_recount_bom_item_and_rev(const char* itemId, const char* revId);
JOLV_C_API int JOLV_recount_bom(tag_t window, tag_t topLine);
JOLV_C_API int JOLV_calculate_quantity(tag_t line, tag_t* leaveOut, int leaveOutCount);
JOLV_C_API int JOLV_unpack_all_lines(tag_t line);
