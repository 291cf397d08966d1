// Related objects, the one folder of a name and the earlier revisions of a revision.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

#ifdef __cplusplus
#define JOLV_REVERSE_DEFAULT = false
#else
#define JOLV_REVERSE_DEFAULT
#endif

// Secondary objects of the object's relations of the named type (all types for null or ""), or the
// primary objects when reversed. The array is the caller's (HPA_free). An unknown relation name
// returns 0 and leaves count and objects as they were.
JOLV_C_API int JOLV_GetAttachedObjs(tag_t object, const char* relation_name, int* count, tag_t** objects,
                                    bool reverse JOLV_REVERSE_DEFAULT);
// The first of them, or the null tag.
JOLV_C_API int JOLV_GetFirstAttachedObj(tag_t object, const char* relation_name, tag_t* first,
                                        bool reverse JOLV_REVERSE_DEFAULT);
// 0 when exactly one folder has the name (folder and count 1), else 1 (null tag and count 0).
JOLV_C_API int JOLV_findFolderUnique(const char* name, tag_t* folder, int* count);
// The item's revisions created before the given one, in the platform's order. The array comes from
// the process heap: the caller passes a null pointer in and releases the result with free.
JOLV_C_API int JOLV_getPreviousItemRevisions(tag_t revision, int* count, tag_t** revisions);
