// The growable list of texts: copies in the platform allocator, optionally sorted and unique.
#include "jolv_string_list.hpp"

#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>

#include <velmora/hpa.h>

#include <cstring>

namespace {

constexpr int kGrowth = 200;

// Room for capacity + 1 entries (the last one stays null); false when the block cannot be had.
bool make_room(int* capacity, int count, char*** list) {
    if (!*list || *capacity == 0) {
        JOLV_TRACE("Initial allocation\n");
        auto* fresh = static_cast<char**>(HPA_alloc(sizeof(char*) * (kGrowth + 1)));
        if (!fresh) return false;
        std::memset(fresh, 0, sizeof(char*) * (kGrowth + 1));
        *list = fresh;
        *capacity = kGrowth;
        return true;
    }
    if (count + 1 < *capacity) return true;
    JOLV_TRACE("Re-allocation to %d elements\n", *capacity);
    const int grown_capacity = *capacity + kGrowth;
    auto* grown = static_cast<char**>(HPA_realloc(*list, sizeof(char*) * static_cast<size_t>(grown_capacity + 1)));
    if (!grown) return false;
    for (int i = count; i <= grown_capacity; ++i) grown[i] = nullptr;
    *list = grown;
    *capacity = grown_capacity;
    return true;
}

// Where the text goes: its index, or -1 when it is in the list already and may not be twice.
int insertion_place(const char* text, int count, char** list, bool allow_duplicates, bool sorted) {
    for (int i = 0; i < count; ++i) {
        const int order = std::strcmp(list[i], text);  // byte order of unsigned characters
        if (order == 0 && !allow_duplicates) {
            JOLV_TRACE("String %s already in list\n", text);
            return -1;
        }
        if (sorted && order >= 0) {
            JOLV_TRACE("Inserting string %s into position %d\n", text, i);
            return i;
        }
    }
    JOLV_TRACE("Adding string %s to bottom of the list\n", text);
    return count;
}

}  // namespace

int AddToStringList(const char* text, int* capacity, int* count, char*** list, bool* added, bool allow_duplicates,
                    bool sorted) {
    if (added) *added = false;
    if (!text || !*text) return 0;
    if (!make_room(capacity, *count, list)) {
        JOLV_ERROR("No memory to add %s to the list\n", text);
        return 0;
    }
    const int place = insertion_place(text, *count, *list, allow_duplicates, sorted);
    if (place < 0) return 0;
    char* copy = JOLV_CopyString(text);
    if (!copy) {
        JOLV_ERROR("No memory to add %s to the list\n", text);
        return 0;
    }
    std::memmove(*list + place + 1, *list + place, sizeof(char*) * static_cast<size_t>(*count - place));
    (*list)[place] = copy;
    ++*count;
    if (added) *added = true;
    return 0;
}

void JOLV_free_string_list(int* capacity, int* count, char*** list) {
    for (int i = 0; *list && i < *count; ++i) HPA_free((*list)[i]);
    HPA_free(*list);
    *list = nullptr;
    *capacity = 0;
    *count = 0;
}
