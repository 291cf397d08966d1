// The status mapping property: the object's release state as a configured text.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/hks.h>

// Text getter (PPY_ask_value_string): the mapping of the object's newest release status by the rows of
// JOLV_map_status_<property> (else JOLV_map_status_pref), or for an item revision without status the
// "$UNRELEASED", "$CHANGE_UNRELEASED" or "$CHANGE" text; "ERROR" when a read fails; always 0.
JOLV_C_API int JOLV_RTP_map_status(HKS_message_t* m, va_list args);
