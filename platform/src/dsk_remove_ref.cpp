// DSK: the removal of one referenced object from a named reference.
#include "dsk_model.hpp"
#include "object_model.hpp"

#include <velmora/dsk.h>

using namespace vstub;

extern "C" {

int DSK_remove_dataset_named_ref_by_tag(tag_t dataset, const char* ref_name, tag_t object) {
    if (int rc = enter(__func__)) return rc;
    if (!ref_name) return fail(objects::kInvalidArgument);
    Object* ds = dsk::find_dataset(dataset);
    if (!ds) return fail(515146);
    if (int denied = check_changeable(*ds)) return denied;
    dsk::NamedRefs refs = dsk::read_refs(*ds), kept;
    for (size_t i = 0; i < refs.size(); ++i) {
        if (refs.names[i] == ref_name && refs.objects[i] == object) continue;
        kept.names.push_back(refs.names[i]);
        kept.types.push_back(refs.types[i]);
        kept.objects.push_back(refs.objects[i]);
    }
    if (kept.size() == refs.size()) return fail(DSK_named_ref_not_found);
    dsk::write_refs(*ds, kept);
    return 0;
}

}  // extern "C"
