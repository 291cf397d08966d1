// Item names from a property: the item and its revisions without status are named after a
// configured property of the item, a revision or their master forms, cut and cleaned.
#include <jolv/jolv_ue_actions.h>

#include <jolv/jolv_codes.h>
#include <jolv/jolv_class_test.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_helpers.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_related.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/vl.h>

#include <cstring>
#include <string>

#include "item_names.hpp"
#include "message_arguments.hpp"
#include "ue_blocks.hpp"
#include "ue_preferences.hpp"

namespace {

using jolv::code::kStateNotReadable;
using jolv::code::kLockNotReadable;
constexpr size_t kLengthFieldLimit = 32;

// One action's rules, read once per process (again at every call while the cache is disabled).
struct NameRuleTable {
    bool read = false;
    int rows = 0;
    char** types = nullptr;
    char** attributes = nullptr;
    int* lengths = nullptr;
};

using jolv::ue::zeroed_block;

// The rule's length, kept within 0..128 (a warning names the rule when it is not).
int clamped_length(int length, const char* rule) {
    if (length >= 0 && length <= kMaxItemNameLength) return length;
    // Decision D-UE-039: a length outside 0..128 is clamped with a warning; the name fits its 129-byte buffer.
    int clamped = length < 0 ? 0 : kMaxItemNameLength;
    JOLV_WARNING("Name length %d of rule <%s> is outside 0..%d; %d is used\n", length, rule, kMaxItemNameLength,
                 clamped);
    return clamped;
}

// The length field of a three-field rule: its first 32 characters, trimmed, as a number.
int read_length(const char* field, const char* rule, int* length) {
    char text[kLengthFieldLimit + 1] = "";
    jolv::copy_bounded(text, sizeof text, field);
    JOLV_Bereinige_String(text, 1, 1);
    int value = kMaxItemNameLength;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_Get_Integer_Value_From_String(text, &value));
    *length = status == 0 ? clamped_length(value, rule) : kMaxItemNameLength;
    return status;
}

void free_table(NameRuleTable* t) {
    VL_free_strings(t->types);
    VL_free_strings(t->attributes);
    HPA_free(t->lengths);
    *t = NameRuleTable();
}

int run_name_action(const char* name, const char* preference, NameRuleTable* table, bool revisionAction,
                    va_list args) {
    JOLV_FUNCTION_TRACE(name);
    tag_t object = jolv::ue::first_object(args);
    int status = 0;
    if (!table->read) {
        table->read = true;
        JOLV_TRACED_CALL(status, GetItemNamePrefs(preference, &table->types, &table->attributes, &table->lengths,
                                                  &table->rows));
    }
    status = SetItemNameFromProperty(object, table->rows, table->types, table->attributes, table->lengths,
                                     revisionAction);
    if (JOLV_IsLocPrefCacheDisabled()) free_table(table);
    JOLV_FUNCTION_EXIT();
    return status;
}

// The owner of a master form through "ROMB_master_form", or the object itself when it is the item
// (revision) the action names.
int object_to_rename(tag_t object, bool revisionAction, tag_t* owner) {
    int status = 0;
    bool is_owner_type = false;
    *owner = NULLTAG;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(object, revisionAction ? "ItemRevision" : "Item",
                                                    &is_owner_type, true));
    if (status != 0) return status;
    if (is_owner_type) {
        JOLV_TRACE("PBO case ...\n");
        *owner = object;
        return 0;
    }
    JOLV_TRACE("Master Form case ...\n");
    JOLV_TRACED_CALL(status, JOLV_GetFirstAttachedObj(object, "ROMB_master_form", owner, true));
    if (status == 0 && *owner == NULLTAG)
        JOLV_TRACE("Item%stag related to Masterform not found. \n", revisionAction ? "Rev" : "");
    return status;
}

// The first row whose type the object has (subtypes included), -1 when none.
int matching_row(tag_t object, int rows, char** types, int* status) {
    for (int i = 0; i < rows && *status == 0; ++i) {
        bool matches = false;
        JOLV_TRACED_CALL(*status, JOLV_isObjectOfTypeExt(object, types[i], &matches, true));
        if (*status == 0 && matches) return i;
    }
    return -1;
}

// Locks, renames and saves one object; a lock it took is given back on every path. The first failure.
int rename_object(tag_t object, const std::string& name, bool isRevision) {
    int status = 0;
    // Decision D-UE-091: a lock the rename took is given back also when a step unwinds
    jolv::ObjectLock lock(object);
    bool& locked = lock.held();
    JOLV_TRACED_CALL(status, RefreshIfNeeded(object, KDB_modify_lock, &locked));
    if (status == 0) {
        if (isRevision) JOLV_TRACED_CALL(status, ART_set_rev_name(object, name.c_str()));
        else JOLV_TRACED_CALL(status, ART_set_name(object, name.c_str()));
    }
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(object));
    if (locked) {
        int released = 0;
        lock.given_back();  // by the traced call below, whose status counts
        JOLV_TRACED_CALL(released, RefreshIfNeeded(object, KDB_no_lock, nullptr));
        if (status == 0) status = released;
    }
    return status;
}

// The revisions of the item without status that are named otherwise get the name.
int rename_revisions(tag_t item, const std::string& name) {
    int status = 0;
    int count = 0;
    // Decision D-UE-091: the revisions' list and the name read are held while the renames can unwind
    jolv::HpaBlock<tag_t> revisions;
    JOLV_TRACED_CALL(status, ART_list_all_revs(item, &count, &revisions.slot()));
    for (int i = 0; i < count && status == 0; ++i) {
        int statuses = 0;
        jolv::HpaBlock<tag_t> release_statuses;
        JOLV_TRACED_CALL(status,
                         PRV_ask_value_tags(revisions[i], "release_status_list", &statuses, &release_statuses.slot()));
        if (status != 0) break;
        if (statuses > 0) {
            JOLV_TRACE("Item Revision has status => no Action\n");
            continue;
        }
        jolv::HpaText current;
        JOLV_TRACED_CALL(status, PRV_ask_value_string(revisions[i], "object_name", &current.slot()));
        const bool same = status == 0 && current.get() && name == current.get();
        if (status != 0) break;
        if (same) {
            JOLV_TRACE("nothing to change....\n");
            continue;
        }
        JOLV_TRACE("Setting Item Revisionname to: %s\n", name.c_str());
        status = rename_object(revisions[i], name, true);
    }
    return status;
}

NameRuleTable g_item_rules;
NameRuleTable g_revision_rules;

}  // namespace

int GetItemNamePrefs(const char* preference, char*** types, char*** attributes, int** lengths, int* rows) {
    int status = 0;
    jolv::HpaTexts values;
    // settings: JOLV_ItemProp2ItemName JOLV_RevProp2ItemName
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(preference, &values.count, &values.texts));
    if (status != 0 || values.count == 0) return status;
    *types = zeroed_block<char*>(values.count);
    *attributes = zeroed_block<char*>(values.count);
    *lengths = zeroed_block<int>(values.count);
    if (!*types || !*attributes || !*lengths) status = HPA_ERR_NO_MEMORY;
    for (int i = 0; i < values.count && status == 0; ++i) {
        if (!values.texts[i]) continue;
        jolv::HpaTexts words;
        JOLV_TRACED_CALL(status, JOLV_splitItemString(values.texts[i], ";", &words.count, &words.texts));
        if (status == 0 && words.count >= 2) {
            jolv::HpaText type(JOLV_CopyString(words.texts[0]));
            jolv::HpaText attribute(JOLV_CopyString(words.texts[1]));
            if (!type.get() || !attribute.get()) {  // a row whose texts cannot be copied is not kept
                status = HPA_ERR_NO_MEMORY;
            } else {
                (*types)[*rows] = type.release();
                (*attributes)[*rows] = attribute.release();
                (*lengths)[*rows] = kMaxItemNameLength;
                if (words.count == 3) status = read_length(words.texts[2], values.texts[i], &(*lengths)[*rows]);
                ++*rows;
            }
        }
    }
    return status;
}

int SetItemNameFromProperty(tag_t object, int rows, char** types, char** attributes, int* lengths,
                            bool revisionAction) {
    tag_t owner = NULLTAG;
    int status = object_to_rename(object, revisionAction, &owner);
    tag_t item = revisionAction ? NULLTAG : owner;
    if (revisionAction && owner != NULLTAG && status == 0)
        JOLV_TRACED_CALL(status, ART_ask_item_of_rev(owner, &item));
    if (item == NULLTAG || status != 0) return status;
    int row = matching_row(object, rows, types, &status);
    if (row < 0) return status;
    // Decision D-UE-091: the value and the current name are held while the name is made
    jolv::HpaText value;
    jolv::HpaText current;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(object, attributes[row], &value.slot()));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_string(item, "object_name", &current.slot()));
    std::string name = value.c_str();
    const int length = lengths[row] < 0 ? 0 : lengths[row] > kMaxItemNameLength ? kMaxItemNameLength : lengths[row];
    // Decision D-UE-040: the name is cut before a character that would not fit, never inside one.
    name = jolv::cut_text(name, static_cast<size_t>(length));
    if (name.empty()) JOLV_TRACE("NameAttribute  %s is empty....\n", attributes[row]);
    char cleaned[kMaxItemNameLength + 1] = "";
    std::memcpy(cleaned, name.c_str(), name.size() + 1);
    jolv_replace_special_char(cleaned);
    name = cleaned;
    const bool unchanged = status == 0 && current.get() && name == current.get();
    if (status != 0) return status;
    if (unchanged) {
        JOLV_TRACE("nothing to change....\n");
        return 0;
    }
    if (name.empty()) return 0;
    JOLV_TRACE("Setting Itemname to: %s\n", name.c_str());
    status = rename_object(item, name, false);
    if (status != 0) return status;
    return rename_revisions(item, name);
}

int RefreshIfNeeded(tag_t object, int lockType, bool* locked) {
    if (locked) *locked = false;
    int state = -1;
    int current = -1;
    int status = 0;
    JOLV_TRACED_CALL(status, KDB_ask_instance_state(object, &state));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_ask_instance_lock(object, &current));
    JOLV_TRACE("iCurLockType=%d; iStateToken=%d\n", current, state);
    const bool unreadable = status == kStateNotReadable || status == kLockNotReadable;
    if (current == lockType && !unreadable) return status;
    if (unreadable) {
        DGN_clear_last_error(status);
        if (status == kLockNotReadable) return 0;
        status = 0;
    }
    if (locked) *locked = true;
    JOLV_TRACED_CALL(status, PRV_refresh(object, lockType == KDB_modify_lock));
    return status;
}

void jolv_replace_special_char(char* text) {
    JOLV_FUNCTION_TRACE("jolv_replace_special_char");
    for (char* c = text; c && *c; ++c)
        if (*c >= 8 && *c <= 13) *c = '_';
    JOLV_FUNCTION_EXIT();
}

JOLV_METHOD_ACTION_DOOR(int JOLV_UE_ItemProp2ItemName(HKS_message_s* /*message*/, va_list args)) {
    return run_name_action("JOLV_UE_ItemProp2ItemName", JOLV_PREF_NAMEVIAITEMPROP, &g_item_rules, false, args);
} JOLV_METHOD_ACTION_END

JOLV_METHOD_ACTION_DOOR(int JOLV_UE_IRevProp2ItemName(HKS_message_s* /*message*/, va_list args)) {
    return run_name_action("JOLV_UE_IRevProp2ItemName", JOLV_PREF_NAMEVIAREVPROP, &g_revision_rules, true, args);
} JOLV_METHOD_ACTION_END
