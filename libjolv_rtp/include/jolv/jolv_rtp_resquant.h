// Resulting quantity and unit of measure (text getters, PPY_ask_value_string).
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/hks.h>

// On a BOM line: its alternative quantity, summed over the occurrences packed into it, else its quantity.
JOLV_C_API int JOLV_RTP_jolv_resquant(HKS_message_t* m, va_list args);
// On an item or revision: the unit attribute of the item (or its master form), else the unit's symbol.
JOLV_C_API int JOLV_RTP_res_uom(HKS_message_t* m, va_list args);
// The same for the item of a BOM line.
JOLV_C_API int JOLV_RTP_res_uom_bomline(HKS_message_t* m, va_list args);
