// The rename item handler (JOLV-AH-renameItem): new item ids for the job's targets from named
// counters (-generator=<counter>;<format>[;<item type>]) or an identifier context (-context=), ids
// matching a skip pattern kept (-skip_starting=, -skip_pattern=, -skip_preference_pattern), the log
// of the run kept in the job as the Text dataset "AH-renameItem".
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API int JOLV_AH_renameItem(WKF_action_message_t msg);

// Whether the item, all its revisions and their ROMB_specification objects may be changed (not
// exported). The status of the last failing call, else 0.
int CheckIfModifiable(tag_t item, bool* modifiable);
