// Date properties: one date attribute of an item, revision or dataset, or of its master form or
// named reference, as text in the site's date format (text getters, PPY_ask_value_string).
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/hks.h>

// On an item: the keyword "Item", "IM" (its master form) or "IRM" (its latest revision's).
JOLV_C_API int JOLV_RTP_mcad_date_item(HKS_message_t* m, va_list args);
// On a revision: "Item", "ItemRevision", "IM" or "IRM".
JOLV_C_API int JOLV_RTP_mcad_date_revision(HKS_message_t* m, va_list args);
// On a dataset: "Dataset", or the name of its named references.
JOLV_C_API int JOLV_RTP_mcad_date_dataset(HKS_message_t* m, va_list args);
