// DSK, versions by position: 1 is the oldest version of the dataset, the count the newest.
#include "dsk_model.hpp"

#include <velmora/dsk.h>

using namespace vstub;

namespace {

// Numbers a dataset's versions from 1, counting just those that find_object still resolves. The
// count and the lookup by position both go through this helper, so positions from 1 to the
// reported count stay valid as long as the versions do not change in between.
std::vector<tag_t> live_versions(const Object& dataset) {
    std::vector<tag_t> live;
    for (tag_t v : dsk::versions_of(dataset))
        if (find_object(v)) live.push_back(v);
    return live;
}

}  // namespace

extern "C" {

int DSK_ask_dataset_num_revs(tag_t dataset, int* count) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count) return fail(33080);
    *count = 0;
    int rc = 0;
    Object* ds = dsk::dataset_or_fail(dataset, &rc);
    if (!ds) return rc;
    *count = static_cast<int>(live_versions(*ds).size());
    return 0;
} VL_CALL_STATUS

int DSK_ask_dataset_at(tag_t dataset, int position, tag_t* version) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!version) return fail(33080);
    *version = 0;
    int rc = 0;
    Object* ds = dsk::dataset_or_fail(dataset, &rc);
    if (!ds) return rc;
    std::vector<tag_t> live = live_versions(*ds);
    // Positions start at 1 and the vector at 0: with three live versions, position 3 reads
    // live[2], while 0 and 4 fail with 33080.
    if (position < 1 || position > static_cast<int>(live.size())) return fail(33080);
    *version = live[static_cast<size_t>(position) - 1];
    return 0;
} VL_CALL_STATUS

}  // extern "C"
