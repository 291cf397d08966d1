// The job-item handler (JOLV-AH-createJobItem): one job item for the targets of the job,
// with the settings its arguments give.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API int JOLV_AH_createJobItem(WKF_action_message_t msg);

// The job and its targets (JOLV_getAHTargetObjects) joined to JOLV_createJobItem; not exported.
int JOLV_createJobItemFromHandler(WKF_action_message_t* msg, const char* queueName, const char* typeList,
                                  logical allTypes, logical targetFlag, const char* relation, const char* jobType,
                                  const char* options, const char* user, const char* status, const char* owner,
                                  const char* group);
