// The weight properties: a numeric attribute of an item revision, of a related form or of the object behind
// a dataset's named reference, printed with the configured number format and decimal symbol.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/hks.h>

// Text getter (PPY_ask_value_string) on item revisions; always 0.
JOLV_C_API int JOLV_RTP_weight(HKS_message_t* m, va_list args);
// Text getter on BOM lines, for the line's revision; always 0.
JOLV_C_API int JOLV_RTP_weight_bomline(HKS_message_t* m, va_list args);
