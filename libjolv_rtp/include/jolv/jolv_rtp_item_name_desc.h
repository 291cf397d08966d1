// The item name and description property: name, separator and description in one text.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/hks.h>

// Text getter (PPY_ask_value_string): "<name><separator><description>", the configured error text
// when that is longer than the configured length, "No obj found" without object or settings.
JOLV_C_API int JOLV_RTP_item_name_desc(HKS_message_t* m, va_list args);
