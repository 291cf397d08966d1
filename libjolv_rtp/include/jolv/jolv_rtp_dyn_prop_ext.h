// Extended dynamic properties: one property (or classification attribute) of every object that the
// rows of JOLV_RTP_DYN_PROP_SOURCES reach from the object, each value formatted by the rows of
// JOLV_RTP_DYN_PROP_FORMATS and JOLV_RTP_DYN_PROP_REGEX, joined in one text or as a text array.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/hks.h>

// Text getter (PPY_ask_value_string): the joined values, cut to the property's longest text; always 0.
JOLV_C_API int JOLV_RTP_dyn_prop_ext_ask(HKS_message_t* m, va_list args);
// Text-array getter (PPY_ask_value_strings): every value, each cut to the property's longest text,
// shaped by the row of JOLV_RTP_DYN_PROP_ARRAY_CONFIG; always 0.
JOLV_C_API int JOLV_RTP_dyn_prop_ext_ask_array(HKS_message_t* m, va_list args);
// Text setter (PPY_set_value_string): the text (empty when none) to the final property of the first
// object of the first writable row; 0, or 1 when the object may not be changed, or the failing status.
JOLV_C_API int JOLV_RTP_dyn_prop_ext_set(HKS_message_t* m, va_list args);
