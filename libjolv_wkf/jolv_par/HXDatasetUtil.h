// Finds an existing dataset by name and dataset type.
#pragma once
#include <velmora/base.h>

class HXDatasetUtil {
public:
    // The newest version of the first dataset of that name whose dataset type has that name, or 0.
    static int findDataset(const char* datasetTypeName, const char* datasetName, tag_t* out);
};
