// Object-list properties: the objects that the rows of JOLV_RTP_PRIMARIES (walked from secondary to
// primary objects) or of JOLV_RTP_DYN_PROP_SOURCES reach from the object.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/hks.h>

// Object-array getters (PPY_ask_value_tags): the objects in row order, each once; always 0.
JOLV_C_API int JOLV_RTP_primaries(HKS_message_t* m, va_list args);
JOLV_C_API int JOLV_RTP_deep_relation(HKS_message_t* m, va_list args);
