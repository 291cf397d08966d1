// Column properties: one value, picked by its position, of a separator-split text attribute of an
// item, a revision or a BOM line, or of their master forms (text getters, PPY_ask_value_string).
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/hks.h>

// On an item (and its latest revision).
JOLV_C_API int JOLV_RTP_mcoll_item(HKS_message_t* m, va_list args);
// On a revision (and its item).
JOLV_C_API int JOLV_RTP_mcoll_revision(HKS_message_t* m, va_list args);
// On a BOM line (its bl_revision and bl_item).
JOLV_C_API int JOLV_RTP_mcoll_bom(HKS_message_t* m, va_list args);
