// KDB: objects the platform reports as held in its object cache, marked by tests.
#include "object_model.hpp"

#include <velmora/kdb.h>
#include <velmora/testing_objects.h>

#include <set>

using namespace vstub;

namespace {

// Keeps one process-wide set of tags that VT_set_cached edits and KDB_is_cached looks up; a reset
// empties it.
std::set<tag_t>& cached_objects() {
    static std::set<tag_t>* objects = [] {
        auto* s = new std::set<tag_t>();
        on_reset([s] { s->clear(); });
        return s;
    }();
    return *objects;
}

}  // namespace

extern "C" {

int KDB_is_cached(tag_t object, bool* cached) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!cached) return fail(objects::kInvalidArgument);
    *cached = false;
    int rc = 0;
    // VT_set_cached takes tags unchecked, so a marked tag that fails this lookup still gives the
    // error, with *cached left false.
    if (!objects::object_or_fail(object, &rc)) return rc;
    *cached = cached_objects().count(object) != 0;
    return 0;
} VL_CALL_STATUS

void VT_set_cached(tag_t object, bool cached) {
    if (cached)
        cached_objects().insert(object);
    else
        cached_objects().erase(object);
}

}  // extern "C"
