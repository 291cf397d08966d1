// The growable list of tags that the attach handlers collect into and the mail and report code
// keeps its users and projects in: capacity, count and an HPA array owned by the caller (one entry
// more than the capacity), freed with HPA_free. A list without array or with capacity 0 is empty.
#pragma once
#include <velmora/base.h>

#include <unordered_set>

// Appends the tag unless it is in the list already and duplicates are not allowed; *added says whether
// it was appended. The list starts with room for 200 tags and grows by 200. 0, or HPA_ERR_NO_MEMORY when
// the array cannot be had or grown (the list is then as it was).
int AddToTagList(tag_t tag, int* capacity, int* count, tag_t** list, bool* added, bool allowDuplicates);

// The same list for a loop that collects many tags, each once: the tags it holds are kept in a hash set
// beside the array, so that "already in list" costs the same at any length, and the room doubles when it
// is full (200, 400, 800, ...). The array is freed with the object.
class HeldTagList {
public:
    HeldTagList() = default;
    HeldTagList(const HeldTagList&) = delete;
    HeldTagList& operator=(const HeldTagList&) = delete;
    ~HeldTagList();

    // Appends the tag unless the list holds it, with the traces of AddToTagList; *added says whether it
    // was appended. 0, or HPA_ERR_NO_MEMORY (the list as it was).
    int add(tag_t tag, bool* added);
    bool holds(tag_t tag) const { return held_.count(tag) != 0; }

    int capacity = 0;
    int count = 0;
    tag_t* list = nullptr;

private:
    std::unordered_set<tag_t> held_;
};
