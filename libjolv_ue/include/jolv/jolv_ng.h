// The naming-rule class of the user-exits library: generator rules per item type
// and group from the section JOLV_NumberGenerator of the preference profile, named
// counters of the database, and the two id makers (counter mode, append mode).
// Exported with its C++ names.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

#include <cstdarg>
#include <cstddef>

class JOLV_API CJOLV_Ng {
public:
    // Empty texts and no counter; Init and SelCounter fill the fields.
    CJOLV_Ng();
    CJOLV_Ng(const CJOLV_Ng& other);
    CJOLV_Ng& operator=(const CJOLV_Ng& other);
    virtual ~CJOLV_Ng();

    // The generator rule of the item type for the logged-in user's group (the group's key, else its
    // parent's, else "<type>.*", else "%06d;UX_item_id"): format (with the id prefix the rule asks for)
    // and counter name. The second argument is not read. 1 for a format that is not one number
    // conversion in literal text, or a prefixed format over 99 characters.
    int Init(const char* itemType, const char* unused);
    // Finds the rule's counter (names compared without regard to case), creating it with next_id 1.
    int SelCounter();
    // Draws the next number of the counter under its modify lock.
    int SelAndIncCounter(int* number);

    // A new id in counter mode: the first formatted number that no item has (HPA, the caller's).
    static int NewItemId(const char* itemType, char** newId);
    // A new id derived from the old item's id by the type's append patterns; counter mode without
    // an old item or without a matching pattern.
    static int NewItemId_AppendMode(const char* itemType, char** newId, tag_t oldItem);
    // Whether the POSIX extended pattern matches anywhere in the value (case counts).
    static bool MatchPatter(const char* pattern, const char* value);

    // Id validation (section JOLV_NumberValidator). Whether the value matches the pattern under
    // "<type>.<keyWord>" (true without pattern).
    static bool Match(const char* typeName, const char* keyWord, const char* value);
    // Whether the id begins with the prefix that "<type>.IdPrefix" configures (true without one).
    static bool ValidateIdPrefix(const char* itemId, const char* typeName);
    // 0, or 919309 (id), 919310 (revision id), 919311 (name), or the failing group query's status;
    // null or empty texts are not checked; members of a NotUseOnGroup group pass.
    static int ValidateIds(const char* itemId, const char* itemName, const char* typeName, const char* revId);

    // Dataset-name rules (sections JOLV_DataSetNames and JOLV_CopyDataSetNames). The rule under the
    // most specific key "<DT>.<RT>.<item type>", "<DT>.<RT>", "<DT>.<item type>", "<DT>" (each with the
    // suffix; the last two only under the default relation, the item type only with an owner) into
    // the caller's key (101 bytes) and value (1025 bytes) buffers, else the default; empty texts when
    // section, DT, RT or default relation are missing.
    static int GetIniKeyValueStepByStep(const char* section, tag_t owner, const char* dt, const char* rt,
                                        const char* defaultRelation, const char* suffix, const char* defaultValue,
                                        char* key, char* value);
    // The default relation of the revision's type (and of its parent types up to ItemRevision) for
    // the dataset type into a buffer of 33 bytes; ROMB_specification without one or without revision.
    static int GetDefaultRelationOfRevType(tag_t revision, const char* dt, char* relation);
    // The rule value "format~word~word~word" evaluated for the owning revision (ITEMID, REVID, COUNT),
    // with the case setting, into the caller's buffer of `size` bytes. 1 when the format's conversions
    // do not fit its words or the name does not fit the buffer.
    static int ParseDatasetName(const char* rule, tag_t owner, const char* dt, const char* rt, char* name,
                                size_t size = 256);
    // The same for a copy: ITEMID and REVID are the given ids, COUNT is 0, only two words count.
    static int ParseDatasetNameDetail(const char* rule, tag_t owner, const char* newItemId, const char* newRevId,
                                      const char* dt, const char* rt, char* name, size_t size = 256);
    // The name of a new dataset (HPA, the caller's): the master-dataset branch, the owner's name for a
    // rendering, "OnInput.<basis>", the rule keys, a kept basis name; 42 without a rule.
    static int NewDatasetName(tag_t owner, tag_t datasetType, tag_t relationType, const char* basisName,
                              char** newName, bool* modifiable);

    // Names of copied datasets (section JOLV_CopyDataSetNames): the old name with the first occurrence
    // of the rule's sub-string for the old revision replaced by the new owner's (HPA, the caller's).
    // The old revision is the first revision that references the dataset, other than the new owner.
    static int CopyDatasetName(tag_t oldOwner, tag_t newOwner, tag_t relationType, tag_t oldDataset, char** newName);
    // The same into a detail record's name field (132 bytes) with the new ids given as texts.
    static int CopyDatasetNameDetail(tag_t oldOwner, tag_t oldDataset, const char* newItemId, const char* newRevId,
                                     char* name);
    // The first revision other than the new owner that references the dataset; 919308 when none.
    static int GetOldRefRevision(tag_t dataset, tag_t* oldOwner, tag_t newOwner);

    enum { kTextSize = 1024 };
    char m_csFormat[kTextSize + 1];
    char m_csSeedCounter[kTextSize + 1];
    tag_t m_tagSeedCounter;
    tag_t m_tagAttrId;
};

// The function of the exit UX_new_item_id: old item (or 0), type of the new item (or 0), out whether
// the user may change the id, out the new id (HPA, the caller's). 0 with an id, 42 when the platform
// makes the id, else the failing status.
// The functions of the exits UX_create_item, UX_create_revision and UX_validate_item_rev_id, and the
// method action before a revision is copied (arguments: revision, new revision id, pointer to the new
// revision).
JOLV_C_API int JOLV_create_item(const char* itemId, const char* itemName, const char* typeName, const char* revId);
JOLV_C_API int JOLV_create_revision(tag_t item, const char* revId);
JOLV_C_API int JOLV_validate_item_rev_id(const char* itemId, const char* revId, const char* typeName,
                                         char** changedItemId, char** changedRevId, int* resultCode);
struct HKS_message_s;
JOLV_C_API int JOLV_pre_copy_revision(struct HKS_message_s* message, va_list args);

JOLV_C_API int JOLV_new_item_id(tag_t oldItem, tag_t itemType, bool* modifiable, char** newId);
// The function of the exit UX_new_dataset_name: owner (or 0), dataset type, relation type (or 0),
// the proposed name (or null), out the name (HPA, the caller's), out whether the user may change it.
// 42 when no name was set.
JOLV_C_API int JOLV_new_dataset_name(tag_t owner, tag_t datasetType, tag_t relationType, const char* basisName,
                                     char** newName, bool* modifiable);

// One record of UX_copied_datasets_details, 140 bytes: the new name (bytes 0-131), the copy state
// (132-135), name modifiable (136), validation required (137), use original owner (138), reserved (139).
typedef struct JOLV_copied_dataset_details_s {
    char name[132];
    int copy_state;
    bool name_modifiable;
    bool validation_required;
    bool use_original_owner;
    char reserved;
} JOLV_copied_dataset_details_t;
static_assert(sizeof(JOLV_copied_dataset_details_t) == 140, "the platform's record is 140 bytes");

// The function of the exit UX_copied_dataset_name: old owner (not used for the naming), old dataset,
// relation type (or 0), new owner, out the name (HPA, the caller's), out whether the user may change it.
// 42 when no name was set.
JOLV_C_API int JOLV_copied_dataset_name(tag_t oldOwner, tag_t oldDataset, tag_t relationType, tag_t newOwner,
                                        char** newName, bool* modifiable);
// The function of the exit UX_copied_datasets_details: old owner, new item id, new revision id, (not
// read), count, the datasets, out the zero-filled records (HPA, the caller's), (not read). Always 0.
JOLV_C_API int JOLV_copied_datasets_details(tag_t oldOwner, const char* newItemId, const char* newRevId, void* unused,
                                            int count, tag_t* datasets, JOLV_copied_dataset_details_t** details,
                                            void* unused2);
