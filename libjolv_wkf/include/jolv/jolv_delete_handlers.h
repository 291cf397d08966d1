// The delete handlers of the workflow handler library.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

// JOLV-AH-deleteLogDatasets: takes the job's reference datasets of the exact -name, -desc or both off the
// job and deletes them.
JOLV_C_API int JOLV_AH_delete_log_datasets(WKF_action_message_t message);
