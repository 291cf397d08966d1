// The BOM handlers and plain BOM entries of the workflow handler library.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>
#include <velmora/wkf.h>

// JOLV-AH-PackAndResequenceBom: packs and resequences the structure of the job's target view revision
// (-depth, -sort, -log, -bomviewtype, -rule, -inform) and keeps the log as a "Text" reference dataset.
JOLV_C_API int JOLV_AH_PackAndResequenceBom(WKF_action_message_t message);
// Packs and resequences the caller's lines of an open window; the log goes into the user's dataset
// "ZTR_RPBOM_<user id>", whose newest version *dataset receives (0 when none was made).
JOLV_C_API int JOLV_ZTR_PackAndResequenceBom2(tag_t topBOMLine, int countBOMLines, tag_t* bomLines, int level,
                                              int sort, tag_t* dataset);
