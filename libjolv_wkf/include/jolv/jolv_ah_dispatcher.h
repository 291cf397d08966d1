// The dispatcher-request handler (JOLV-AH-createDispatcherRequest): one dispatcher request for an outside
// job processor per primary object of the root task's attachments (-provider, -service, -priority,
// -start_time/-end_time/-interval, -argument, -primary_object, -secondary_object and their kin).
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API int JOLV_AH_CreateDispatcherRequest(WKF_action_message_t msg);
