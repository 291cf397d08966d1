// Release statuses of an object ("release_status_list", the newest last).
#pragma once
#include <jolv/jolv_export.h>
#include <velmora/base.h>

typedef struct JOLV_ReleaseStatusInfo {
    char name[33];   // at most 32 characters of the status's name
    date_s released;
} JOLV_ReleaseStatusInfo;

// The newest status's name (at most 32 characters) into a buffer of 33; empty without status.
JOLV_C_API int JOLV_ask_latest_status(tag_t object, char* name);
// One record per status in an HPA array; nothing is handed out on failure.
JOLV_C_API int JOLV_ask_status(tag_t object, int* count, JOLV_ReleaseStatusInfo** statuses);
// HPA copies of the names in an HPA array (entries may be null after a failed name query);
// the caller frees every entry and then the array.
JOLV_C_API int JOLV_ask_status_names(tag_t object, int* count, char*** names);
JOLV_C_API int JOLV_checkObjectStatus(tag_t object, bool* hasStatus);
