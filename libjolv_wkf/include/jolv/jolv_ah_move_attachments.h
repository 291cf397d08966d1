// The move and remove handlers: JOLV-AH-moveAttachments and JOLV-AH-move-bvr move the chosen target
// attachments to the references (or, with -from=reference, the references to the targets);
// JOLV-AH-removeTargetsWithStatus and JOLV-AH-remove-bvr take them off the job. The two "bvr" handlers look
// only at BOM views and view revisions. Attachments are chosen by -obj_type, -view_type, the property
// filter (-filter_attr with -filter_incl, -filter_excl, -filter_regex) and the newest status (-status).
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API int JOLV_AH_MoveAttachments(WKF_action_message_t msg);
JOLV_C_API int JOLV_AH_move_bvr(WKF_action_message_t msg);
JOLV_C_API int JOLV_AH_removeTargetsWithStatus(WKF_action_message_t msg);
JOLV_C_API int JOLV_AH_remove_bvr(WKF_action_message_t msg);
