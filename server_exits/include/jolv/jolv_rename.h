// The item rename engine's plain calls: whole items renamed with everything named after their id.
// Neither call loads the rename settings: they see the section JOLV_ItemRename of the preference
// profile that a rename user service of the process left there, else every setting's default.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// By item id (and revision id: that revision alone, test pass then perform pass). Empty or missing
// new name or description: the item's current ones. 919320 without item id, 48053 for an unknown
// revision.
JOLV_C_API int JOLV_BatchReName(const char* itemId, const char* revId, const char* newItemId, const char* newRevId,
                                const char* newName, const char* newDesc);
// By item (the workflow rename handler). 0 when the item and what is named after it carry the new id;
// 919320 for item 0.
JOLV_C_API int JOLV_HandlerReName(tag_t item, const char* newItemId, const char* newName, const char* newDesc);
