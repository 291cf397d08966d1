// The signoff data handler (JOLV-AH-storeSignoffData): stores who decided, owned or
// changed something, and when, into fields of the workflow's targets, or clears them.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API int JOLV_AH_store_signoff_data(WKF_action_message_t msg);
