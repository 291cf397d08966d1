// What the BOM walks share: the walk limit and the child lines of a line.
#pragma once
#include <jolv/jolv_hpa_block.h>

#include <velmora/base.h>
#include <velmora/hpa.h>

namespace jolv {
namespace bom {

// Whether the walk may go on: without a limit always; with one the counter is raised and must stay
// at or below it. The counter is never lowered, so the limit is a budget over the whole walk.
inline bool walk_on(int limit, int* counter) {
    if (limit == 0) return true;
    ++*counter;
    return *counter <= limit;
}

// A list of tags from the platform (child lines, view revisions), released when it goes out of scope.
struct TagList {
    int count = 0;
    jolv::HpaBlock<tag_t> lines;
    TagList() = default;
    TagList(const TagList&) = delete;
    TagList& operator=(const TagList&) = delete;
};

}  // namespace bom
}  // namespace jolv
