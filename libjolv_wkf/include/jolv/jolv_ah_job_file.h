// The job-file handler (JOLV-AH-createJobFile): job files of the job's targets for an outside job
// processor, with the settings its arguments give.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API int JOLV_AH_createJobFile(WKF_action_message_t msg);
