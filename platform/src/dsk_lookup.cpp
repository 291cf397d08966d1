// DSK: datasets by name, a dataset's type, and the module's exit.
#include "dsk_model.hpp"

#include <velmora/dsk.h>

#include <cstdio>

namespace vstub {
// Answers lookups on datasets and their types: datasets by exact name, the type of a dataset, and
// the name of a type. Output pointers are checked first and the outputs cleared next, so a later
// failure leaves 0 or null in them. Lists and names are handed out as new copies from hpa_array
// and hpa_strdup, and a null copy is reported as 2002.
const std::string& syslog_file();
}

using namespace vstub;

extern "C" {

int DSK_find_all_datasets(const char* name, int* count, tag_t** datasets) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !count || !datasets) return fail(33080);
    *count = 0;
    *datasets = nullptr;
    std::vector<tag_t> found;
    for (const auto& entry : store().objects) {
        const Object& o = entry.second;
        if (!o.deleted && o.saved && class_is_a(o.class_name, dsk::kDatasetClass) &&
            prop_string(o, "object_name") == name)
            found.push_back(o.tag);
    }
    // No match is a success with count 0 and a null array. Returning here keeps that case apart
    // from the null that means 2002 below.
    if (found.empty()) return 0;
    *datasets = hpa_array(found);
    if (!*datasets) return fail(2002);
    *count = static_cast<int>(found.size());
    return 0;
} VL_CALL_STATUS

int DSK_ask_dataset_datasettype(tag_t dataset, tag_t* type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!type) return fail(33080);
    *type = 0;
    Object* ds = dsk::find_dataset(dataset);
    if (!ds) return fail(515146);
    // A dataset holds its type by name, so the tag needs a second lookup in the model; a name that
    // is not defined there ends in DSK_dataset_type_unknown.
    dsk::DatasetType* t = dsk::find_type_by_name(ds->type_name);
    if (!t) return fail(DSK_dataset_type_unknown);
    *type = t->tag;
    return 0;
} VL_CALL_STATUS

int DSK_ask_datasettype_name(tag_t type, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(33080);
    *name = nullptr;
    dsk::DatasetType* t = dsk::find_type(type);
    if (!t) return fail(DSK_dataset_type_unknown);
    *name = hpa_strdup(t->name);
    return *name ? 0 : fail(2002);
} VL_CALL_STATUS

// The module stays usable for every later caller; the call is only recorded.
int DSK_exit_module(void) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // A log that cannot be opened is passed over, and the call still returns 0.
    if (FILE* f = std::fopen(syslog_file().c_str(), "a")) {
        std::fputs("DSK_exit_module\n", f);
        std::fclose(f);
    }
    return 0;
} VL_CALL_STATUS

}  // extern "C"
