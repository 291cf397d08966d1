// The growable list of tags that the attach handlers collect into and the mail and report code
// keeps its users and projects in: capacity, count and an HPA array owned by the caller (one entry
// more than the capacity), freed with HPA_free. A list without array or with capacity 0 is empty.
#pragma once
#include <velmora/base.h>

// Appends the tag unless it is in the list already and duplicates are not allowed; *added says whether
// it was appended. The list starts with room for 200 tags and grows by 200. 0, or HPA_ERR_NO_MEMORY when
// the array cannot be had or grown (the list is then as it was).
int AddToTagList(tag_t tag, int* capacity, int* count, tag_t** list, bool* added, bool allowDuplicates);
