// Datasets by name and dataset type.
#include "HXDatasetUtil.h"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dsk.h>
#include <velmora/hpa.h>

#include <cstring>

namespace {

// Whether the dataset's type has that name.
int has_type_name(tag_t dataset, const char* typeName, bool* matches) {
    *matches = false;
    int status = 0;
    tag_t type = 0;
    jolv::HpaText name;
    JOLV_TRACED_CALL_SHORT(status, DSK_ask_dataset_datasettype(dataset, &type));
    JOLV_TRACED_CALL_SHORT(status, DSK_ask_datasettype_name(type, &name.slot()));
    // arguments: none (a dataset type's name)
    *matches = name.get() && std::strcmp(name.get(), typeName) == 0;
    return 0;
}

int first_of_type(int count, const tag_t* datasets, const char* typeName, tag_t* out) {
    int status = 0;
    for (int i = 0; i < count; ++i) {
        bool matches = false;
        status = has_type_name(datasets[i], typeName, &matches);
        if (status != 0) return status;
        if (!matches) continue;
        JOLV_TRACED_CALL_SHORT(status, DSK_ask_dataset(datasets[i], out));
        return 0;
    }
    return 0;
}

}  // namespace

int HXDatasetUtil::findDataset(const char* datasetTypeName, const char* datasetName, tag_t* out) {
    *out = 0;
    int status = 0, count = 0;
    // Decision D-WKF-217: the block is held by an owner, freed also when the step unwinds.
    jolv::HpaBlock<tag_t> datasets;
    JOLV_TRACED_CALL_SHORT(status, DSK_find_all_datasets(datasetName, &count, datasets.out()));
    status = first_of_type(count, datasets.get(), datasetTypeName, out);
    return status;
}
