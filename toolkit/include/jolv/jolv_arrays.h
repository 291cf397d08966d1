// Arrays of object tags (a count and an HPA block of exactly that many tags,
// released by the owner with HPA_free) and a text-in-array test.
#pragma once
#include <jolv/jolv_export.h>
#include <velmora/base.h>

JOLV_C_API int JOLV_searchElement(tag_t tag, tag_t** array, int* count, bool* found);
JOLV_C_API int JOLV_searchElementInArray(tag_t tag, tag_t* array, int count, bool* found);
// Appends a tag that is not yet in the array; 1 for the null tag or when the array
// cannot grow (the caller's array then stays as it was).
JOLV_C_API int JOLV_addElement(tag_t tag, int* count, tag_t** array);
// Removes every copy of the tag; an emptied array is released and set to null.
JOLV_C_API int JOLV_removeElement(tag_t tag, int* count, tag_t** array);
JOLV_C_API int JOLV_removeInvalidTags(int* count, tag_t** array);
// Appends the tags not excluded, each once, to the output array.
JOLV_C_API int JOLV_excludeObjects(int count, tag_t* tags, int excludeCount, tag_t* excludeTags, int* outCount,
                                   tag_t** outTags);
// In place: the tags that occur once first, then each repeated tag once.
JOLV_C_API int JOLV_eliminateRedundances(tag_t* array, int* count);
JOLV_C_API int JOLV_ifStringInArray(const char* text, int count, char** texts, bool* found);
