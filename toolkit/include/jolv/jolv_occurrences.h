// Occurrences, BOM views and view revisions: the item and revision behind an occurrence's child, the view
// revision of a view type, note texts and sequence numbers, and empty views for new assemblies.
// Exported with their parameter types in the export name; texts and lists handed out are HPA blocks
// that the caller frees with HPA_free.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// Item and revision of an occurrence's child (an item configured by the rule, or a revision), with the
// child's view and the revision's view revision of that view's type.
JOLV_API int JOLV_GetAllOccObjs(tag_t tChildOccItemOrRev, tag_t tChildOccBVorBVR, tag_t tRule, tag_t* p_tItem,
                                tag_t* p_tItemRev, tag_t* p_tBV, tag_t* p_tBVR, char** p_ObjType);
JOLV_API int JOLV_GetItemAndRevFromOccObj(tag_t child, tag_t rule, tag_t* item, tag_t* revision, char** type);
JOLV_API int JOLV_GetItemAndRevFromOccObj(tag_t child, const char* ruleName, tag_t* item, tag_t* revision,
                                          char** type);
JOLV_API int JOLV_GetItemFromOccObj(tag_t child, tag_t* item, char** type);

// Text of the occurrence's note of the type. A null *notes is filled with the occurrence's notes.
JOLV_API int JOLV_GetOccNoteText(tag_t bvr, tag_t occurrence, const char* noteType, tag_t** notes, int* count,
                                 char** text);
// The occurrence's sequence number; none (null, status 0) when it has none.
JOLV_API int GetSeqNo(tag_t bvr, tag_t occurrence, char** seqNo);

// View revision of the view type (null: the default, else "view") and its view; the last fitting one wins.
// A null *bvrList is filled with the revision's view revisions, so one list serves several calls.
JOLV_API int JOLV_GetBVandBVR(tag_t tItemRev, tag_t* p_tBV, tag_t* p_tBVR, tag_t** bvrList, int* count,
                              const char* szViewType);
JOLV_API int JOLV_GetBVandBVR(tag_t tItemRev, tag_t* p_tBV, tag_t* p_tBVR, const char* szViewType);

JOLV_API int JOLV_IsViewOfType(tag_t viewOrBvr, tag_t viewType, bool* verdict);
JOLV_API int JOLV_IsViewOfType(tag_t viewOrBvr, const char* viewTypeName, bool* verdict);

// Empty view (when the item has none of the type) and view revision; nothing when *p_tBVR is set.
JOLV_API int createBVR(tag_t tItem, tag_t tItemRev, const char* szViewType, tag_t* p_tBVR, tag_t* p_tBV);
// Takes the view (parent an item) or view revision (parent a revision) off its parent and deletes it.
JOLV_API int deleteBVorBVR(tag_t parent, tag_t* viewOrBvr);
