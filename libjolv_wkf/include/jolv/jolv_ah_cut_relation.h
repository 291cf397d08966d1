// The cut-relation handler (JOLV-AH-cutRelation): deletes the relations of one type (-relation) from the
// job's targets (or references, -primary=reference) to their secondary objects, restricted by
// -primary_type, -secondary_type and -secondary=target|reference; objects and attachments stay.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API int JOLV_AH_CutRelation(WKF_action_message_t msg);
