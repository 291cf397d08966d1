// DSK: the removal of one referenced object from a named reference.
#include "dsk_model.hpp"
#include "object_model.hpp"

#include <velmora/dsk.h>

using namespace vstub;

extern "C" {

// Removes the references of a dataset that match both a name and an object tag. The dataset must
// resolve and pass check_changeable before remove_refs applies the test; if nothing matched, the
// caller gets DSK_named_ref_not_found.
int DSK_remove_dataset_named_ref_by_tag(tag_t dataset, const char* ref_name, tag_t object) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!ref_name) return fail(objects::kInvalidArgument);
    Object* ds = dsk::find_dataset(dataset);
    if (!ds) return fail(515146);
    if (int denied = check_changeable(*ds)) return denied;
    auto picked = [ref_name, object](const std::string& name, tag_t held) { return name == ref_name && held == object; };
    return dsk::remove_refs(*ds, picked) == 0 ? fail(DSK_named_ref_not_found) : 0;
} VL_CALL_STATUS

}  // extern "C"
