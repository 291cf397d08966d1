// Copies of datasets with files of their own.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// Copies the dataset under the new name; every file reference of the copy then
// points to a new file object holding a copy of the file, named after the copy
// with the old extension. *ptagNewDS holds the copy from its creation on.
JOLV_C_API int JOLV_RealCopyDataset(tag_t tagOldDS, const char* pcNewDatsetName, tag_t* ptagNewDS);
