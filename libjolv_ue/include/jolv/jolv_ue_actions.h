// The method actions of the user-exits library. Each takes the platform's method message (not read)
// and the message's argument list, read by position as each says; the custom entry library binds them
// by name from its ini file.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

#include <cstdarg>

struct HKS_message_s;

// The names of an item and its revisions without status after a property of the object (tag first):
// of an item or item master form (preference JOLV_ItemProp2ItemName), or of a revision or revision
// master form (JOLV_RevProp2ItemName). They lock, save and release what they rename.
JOLV_C_API int JOLV_UE_ItemProp2ItemName(struct HKS_message_s* message, va_list args);
JOLV_C_API int JOLV_UE_IRevProp2ItemName(struct HKS_message_s* message, va_list args);

// A target attribute of the object (tag first) from a source attribute through a list of values, by
// the rows of JOLV_MAP_ATTRS; in memory only (the platform's save message saves it).
JOLV_C_API int JOLV_UE_MapAttrViaLOV(struct HKS_message_s* message, va_list args);

// The item's own project (tag first): found by the item's id, or created, activated and given the
// current group member as its team when the item belongs to no project yet; the item is assigned to it.
JOLV_C_API int JOLV_UE_PrjCreate(struct HKS_message_s* message, va_list args);

// The post-action of setting a dispatcher request's "currentState" (the property's tag, the new value):
// once the job the request belongs to may go on, its task is decided directly or a "SETDECISION" request
// is made, as the state's row of JOLV_DISPATCHER_STATE_POST_ACTION says. Always 0.
JOLV_C_API int JOLV_UE_CurrentStatePostAction(struct HKS_message_s* message, va_list args);

// The revision actions: after a revise (source revision, new revision id, pointer to the new revision),
// the first save of a new revision (the object, the one-byte logical "is new") and the deep copy of a
// save-as (new revision, operation "SaveAs", three positions not read, pointer to the number of copied
// objects, pointer to their array): the configuration sections, the template's datasets and forms for
// the new revision and the default values of the item and the revision. They answer 0 (the save-as
// action: the failing item lookup of its folder cut).
JOLV_C_API int JOLV_CopyRev(struct HKS_message_s* message, va_list args);
JOLV_C_API int JOLV_CopyRev_ByParameter(tag_t sourceRevision, const char* revisionId, tag_t newRevision);
JOLV_C_API int JOLV_CreateRev(struct HKS_message_s* message, va_list args);
JOLV_C_API int JOLV_CreateItemFromRev(struct HKS_message_s* message, va_list args);

// The workflow start after revision operations: the workflow JOLV_WORKFLOWS_BY_TYPE names for the new object's
// type (subtypes included) and the action ("Revise", "SaveAs", "New"; none for a deep copy) is started with the
// object as its one target. After a revise (the new revision's tag pointer third), a save-as (the pointer sixth:
// source revision, new item id, new revision id, name, description, pointer to the new revision), the save of
// a revision (the object, the one-byte logical "is new": only a new one) and a deep copy (the copied object
// first). They answer the start's status, 0 when there is no object.
JOLV_C_API int JOLV_UE_PostCopyRev(struct HKS_message_s* message, va_list args);
JOLV_C_API int JOLV_UE_PostCreateFromRev(struct HKS_message_s* message, va_list args);
JOLV_C_API int JOLV_UE_PostCreateRev(struct HKS_message_s* message, va_list args);
JOLV_C_API int JOLV_UE_PostDeepCopy(struct HKS_message_s* message, va_list args);
// The delete checks of the delete message (the object to be deleted first): the pre-condition refuses a
// folder that still has entries (919303) and a dataset of a checked CAD type whose revision holding it by
// ROMB_specification is used in a structure (919304), each with the object's name on the error stack; the
// pre-action copies every file of a dataset into a time-stamped folder below JOLV_DELBackupTopDirCentral and
// appends one line per file to the user's delete log there. A relation is checked through its secondary.
JOLV_C_API int JOLV_UE_DelDeluxePreCondition(struct HKS_message_s* message, va_list args);
JOLV_C_API int JOLV_UE_DelDeluxePreAction(struct HKS_message_s* message, va_list args);
