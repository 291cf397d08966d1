// OCC: where a revision is used, one level up.
#include "object_model.hpp"
#include "structure.hpp"

#include <velmora/occ.h>

#include <set>

using namespace vstub;
using namespace vstub::structure;

namespace {

// Whether one of the view revision's occurrences holds the revision or, imprecisely, its item.
bool holds(const Object& bvr, tag_t revision, tag_t item) {
    // Occurrences that no longer resolve to an object of the occurrence class are skipped, so a
    // stale tag in the list does not stop the search.
    for (tag_t t : tags_prop(bvr, "occurrences")) {
        Object* occ = object_of_class(t, kOccurrenceClass);
        if (!occ) continue;
        tag_t child = tag_prop(*occ, "child_item");
        // The item is tested for zero first. A revision without an item would otherwise match an
        // occurrence whose child_item also reads as zero.
        if (child == revision || (item && child == item)) return true;
    }
    return false;
}

}  // namespace

extern "C" int OCC_where_used_all(tag_t revision, int depth, int* count, tag_t** parents) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // One level is the only depth accepted, so a caller that wants higher levels calls again with
    // each parent.
    if (!count || !parents || depth != 1) return fail(33080);
    *count = 0;
    *parents = nullptr;
    if (!is_revision(revision)) return fail(objects::kInvalidArgument);
    tag_t item = item_of_revision(revision);
    // The set lists a parent once even if several of its views hold the revision, and hands the
    // parents out in ascending tag order.
    std::set<tag_t> users;
    for (const auto& entry : store().objects) {
        const Object& o = entry.second;
        if (o.deleted || !is_revision(o.tag)) continue;
        for (tag_t t : tags_prop(o, kRevViewRevisions)) {
            Object* bvr = object_of_class(t, kBvrClass);
            if (bvr && holds(*bvr, revision, item)) users.insert(o.tag);
        }
    }
    return objects::hand_out_tags(std::vector<tag_t>(users.begin(), users.end()), count, parents)
               ? 0
               : fail(objects::kNoMemory);
} VL_CALL_STATUS
