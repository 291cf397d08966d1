// The function of the exit UX_new_revision_id: a fixed first or second revision
// id, a counted one, or the platform's own.
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_ue.h>

#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/prv.h>

#include <cstring>
#include <string>

#include "jolv_revision_ids.hpp"
#include "ue_preferences.hpp"

namespace {

// Chooses the id of a new revision, or returns 42 to leave the choice to the platform. The entry
// function first resolves the names of the item type and revision type through find_types. The
// rule stored under the revision type's name then decides whether revision_id runs at all. There
// the number of existing revisions, and the id of a single one, select the first id, the second id
// or a counted one. The handles of the platform's base types are kept between calls and must be
// looked up before find_types tests against them.
constexpr int kNotHandled = 42;
using jolv::code::kInvalidRevisionType;
enum BlockMode { kSecondIdThenPlatform = 0, kBlockMode = 1, kAlphaNumMode = 2 };

struct PlatformTypes {
    tag_t item = NULLTAG;
    tag_t revision = NULLTAG;
};

// The type's name, traced under the label ("" when there is no type or the query fails).
int name_of(tag_t type, const char* trace, std::string* name) {
    int status = 0;
    jolv::HpaText text;
    JOLV_TRACED_CALL(status, KND_ask_name2(type, &text.slot()));
    // The name is written only on success. The entry function starts with empty names, so a failed
    // query leaves them empty and its emptiness test catches that.
    if (status == 0 && text.get()) {
        *name = text.get();
        JOLV_TRACE(trace, text.get());
    }
    return status;
}

// The revision type of the item type: "<name>Revision", else "<name> Revision".
int revision_type_of(const std::string& item_type_name, tag_t* revision_type) {
    int status = 0;
    const std::string base = item_type_name.empty() ? "Item" : item_type_name;
    JOLV_TRACED_CALL(status, KND_find_type((base + "Revision").c_str(), "ItemRevision", revision_type));
    if (status == 0 && *revision_type) {
        JOLV_TRACE("Got revtype (tag: %d) from given itemtype\n", *revision_type);
        return 0;
    }
    // Reached only when the first spelling gave no type. For an item type "Part" the lookups are
    // "PartRevision", then "Part Revision"; if both find nothing, kInvalidRevisionType is
    // returned.
    const std::string second = base + " Revision";
    if (status == 0) JOLV_TRACED_CALL(status, KND_find_type(second.c_str(), "ItemRevision", revision_type));
    if (status == 0 && !*revision_type) {
        JOLV_ERROR("Invalid RevisionType: %s\n", second.c_str());
        status = kInvalidRevisionType;
    }
    return status;
}

// Item type and revision type names from the given item and type.
int find_types(tag_t item, tag_t type, const PlatformTypes& platform, std::string* item_name, std::string* rev_name) {
    int status = 0;
    tag_t item_type = NULLTAG, rev_type = NULLTAG;
    // The given type may be an item type or a revision type, so it is tested against both base
    // types. If it is neither, both handles stay null and the type of the given item is used
    // below.
    if (type != NULLTAG) {
        bool is_item = false, is_rev = false;
        JOLV_TRACED_CALL(status, KND_is_type_of(type, platform.item, &is_item));
        if (status == 0 && is_item) {
            item_type = type;
            JOLV_TRACE("Use GivenItemType, tag: %d \n", type);
        } else if (status == 0) {
            JOLV_TRACED_CALL(status, KND_is_type_of(type, platform.revision, &is_rev));
            if (status == 0 && is_rev) {
                rev_type = type;
                JOLV_TRACE("Use GivenRevType, tag: %d \n", type);
            }
        }
    }
    if (status == 0 && item_type == NULLTAG && item != NULLTAG) {
        JOLV_TRACED_CALL(status, KND_ask_object_type(item, &item_type));
        if (status == 0) JOLV_TRACE("Got itemtype (tag: %d) from given item\n", item_type);
    }
    if (status == 0 && item_type != NULLTAG) status = name_of(item_type, "szItemTypeName is %s\n", item_name);
    // Needs the item type name read just above, since the revision type is derived from it. A
    // revision type given by the caller is kept and not derived again.
    if (status == 0 && rev_type == NULLTAG && item_type != NULLTAG) status = revision_type_of(*item_name, &rev_type);
    if (status == 0 && rev_type != NULLTAG) status = name_of(rev_type, "szRevTypeName is %s\n", rev_name);
    return status;
}

// Whether the item has exactly one revision and it carries the id; the count of revisions.
int only_revision_is(tag_t item, const std::string& id, int* count, bool* equal) {
    *equal = false;
    int status = 0;
    jolv::HpaBlock<tag_t> revisions;
    JOLV_TRACED_CALL(status, ART_list_all_revs(item, count, &revisions.slot()));
    if (status == 0 && *count == 1) {
        // A separate code for reading the single revision: a failure here only leaves the ids
        // unequal, while the returned status reports the listing alone.
        int rc = 0;
        JOLV_TRACED_CALL(rc, PRV_refresh(revisions[0], false));
        jolv::HpaText value;
        if (rc == 0) JOLV_TRACED_CALL(rc, PRV_ask_value_string(revisions[0], "item_revision_id", &value.slot()));
        *equal = rc == 0 && value.get() && id == value.get();
    }
    return status;
}

// Hands the caller its own copy of the id; a null copy is reported as HPA_ERR_NO_MEMORY.
int copy_out(const std::string& id, char** newRevId) {
    *newRevId = JOLV_CopyString(id.c_str());
    return *newRevId ? 0 : HPA_ERR_NO_MEMORY;
}

// Mode 1 of the revision type: the first id, the second one, or a counted one.
int revision_id(tag_t item, const std::string& item_type, char** newRevId) {
    // The setting of the item type wins over the general one, and "A" applies when neither is set.
    // For "Part" the order is "Part.FirstRevID", "FirstRevID", "A".
    const std::string first = jolv::ue::rule_text(item_type + ".FirstRevID", jolv::ue::rule_text("FirstRevID", "A"));
    // Without an item there are no revisions to count, so the first id is the answer.
    if (item == NULLTAG) return copy_out(first, newRevId);
    int count = 0;
    bool only_first = false;
    int status = only_revision_is(item, first, &count, &only_first);
    if (status != 0 || count == 0) return status;
    int block_mode = jolv::ue::rule_int(item_type + ".RevIdBlockMode", jolv::ue::rule_int("RevIdBlockMode", 0));
    if (block_mode == kSecondIdThenPlatform) {
        std::string second =
            jolv::ue::rule_text(item_type + ".SecondRevID", jolv::ue::rule_text("SecondRevID", ""));
        // The second id is given only while the item's sole revision carries the first id. With
        // first "A" and second "B", an item holding just "A" gets "B"; one holding "A" and "B", or
        // a sole "C", gets 42, as does an empty second id.
        return only_first && !second.empty() ? copy_out(second, newRevId) : kNotHandled;
    }
    if (block_mode == kBlockMode)
        JOLV_TRACED_CALL(status, JOLV_GetNextRevId_BlockMode(item, newRevId, item_type.c_str()));
    else if (block_mode == kAlphaNumMode)
        JOLV_TRACED_CALL(status, JOLV_GetNextRevId_AlphaNumMode(item, newRevId, item_type.c_str()));
    return status;
}

}  // namespace

JOLV_TOOLKIT_DOOR(int JOLV_new_revision_id(tag_t item, tag_t type, bool* modifiable, char** newRevId)) {
    static bool converted = false;
    static PlatformTypes platform;
    // Both outputs get their defaults before any call that can fail, and either pointer may be
    // null.
    if (newRevId) *newRevId = nullptr;
    if (modifiable) *modifiable = true;
    JOLV_FUNCTION_TRACE("JOLV_new_revision_id");
    int status = 0;
    // The type handles and the converted settings are reused on later calls, unless the preference
    // cache is disabled; then they are fetched each time.
    if (!converted || JOLV_IsLocPrefCacheDisabled()) {
        int rc = 0;
        JOLV_TRACED_CALL(rc, KND_find_type("Item", "Item", &platform.item));
        JOLV_TRACED_CALL(status, KND_find_type("ItemRevision", "ItemRevision", &platform.revision));
        const char* sections[] = {jolv::ue::kNumberGenerator};
        jolv::ue::convert_sections(&converted, sections, 1);
        // Decision D-UE-578: the type handles are kept only when both lookups answered; the next call looks again
        converted = converted && rc == 0 && status == 0;
    }
    bool may_change = jolv::ue::rule_int("RevIdModifiable", 1) != 0;
    if (modifiable) *modifiable = may_change;

    std::string item_type, rev_type;
    if (status == 0) status = find_types(item, type, platform, &item_type, &rev_type);
    int result = status;
    // Both names are needed: the revision type's selects the mode, the item type's selects the id
    // settings. A revision type given without an item leaves the item type name empty, so the
    // platform decides.
    if (item_type.empty() || rev_type.empty()) {
        JOLV_TRACE("No ItemType and/or no RevisionType found.\n");
        result = kNotHandled;
    } else if (status == 0) {
        // Only the value 1 turns on the numbering here; an unset rule counts as 0 and gives 42.
        // This is tested before newRevId, so a null pointer yields 1 only when an id would really
        // be made.
        if (jolv::ue::rule_int(rev_type, 0) != 1) result = kNotHandled;
        else if (!newRevId) result = 1;
        else result = revision_id(item, item_type, newRevId);
    }
    JOLV_DeletePrefProfile();
    JOLV_FUNCTION_EXIT();
    return result;
} JOLV_TOOLKIT_END_STATUS
