// The growable tag list.
#include "jolv_tag_list.hpp"

#include <jolv/jolv_log.h>

#include <velmora/hpa.h>

#include <cstring>

namespace {

// Appends tags to an array owned by the caller, which keeps array, capacity and count between
// calls. Room is secured first, 200 entries at a time, and only then is the array scanned for the
// tag, so the scan and the append work on the pointer as it is after any reallocation.
constexpr int kGrowth = 200;

// Room for capacity + 1 tags, the new entries cleared; false (list untouched) when memory is refused.
bool resize(tag_t** list, int oldCapacity, int capacity) {
    size_t bytes = sizeof(tag_t) * static_cast<size_t>(capacity + 1);
    tag_t* grown = static_cast<tag_t*>(*list ? HPA_realloc(*list, bytes) : HPA_alloc(bytes));
    if (!grown) return false;
    // Index oldCapacity was cleared earlier as the spare entry; growing from 200 to 400 thus
    // clears indexes 201 to 400.
    int from = *list ? oldCapacity + 1 : 0;
    std::memset(grown + from, 0, sizeof(tag_t) * static_cast<size_t>(capacity + 1 - from));
    *list = grown;
    return true;
}

}  // namespace

int AddToTagList(tag_t tag, int* capacity, int* count, tag_t** list, bool* added, bool allowDuplicates) {
    *added = false;
    if (*list && *capacity != 0) {
        if (*count + 1 >= *capacity) {
            JOLV_TRACE("Re-allocation to %d elements\n", *capacity);
            // On failure the function returns before the capacity changes, so the caller's three
            // values still match.
            if (!resize(list, *capacity, *capacity + kGrowth)) return HPA_ERR_NO_MEMORY;
            *capacity += kGrowth;
        }
    } else {
        JOLV_TRACE("Initial allocation\n");
        HPA_free(*list);
        *list = nullptr;
        if (!resize(list, 0, kGrowth)) return HPA_ERR_NO_MEMORY;
        *capacity = kGrowth;
        *count = 0;
    }
    for (int i = 0; i < *count; ++i) {
        if ((*list)[i] != tag) continue;
        JOLV_TRACE("Revision %u already in list\n", tag);
        // When duplicates are allowed, a match only yields the trace and the tag is appended all
        // the same.
        if (!allowDuplicates) return 0;
        break;
    }
    JOLV_TRACE("Adding element to bottom of the list\n");
    (*list)[(*count)++] = tag;
    *added = true;
    return 0;
}
