// BOM window utilities: line attributes, walks below a line (access check, exclusion, search, export,
// size and depth), and sequence numbers: list, next free number, pack and resequence.
// Texts handed out are HPA blocks (HPA_free); result lists are tag arrays owned by the caller.
// Walk limit: 0 means none; otherwise the caller's counter (0 before the first call) is a budget of
// lines over the whole walk, never lowered.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

JOLV_C_API int JOLV_getQuantity(tag_t line, char** quantity);
JOLV_C_API int JOLV_setQuantity(tag_t line, const char* quantity);
JOLV_C_API int JOLV_getSequenceNo(tag_t line, char** sequenceNo);
JOLV_C_API int JOLV_setSequenceNo(tag_t line, const char* sequenceNo);
JOLV_C_API int JOLV_get_bomline_item_and_rev(tag_t line, char** itemId, char** revId);
JOLV_C_API int JOLV_get_bomline_itemtag(tag_t line, tag_t* item);
// Always 0: a revision that cannot be read leaves *revision as the caller set it.
JOLV_C_API int JOLV_get_bomline_revtag(tag_t line, tag_t* revision);

// Checked-out and not writable view revisions below the top line. Result 1 when the top line's own view
// revision is checked out or not writable, or when a line would go past listCapacity entries of a list.
JOLV_C_API int JOLV_check_access_on_views(tag_t topLine, tag_t line, bool deep, int limit, int* counter,
                                          tag_t* checkedOutLines, int* checkedOutCount, tag_t* deniedLines,
                                          int* deniedCount, int listCapacity);
// The lines below the line that are not excluded; excluded lines' subtrees are still walked.
JOLV_C_API int JOLV_excludeListFromBom(tag_t line, int* counter, int limit, int excludeCount, tag_t* excludeTags,
                                       int* outCount, tag_t** outTags);
// Whether the line's revision occurs anywhere below the top line.
JOLV_C_API int JOLV_existObjectInBom(tag_t line, tag_t topLine, bool* exists);
// The items ("Item") or revisions ("ItemRevision") of the line and the lines below it, each once, or the
// datasets attached to their revisions ("Dataset"). The third and fourth arguments have no effect.
JOLV_C_API int JOLV_exportObjectsFromBom(tag_t line, const char* kind, void* unused, int unusedFlag, int* outCount,
                                         tag_t** outTags);
// Lines of the structure, the line itself included (*size 0 before the first call).
JOLV_C_API int JOLV_getSizeOfPS(tag_t line, int limit, int* counter, int* size);
// Number of levels below and with the line (depth 0 and *maxDepth 0 for the top line).
JOLV_C_API int JOLV_get_max_depth_of_ps(tag_t line, int depth, int* maxDepth);

// Sequence numbers used below the line, each once, in depth-first order (a tag array of integers).
JOLV_C_API int JOLV_getSeqNoListOfBom(tag_t line, int limit, int* counter, int* count, int** numbers);
// The first of *number, *number + increment, ... not among the numbers; 1 when there is none to find.
JOLV_C_API int JOLV_getUnusedSeqNo(int* number, int increment, int count, int* numbers);
JOLV_C_API int JOLV_pack_bom(tag_t line, bool deep);
// Renumbers the children from *startNumber by *increment; lines of one revision share a number, the
// do-not-touch lines keep theirs. 1 when a child run failed.
JOLV_C_API int JOLV_resequence_bom(tag_t line, int* startNumber, int* increment, bool deep, int limit, int* counter,
                                   tag_t* doNotTouch, int doNotTouchCount);
