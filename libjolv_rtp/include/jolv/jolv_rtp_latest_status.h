// Latest revision and release-status properties (text getters, PPY_ask_value_string).
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/hks.h>

// The name of the object's last release status.
JOLV_C_API int JOLV_RTP_latest_release_status(HKS_message_t* m, va_list args);
// The name of the last release status of the item's latest revision.
JOLV_C_API int JOLV_RTP_latest_itemrev_status(HKS_message_t* m, va_list args);
// The revision text of the item's latest revision.
JOLV_C_API int JOLV_RTP_latest_revision(HKS_message_t* m, va_list args);
// "<status>=<revision id>" of the item's last revision that carries a release status.
JOLV_C_API int JOLV_RTP_lastrevwithstatus(HKS_message_t* m, va_list args);
