// DSK: deleting a dataset with every version, and purging the versions older than one.
#include "dsk_model.hpp"
#include "object_model.hpp"

#include <velmora/cko.h>
#include <velmora/dsk.h>

#include <algorithm>

using namespace vstub;

using dsk::dataset_or_fail;

extern "C" {

// Marks dataset versions as deleted, either the whole list or the part older than a given version.
// Deletion sets a flag on each object, and both functions take the versions, oldest first, from
// dsk::versions_of. The full delete looks at the checkout state of the whole list before it marks
// the first version, so a refusal leaves nothing half deleted.
int DSK_delete_all_dataset_revs(tag_t dataset) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* ds = dataset_or_fail(dataset, &rc);
    if (!ds) return rc;
    std::vector<tag_t> versions = dsk::versions_of(*ds);
    for (tag_t v : versions) {
        const Object* o = find_object(v);
        if (o && o->checked_out) return fail(CKO_object_not_modifiable);
    }
    for (tag_t v : versions)
        if (Object* o = find_object(v)) o->deleted = true;
    ds->deleted = true;
    return 0;
} VL_CALL_STATUS

int DSK_purge_dataset_revs(tag_t dataset) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* ds = dataset_or_fail(dataset, &rc);
    if (!ds) return rc;
    std::vector<tag_t> versions = dsk::versions_of(*ds);
    auto given = std::find(versions.begin(), versions.end(), dataset);
    // With versions A, B, C and B given, A is marked and B, C stay listed; with A given nothing is
    // older, and the call succeeds without a change.
    if (given == versions.begin() || given == versions.end()) return 0;
    for (auto it = versions.begin(); it != given; ++it)
        if (Object* o = find_object(*it)) o->deleted = true;
    dsk::keep_versions(*ds, std::vector<tag_t>(given, versions.end()));
    return 0;
} VL_CALL_STATUS

}  // extern "C"
