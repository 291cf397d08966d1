// The item rename engine: an item's id, name and description are changed
// together with everything named after it (revisions, related objects,
// datasets with their named references and older versions, classification
// objects, BOM views). A rename runs a test pass (only checks) and then a
// perform pass (the changes), selected by the action flags.
#pragma once
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>

#include <velmora/base.h>
#include <velmora/hpa.h>
#include <velmora/lnk.h>

#include <functional>
#include <string>

namespace jolv {
namespace rn {

// Flags of an action.
enum Action {
    kRevisions = 1,  // the revisions are renamed
    kItem = 2,       // the item itself, its relations, BOM views and all its revisions
    kPerform = 4,    // perform pass (clear: test pass)
    kItemIdOnly = 8  // only the item id changes (no revision id)
};
inline bool performs(int action) { return (action & kPerform) != 0; }

// Own codes of the engine.
using jolv::code::kNoItemId;
using jolv::code::kRenameNotModifiable;
constexpr int kNotModifiable = kRenameNotModifiable;  // the names the rename engine's tests use
using jolv::code::kRenameStatusNotAllowed;
constexpr int kStatusNotAllowed = kRenameStatusNotAllowed;
using jolv::code::kInvalidSaveOldId;
using jolv::code::kRegisteredIdLocked;
using jolv::code::kIdRegistered;
using jolv::code::kRegistryDown;
using jolv::code::kNoRevision;

// The caller's buffer of an old item id (128 characters).
constexpr size_t kIdBuffer = 129;

// Lengths the engine cuts to.
constexpr size_t kNameLength = 128;
constexpr size_t kDescLength = 240;

// The settings of section "JOLV_ItemRename" of the preference profile.
std::string Setting(const std::string& key, const char* defaultValue);
int SettingInt(const std::string& key, int defaultValue);
// The typed key ("<key>.<type>") read with the plain key's value as default: a typed key that is
// present wins, even when empty.
std::string SettingOverride(const std::string& key, const std::string& type, const char* defaultValue);
// The typed key; when it gives the empty text, the plain key with the default.
std::string SettingFallback(const std::string& key, const std::string& type, const char* defaultValue);
// A ";"-separated list as the text searched for names: ";<value>;" followed by the tail.
std::string ListText(const std::string& value, const char* tail = "");
// A text cut to at most n bytes.
std::string Cut(const std::string& text, size_t n);
// Pushes the code (error severity, no text) and returns it.
int Refuse(int code);

// An HPA text handed to the caller, released with the holder.
using jolv::HpaText;
// An HPA list handed to the caller and its length, released with the holder.
template <class T>
struct HpaList {
    int count = 0;
    HpaBlock<T> items;
    void clear() {
        items.reset();
        count = 0;
    }
};

// The item's values of one pass, read before anything changes.
struct OldValues {
    std::string itemId, revId, name, desc;
};
struct NewValues {
    const char* itemId;
    const char* revId;  // may be null
    const char* name;
    const char* desc;
};
// The name an item takes: the new name when one is given and not empty, else the new item id; cut to
// kNameLength. The item's revisions and the objects named like it take the same.
std::string EffectiveName(const char* newName, const char* newItemId);

// The per-type settings of a pass (read with the item type).
struct TypeSettings {
    std::string exclItemRelations;  // ";<ExcludeItemRelations>;ROMB_based_on;"
    std::string exclRevRelations;   // ";<ExcludeRevisionRelations>;ROMB_based_on;"
    std::string renameOnStatus;     // ";<RenameOnRevisionStatus>;"
    bool changeRevisionName = true;
    bool changeRevisionDesc = false;
};

// What one pass hands to the rename of each revision.
struct RevisionPass {
    tag_t chosen;              // the revision whose id may change
    std::string revisionType;  // type name of the chosen revision
    const TypeSettings& settings;
    const OldValues& old;      // revId: the chosen revision's old id
    const NewValues& fresh;
    int action;
};

// The object and property that receive the old item id (object 0: none configured).
struct OldIdTarget {
    tag_t object = NULLTAG;
    std::string property;
};

}  // namespace rn
}  // namespace jolv

class CJOLV_ReName {
public:
    // Id substitution in a text: the first occurrence of the old id is replaced by the new one (and
    // in the extended form the first occurrence of the old revision id behind it). True when the old
    // (item) id occurs.
    static bool ChangeString(const char* cOld, const char* cOldId, const char* cNewId, std::string& cNew);
    static bool ChangeStringExtended(const char* cOld, const char* cOldItemId, const char* cOldRevId,
                                     const char* cNewItemId, const char* cNewRevId, std::string& cNew);

    // Name and description of one object by the configured change modes.
    static int RenameObj(tag_t tagObj, const char* pcNewId, const char* pcOldId, bool* p_bChanged = nullptr,
                         const char* pcOldName = nullptr, const char* pcOldDesc = nullptr,
                         const char* pcNewName = nullptr, const char* pcNewDesc = nullptr,
                         const char* cPrimaryType = nullptr, const char* cRelTypeName = nullptr);
    static int RenameObjExtended(tag_t tagObj, const char* pcNewItemId, const char* pcNewRevId,
                                 const char* pcOldItemId, const char* pcOldRevId, bool* p_bChanged = nullptr,
                                 const char* pcOldName = nullptr, const char* pcOldDesc = nullptr,
                                 const char* pcNewName = nullptr, const char* pcNewDesc = nullptr,
                                 const char* cPrimaryType = nullptr, const char* cRelTypeName = nullptr);

    // The named references of a dataset (or of one of its older versions) after its rename.
    static int RenameNamedRef(tag_t tagDS, const char* szOrigObjName, const char* szDatasetName);

    // Revision checks of the item part of a pass; may clear the item flag of the action.
    static int CheckRevisionStatuses(int iRevCount, const tag_t* RevList, const char* cRenameOnStatus,
                                     int* iAction);

    // The whole item (test pass 11, perform pass 15), or item and one revision in one pass.
    static int RenameItem(tag_t item, const char* newItemId, const char* newName, const char* newDesc);
    static int RenameItemExtended(tag_t item, tag_t revision, const char* newItemId, const char* newRevId,
                                  const char* newName, const char* newDesc, int action);
};

// The name and description modes (0 to 4) of an object.
void AskObjectChangeModes(const char* primaryType, const char* relation, const char* objectType, int* nameMode,
                          int* descMode);
// Whether missing write access on the object is no error for that relation.
bool IsNoWriteAccessIgnored(const char* primaryType, const char* relation, tag_t object);

// One relation of the item or a revision: test pass checks, perform pass renames.
int ProcessRelatedObj(const LNK_relation_t& RelationInfo, const char* exclusion, const char* cPrimaryType,
                      int iAction, const jolv::rn::OldValues& old, const jolv::rn::NewValues& fresh,
                      bool* p_bChanged);
// The item id inside a classification object's id.
int ChangeIcoId(tag_t tIco, const char* cOldItemId, const char* cOldRevId, const char* cNewItemId,
                const char* cNewRevId, int iAction);

// The settings of a pass for the item type.
jolv::rn::TypeSettings ReadRenameTypeSettings(const std::string& itemType);
// One revision: refused or passed over when it may not be changed; else (perform pass) its id,
// name and description, then its related objects and BOM view revisions.
int ChangeRevInfos(tag_t revision, const jolv::rn::RevisionPass& pass);

// Where the setting SaveOldId of the item type puts the old item id, found without lock or write:
// 0 with target->object 0 when nothing is configured; 919344 (logged, not pushed) for a bad object
// word or a missing object; the status of the master-form lookup.
int ResolveSaveOldId(tag_t item, const std::string& itemType, jolv::rn::OldIdTarget* target);
// The old item id written into the resolved target (locked, saved unless testOnly, unlocked).
int WriteOldItemId(const jolv::rn::OldIdTarget& target, const char* oldItemId, bool testOnly);
// Both steps for the item.
int SaveOldItemIdToAttribute(tag_t item, const char* oldItemId, bool testOnly);
// The configured workflow on the item or the revision (0: the item keys only).
int StartWorkflow(tag_t item, tag_t revision);

// The item's own id, name and description (the persistent item_id written directly).
int ChangeItemInfos(tag_t item, const char* oldItemId, const char* oldName, const char* oldDesc,
                    const char* newItemId, const char* newName, const char* newDesc);
// One pass over the item (revision 0: the first listed), with the action's flags.
int RenameItemTreeCombined(tag_t item, tag_t revision, const char* newItemId, const char* newRevId,
                           const char* newName, const char* newDesc, int action);

// The item-id registry around a rename by a user service: 0, 919345 (a registered old id the mode of
// ChangeRegisteredItemId does not let change), 100304 (the new id registered already) or a status;
// the old id into the caller's buffer, whether it is to be unregistered afterwards, the mode, and
// whether ITEM_id_always_register_on_creation asks for the new id to be registered (after the rename).
int CheckItemIdRegistry(tag_t item, const char* newItemId, char oldItemId[jolv::rn::kIdBuffer], bool* unregister,
                        int* mode, bool* registerNew);
// Registers the new id (registry site of ITEM_id_registry_site), with the registry-down rule.
int RegisterNewItemId(const char* newItemId);
// Removes the old id from the registry when no item carries it any more (never in mode 3).
int UnregisterOldItemId(const char* oldItemId, int mode);
