// The function of the exit UX_new_item_id: by the mode of the item type a counter
// id, an id derived from an existing item's, or the platform's own.
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_ng.h>

#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/knd.h>

#include <string>

#include "ue_preferences.hpp"

namespace {

constexpr int kNotHandled = 42;
enum Mode { kPlatformMode = 0, kCounterMode = 1, kAppendMode = 2 };

// The type name of the new item: its type, else the old item's, else "Item".
int type_name_of(tag_t old_item, tag_t type, std::string* name) {
    int status = 0;
    if (type == NULLTAG && old_item != NULLTAG) JOLV_TRACED_CALL(status, KND_ask_object_type(old_item, &type));
    if (type == NULLTAG) {
        *name = "Item";
        return status;
    }
    jolv::HpaText text;
    JOLV_TRACED_CALL(status, KND_ask_name2(type, &text.slot()));
    *name = text.c_str();
    return status;
}

}  // namespace

JOLV_TOOLKIT_DOOR(int JOLV_new_item_id(tag_t oldItem, tag_t itemType, bool* modifiable, char** newId)) {
    static bool converted = false;
    if (modifiable) *modifiable = true;
    if (newId) *newId = nullptr;
    JOLV_FUNCTION_TRACE("JOLV_new_item_id");
    const char* sections[] = {jolv::ue::kNumberGenerator};
    jolv::ue::convert_sections(&converted, sections, 1);

    std::string type;
    int status = type_name_of(oldItem, itemType, &type);
    bool may_change = jolv::ue::rule_int("ItemIdModifiable", 1) != 0;
    if (modifiable) *modifiable = may_change;
    int mode = type.empty() ? kPlatformMode : jolv::ue::rule_int(type, 0);

    int result = status;
    if (mode == kPlatformMode) result = kNotHandled;
    else if (!newId) result = status ? status : 1;
    else if (mode == kCounterMode && status == 0) JOLV_TRACED_CALL(result, CJOLV_Ng::NewItemId(type.c_str(), newId));
    else if (mode == kAppendMode && status == 0)
        JOLV_TRACED_CALL(result, CJOLV_Ng::NewItemId_AppendMode(type.c_str(), newId, oldItem));

    JOLV_DeletePrefProfile();
    JOLV_FUNCTION_EXIT();
    return result;
} JOLV_TOOLKIT_END_STATUS
