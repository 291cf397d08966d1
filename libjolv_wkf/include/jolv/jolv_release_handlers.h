// The release handlers of the workflow handler library.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

// JOLV-AH-releasePrevItemRev: the earlier revisions of the job's target revisions (chosen by their newest status
// and -rev_status) get a new release status (-status), with their related workspace objects and view revisions,
// and may get a new process (-proc_name).
JOLV_C_API int JOLV_AH_release_previous_itemrevisions(WKF_action_message_t message);
