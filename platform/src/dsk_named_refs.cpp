// DSK: every named reference of one name.
#include "dsk_model.hpp"
#include "object_model.hpp"

#include <velmora/dsk.h>

using namespace vstub;

namespace {

// Hands out the objects a dataset references, either those under one reference name or the full
// list. The two by-name entry points share this helper and behave alike. It checks the pointers,
// clears the outputs, resolves the dataset and only then reads the references, so an unknown
// dataset leaves count 0 and a null array.
int all_named_refs(tag_t dataset, const char* ref_name, int* count, tag_t** objects) {
    if (!ref_name || !count || !objects) return fail(objects::kInvalidArgument);
    *count = 0;
    *objects = nullptr;
    Object* ds = dsk::find_dataset(dataset);
    if (!ds) return fail(515146);
    dsk::NamedRefs refs = dsk::read_refs(*ds);
    std::vector<tag_t> found;
    // Names and objects are parallel lists, so one index serves both. With the names A, B, A,
    // asking for A collects the objects at 0 and 2. A name that does not occur leaves found empty
    // and is not treated as an error here.
    for (size_t i = 0; i < refs.names.size(); ++i)
        if (refs.names[i] == ref_name) found.push_back(refs.objects[i]);
    return objects::hand_out_tags(found, count, objects) ? 0 : fail(objects::kNoMemory);
}

}  // namespace

extern "C" {

int DSK_ask_all_dataset_named_refs(tag_t dataset, const char* ref_name, int* count, tag_t** objects) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return all_named_refs(dataset, ref_name, count, objects);
} VL_CALL_STATUS

int DSK_ask_all_dataset_named_refs2(tag_t dataset, const char* ref_name, int* count, tag_t** objects) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return all_named_refs(dataset, ref_name, count, objects);
} VL_CALL_STATUS

}  // extern "C"

extern "C" int DSK_ask_dataset_named_refs(tag_t dataset, int* count, tag_t** objects) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !objects) return fail(objects::kInvalidArgument);
    *count = 0;
    *objects = nullptr;
    Object* ds = dsk::find_dataset(dataset);
    if (!ds) return fail(515146);
    // The list is not filtered, so an object held under two names can appear twice.
    return objects::hand_out_tags(dsk::read_refs(*ds).objects, count, objects) ? 0 : fail(objects::kNoMemory);
} VL_CALL_STATUS
