// Items with their first revision and both master forms, and new revisions of
// items, created through nested typed create inputs in one platform creation.
//
// Attribute pairs are routed by prefix: "ITEM." to the item, "REV." to the
// revision, "IM." to the item master form, "IRM." to the revision master form;
// other pairs are ignored. Every out parameter starts at 0; without the save flag
// only the new item (or revision) is handed out. The functions return 0 or the
// platform's status of the first failing step; nothing is rolled back and
// nothing is allocated for the caller. The export names carry the parameter types.
#pragma once
#include <jolv/jolv_export.h>
#include <velmora/base.h>

// A missing or empty item type creates an "Item".
JOLV_API int JOLV_ART_create_item_ext(const char* szItemId, const char* szItemName, const char* szItemType,
                                      const char* szRevId, int iAttrCount, const char* const* AttrNames,
                                      const char* const* AttrValues, tag_t* p_tNewItem, tag_t* p_tNewRev,
                                      tag_t* p_tNewItemMasterForm, tag_t* p_tNewRevMasterForm, bool save);
JOLV_API int JOLV_ART_create_item(const char* szItemId, const char* szItemName, const char* szItemType,
                                  const char* szRevId, tag_t* p_tNewItem, tag_t* p_tNewRev, bool save);
// The new revision has the type of the item's latest revision.
JOLV_API int JOLV_ART_create_rev_ext(tag_t tItem, const char* szRevId, const char* szRevName, int iAttrCount,
                                     const char* const* AttrNames, const char* const* AttrValues, tag_t* p_tNewRev,
                                     tag_t* p_tNewRevMasterForm, bool save);
// The new revision is named like the item now is.
JOLV_API int JOLV_ART_create_rev(tag_t tItem, const char* szRevId, tag_t* p_tNewRev, bool lSaveRev);
