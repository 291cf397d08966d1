// The delete handlers of the workflow handler library.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

// JOLV-AH-deleteLogDatasets: takes the job's reference datasets of the exact -name, -desc or both off the
// job and deletes them.
JOLV_C_API int JOLV_AH_delete_log_datasets(WKF_action_message_t message);

// JOLV-AH-deleteDataset and JOLV-AH-deleteObject: the secondary objects of the job's targets of the given
// -dataset_type / -object_type (by -relation, under targets of -primary_object) are deleted after what
// refers to them is cleared away, or with -reference only stripped of that named reference's objects.
JOLV_C_API int JOLV_AH_delete_dataset(WKF_action_message_t message);
JOLV_C_API int JOLV_AH_delete_object(WKF_action_message_t message);
