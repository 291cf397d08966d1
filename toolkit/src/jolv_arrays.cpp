// Tag arrays in the platform allocator, grown one element per insert, and a text-in-array test.
#include <jolv/jolv_arrays.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Keeps lists of distinct tags for callers who hold the block pointer and the count themselves. An
// insert first runs the linear search and grows the block only for a tag not yet present, while
// removals compact the survivors in place and then fit the block to them. The exclusion filter is
// built from that same search and insert. Pointer and count describe one list and have to be
// passed on together, since each insert or removal may change both.
bool contains(tag_t tag, const tag_t* array, int count) {
    for (int i = 0; array && i < count; ++i)
        if (array[i] == tag) return true;
    return false;
}

void trace_found(bool found) { JOLV_TRACE(found ? "Object exists\n" : "Object does not exist in array\n"); }

// Shrinks the block to exactly count tags, releasing it when count is 0; false when it cannot be resized.
bool fit_block(int count, tag_t** array) {
    if (count == 0) {
        HPA_free(*array);
        *array = nullptr;
        return true;
    }
    void* fitted = HPA_realloc(*array, sizeof(tag_t) * static_cast<size_t>(count));
    // *array still points to the old block here, so the caller keeps a usable list after a failed
    // resize.
    if (!fitted) return false;
    *array = static_cast<tag_t*>(fitted);
    return true;
}

void trace_tags(const tag_t* tags, int count) {
    for (int i = 0; i < count; ++i) JOLV_TRACE("%d ", static_cast<int>(tags[i]));
}

}  // namespace

extern "C" {

// A null array, a null count or a count of 0 means "not found", so a list not yet created can be
// searched. The status is 0 either way; the answer is only in *found.
JOLV_TOOLKIT_DOOR(int JOLV_searchElement(tag_t tag, tag_t** array, int* count, bool* found)) {
    JOLV_FUNCTION_TRACE("JOLV_searchElement");
    *found = array && count && *count > 0 && contains(tag, *array, *count);
    trace_found(*found);
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_searchElementInArray(tag_t tag, tag_t* array, int count, bool* found)) {
    JOLV_FUNCTION_TRACE("JOLV_searchElementInArray");
    *found = contains(tag, array, count);
    trace_found(*found);
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_addElement(tag_t tag, int* count, tag_t** array)) {
    JOLV_FUNCTION_TRACE("JOLV_addElement");
    if (tag == NULLTAG) return 1;
    bool found = false;
    JOLV_searchElement(tag, array, count, &found);
    // A tag already listed is a success without change: adding 9 to {7, 9} leaves the count at 2.
    if (found) {
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    // The new pointer is held apart until it is checked, so a failure leaves the caller's array
    // and count as they were. With a count of 2 the block grows to three tags, the new one goes to
    // index 2, and only then does the count become 3.
    void* grown = HPA_crealloc(*array, *count + 1, static_cast<int>(sizeof(tag_t)));
    if (!grown) return 1;
    *array = static_cast<tag_t*>(grown);
    (*array)[*count] = tag;
    JOLV_TRACE("\n\tinserted_object:%d\tarray[%d]:%d\n", static_cast<int>(tag), *count, static_cast<int>((*array)[*count]));
    ++*count;
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_removeElement(tag_t tag, int* count, tag_t** array)) {
    JOLV_FUNCTION_TRACE("JOLV_removeElement");
    // kept never runs ahead of i, so a write only hits a slot already read. Removing 5 from {5, 8,
    // 5, 9} leaves {8, 9} in the old order.
    int kept = 0;
    for (int i = 0; *array && i < *count; ++i)
        if ((*array)[i] != tag) (*array)[kept++] = (*array)[i];
    *count = kept;
    if (!fit_block(kept, array)) {
        std::printf("System Panik!\n");
        return 1;
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_removeInvalidTags(int* count, tag_t** array)) {
    JOLV_FUNCTION_TRACE("JOLV_removeInvalidTags");
    int kept = 0;
    for (int i = 0; *array && i < *count; ++i)
        if (KDB_is_tag_valid((*array)[i])) (*array)[kept++] = (*array)[i];
    *count = kept;
    fit_block(kept, array);  // a block that cannot shrink stays valid, only larger than needed
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_excludeObjects(int count, tag_t* tags, int excludeCount, tag_t* excludeTags, int* outCount,
                        tag_t** outTags)) {
    JOLV_FUNCTION_TRACE("JOLV_excludeObjects");
    int status = 0;
    // The insert also drops repeats: {4, 4, 6} without {6} gives {4}. The first failing insert
    // ends the loop and leaves earlier additions in the output.
    for (int i = 0; i < count && status == 0; ++i) {
        bool excluded = false;
        JOLV_searchElementInArray(tags[i], excludeTags, excludeCount, &excluded);
        if (!excluded) status = JOLV_addElement(tags[i], outCount, outTags);
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_eliminateRedundances(tag_t* array, int* count)) {
    JOLV_FUNCTION_TRACE("JOLV_eliminateRedundances");
    int n = *count;
    std::vector<tag_t> repeated;
    // An entry is made for each element that has an equal one further on, so the list length is
    // the surplus. {3, 5, 3, 3} yields {3, 3}, a surplus of 2.
    for (int i = 0; i < n; ++i)
        if (contains(array[i], array + i + 1, n - i - 1)) repeated.push_back(array[i]);
    if (repeated.empty()) {
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    int duplicates = static_cast<int>(repeated.size());
    JOLV_TRACE("\n\nredundances:\n");
    trace_tags(repeated.data(), duplicates);
    JOLV_TRACE("n:%d, zaehler:%d\n\n\n", n, duplicates);
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (!contains(array[i], repeated.data(), duplicates)) array[kept++] = array[i];
    JOLV_TRACE("\n\narray aus redundance - k:%d\n\n", kept);
    trace_tags(array, kept);
    // The pass above kept only tags that occur once; now each repeated tag is put back a single
    // time behind them. {3, 5, 3, 3} becomes {5, 3}, so the order can change, and the count is 4 -
    // 2 = 2. The block itself is not resized.
    for (tag_t tag : repeated)
        if (!contains(tag, array, kept)) array[kept++] = tag;
    *count = n - duplicates;
    JOLV_TRACE("zaehler:%d: sizeof_new_array:%d\n", duplicates, *count);
    trace_tags(array, *count);
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ifStringInArray(const char* text, int count, char** texts, bool* found)) {
    JOLV_FUNCTION_TRACE("JOLV_ifStringInArray");
    *found = false;
    // Null entries are skipped and the comparison is exact, including case.
    for (int i = 0; text && texts && i < count && !*found; ++i) *found = texts[i] && std::strcmp(texts[i], text) == 0;
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
