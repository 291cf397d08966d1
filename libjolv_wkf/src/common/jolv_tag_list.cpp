// The growable tag list.
#include "jolv_tag_list.hpp"

#include <jolv/jolv_log.h>

#include <velmora/hpa.h>

#include <climits>
#include <cstring>
#include <new>

namespace {

// Appends tags to a growable platform array in two ways: a free function that scans the array for
// the tag, and a class that asks a hash set beside it. Both first get room through one template,
// whose step decides the growth (200 more, or as much again), and then store through the same
// append. Room is therefore settled before the tag is looked up, so even a tag that is already
// held can make the array grow.
constexpr int kGrowth = 200;

// Room for capacity + 1 tags, the new entries cleared; false (list untouched) when memory is refused.
bool resize(tag_t** list, int oldCapacity, int capacity) {
    size_t bytes = sizeof(tag_t) * static_cast<size_t>(capacity + 1);
    tag_t* grown = static_cast<tag_t*>(*list ? HPA_realloc(*list, bytes) : HPA_alloc(bytes));
    if (!grown) return false;
    // Entries up to and including index oldCapacity were cleared earlier, so growing from 200 to
    // 400 clears indexes 201 to 400; a fresh block is cleared from 0.
    int from = *list ? oldCapacity + 1 : 0;
    std::memset(grown + from, 0, sizeof(tag_t) * static_cast<size_t>(capacity + 1 - from));
    *list = grown;
    return true;
}

// Room for one more tag: the first 200 on an empty list, else `step(capacity)` more once count + 1 reaches
// the capacity. 0, or HPA_ERR_NO_MEMORY (the list as it was).
template <class Step> int make_room(int* capacity, int* count, tag_t** list, Step step) {
    if (*list && *capacity != 0) {
        if (*count + 1 >= *capacity) {
            JOLV_TRACE("Re-allocation to %d elements\n", *capacity);
            int more = step(*capacity);
            // The step is subtracted from INT_MAX rather than added to the capacity, so the test
            // itself cannot overflow. The capacity rises only after resize succeeded, which keeps
            // it true to the array on failure.
            if (*capacity > INT_MAX - 1 - more || !resize(list, *capacity, *capacity + more)) return HPA_ERR_NO_MEMORY;
            *capacity += more;
        }
    } else {
        JOLV_TRACE("Initial allocation\n");
        HPA_free(*list);
        *list = nullptr;
        if (!resize(list, 0, kGrowth)) return HPA_ERR_NO_MEMORY;
        *capacity = kGrowth;
        *count = 0;
    }
    return 0;
}

void append(tag_t tag, int* count, tag_t* list, bool* added) {
    JOLV_TRACE("Adding element to bottom of the list\n");
    list[(*count)++] = tag;
    *added = true;
}

void trace_held(tag_t tag) { JOLV_TRACE("Revision %u already in list\n", tag); }

}  // namespace

int AddToTagList(tag_t tag, int* capacity, int* count, tag_t** list, bool* added, bool allowDuplicates) {
    *added = false;
    if (int status = make_room(capacity, count, list, [](int) { return kGrowth; })) return status;
    for (int i = 0; i < *count; ++i) {
        if ((*list)[i] != tag) continue;
        trace_held(tag);
        // With duplicates allowed a match only produces the trace line; the tag is still appended
        // below.
        if (!allowDuplicates) return 0;
        break;
    }
    append(tag, count, *list, added);
    return 0;
}

HeldTagList::~HeldTagList() { HPA_free(list); }

int HeldTagList::add(tag_t tag, bool* added) {
    *added = false;
    if (int status = make_room(&capacity, &count, &list, [](int room) { return room; })) return status;
    if (held_.count(tag)) {
        trace_held(tag);
        return 0;
    }
    try {
        // The set is filled before the array: if the insertion throws, count and entries are
        // unchanged, and once it succeeds the append cannot fail because its room is already
        // there.
        held_.insert(tag);
    } catch (const std::bad_alloc&) {
        return HPA_ERR_NO_MEMORY;
    }
    append(tag, &count, list, added);
    return 0;
}
