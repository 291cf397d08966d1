// The attach handlers: objects found from the workflow's attachments are added to the root task.
//   JOLV-AH-attachPrimaryRelatedObjects: the primary objects holding each input attachment by -relation.
//   JOLV-AH-attachPartfamilyMembers: the latest revisions of the items in the folders that each input
//     attachment's item references by ROMB_reference.
//   JOLV-AH-attach-related-objects: the objects at the end of the object-path rows of -path / -path_pref.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API int JOLV_AH_AttachPrimary(WKF_action_message_t msg);
JOLV_C_API int JOLV_AH_attachPartfamilyMembers(WKF_action_message_t msg);
JOLV_C_API int JOLV_AH_attachRelatedObjects(WKF_action_message_t msg);
