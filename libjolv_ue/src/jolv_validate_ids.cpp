// The functions of the exits UX_create_item, UX_create_revision and
// UX_validate_item_rev_id, and the method action before a revision is copied.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_ng.h>
#include <jolv/jolv_ue.h>

#include <jolv/jolv_helpers.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/elm.h>
#include <velmora/hks.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>

#include <string>
#include <vector>

#include "message_arguments.hpp"
#include "ue_preferences.hpp"

namespace {

using jolv::ue::kNumberGenerator;
using jolv::ue::kNumberValidator;

// Return value of JOLV_validate_item_rev_id when the type has no validator key; the verdict is
// then left unwritten.
constexpr int kNotHandled = 42;
using jolv::code::kInvalidRevId;
// The verdict travels through the resultCode pointer, apart from the function's return value, so a
// caller has to look at both.
enum ResultCode { kValid = 0, kInvalid = 1, kChangedOffered = 2, kChangedForced = 3 };

using jolv::HpaText;

// A std::string must not be built from a null pointer, so null becomes the empty text here.
std::string text(const char* s) { return s ? s : ""; }

// Both sections are needed because the id rules come from the validator and the block mode from
// the generator. The flag belongs to the calling function, and the count passed must match the
// array.
void convert_both(bool* converted) {
    const char* sections[] = {kNumberValidator, kNumberGenerator};
    jolv::ue::convert_sections(converted, sections, 2);
}

// Decides whether the validator has anything to say for this type. For a type "Part" it asks for
// "Part.Id", "Part.RevId", "Part.ItemId.case" and "Part.RevId.case", and one non-empty value is
// enough. The block mode keys are not among them, so they alone do not switch the check on.
bool any_key_set(const std::string& type) {
    for (const char* key : {".Id", ".RevId", ".ItemId.case", ".RevId.case"})
        if (!jolv::ue::rule_text(type + key, "", kNumberValidator).empty()) return true;
    return false;
}

// The id in the configured case ("lower", "upper"; "both" and others leave it).
std::string in_case(const std::string& id, const std::string& setting) {
    // The case functions change the text in place and need a terminated, writable buffer, so they
    // work on a copy and the caller's id stays as it was.
    std::vector<char> buffer(id.begin(), id.end());
    buffer.push_back('\0');
    if (setting == "lower") CJOLV_String::string_to_lower(buffer.data());
    else if (setting == "upper") CJOLV_String::string_to_upper(buffer.data());
    return buffer.data();
}

// The block-mode check of a new revision of an existing item: the given id must be the one block mode
// gives next, unless a revision of the item has it already; every failure lets it pass.
int check_block_mode(tag_t item, const std::string& rev_id, const std::string& type) {
    std::string mode = jolv::ue::rule_text(type + ".RevIdBlockMode", "0", kNumberGenerator);
    // The type's own row wins over the "*" row, and without either the check is "0", which means
    // off.
    std::string check = jolv::ue::rule_text(
        type + ".RevIdBlockModeCheck", jolv::ue::rule_text("*.RevIdBlockModeCheck", "0", kNumberValidator),
        kNumberValidator);
    if (mode == "0" || check == "0") return 0;
    int status = 0;
    tag_t item_type = NULLTAG;
    JOLV_TRACED_CALL(status, KND_ask_object_type(item, &item_type));
    if (status) return 0;
    bool modifiable = false;
    HpaText next;
    // The generator is asked with the item and its type, and the text it hands back is held by an
    // owner, so each early return below frees it.
    JOLV_TRACED_CALL(status, JOLV_new_revision_id(item, item_type, &modifiable, &next.slot()));
    if (status != 0 || !next.get() || !*next.get()) return 0;
    tag_t existing = NULLTAG;
    JOLV_TRACED_CALL(status, ART_find_revision(item, rev_id.c_str(), &existing));
    if (status != 0 || existing != NULLTAG) return 0;
    // The comparison is exact, case included: if "B" is next, a given "b" is refused.
    if (rev_id != next.get()) {
        JOLV_ERROR("Invalid RevId\n");
        return kInvalidRevId;
    }
    return 0;
}

// The verdict on a new item's ids: changed to the configured case and handed back, or checked as given.
int new_item_code(const std::string& item_id, const std::string& rev_id, const std::string& type,
                  char** changed_item, char** changed_rev) {
    // A missing setting counts as "both", which switches the conversion off for that id.
    std::string item_case = jolv::ue::rule_text(type + ".ItemId.case", "both", kNumberValidator);
    std::string rev_case = jolv::ue::rule_text(type + ".RevId.case", "both", kNumberValidator);
    std::string new_item = in_case(item_id, item_case), new_rev = in_case(rev_id, rev_case);
    int code = kValid;
    // With "upper", "ab12" becomes "AB12", which differs and is handed back as a copy; "AB12"
    // stays equal, so the output remains null and the code stays kValid.
    if (item_case != "both" && new_item != item_id) {
        *changed_item = JOLV_CopyString(new_item.c_str());
        code = kChangedForced;
    }
    if (rev_case != "both" && new_rev != rev_id) {
        *changed_rev = JOLV_CopyString(new_rev.c_str());
        code = kChangedForced;
    }
    // Nothing was changed, so the ids are checked as given; a nonzero answer from ValidateIds
    // means invalid.
    if (code == kValid)
        return CJOLV_Ng::ValidateIds(item_id.c_str(), "", type.c_str(), rev_id.c_str()) ? kInvalid : kValid;
    // Reached only after a change. ForceChange is 1 by default and keeps kChangedForced; another
    // value turns the verdict into kChangedOffered.
    if (jolv::ue::rule_int(type + ".ForceChange", 1, kNumberValidator) != 1) code = kChangedOffered;
    // The output pointers double as the marks of what was changed, so the caller must have set
    // them to null beforehand. The check then runs on the ids as they would be stored, and a
    // failure replaces the change code by kInvalid.
    const std::string& checked_item = *changed_item ? new_item : item_id;
    const std::string& checked_rev = *changed_rev ? new_rev : rev_id;
    return CJOLV_Ng::ValidateIds(checked_item.c_str(), "", type.c_str(), checked_rev.c_str()) ? kInvalid : code;
}

}  // namespace

// Here the answer of ValidateIds is itself the return value, with no verdict pointer and no case
// change. It is kept in a variable so that the preference profile can be released before
// returning.
JOLV_TOOLKIT_DOOR(int JOLV_create_item(const char* itemId, const char* itemName, const char* typeName, const char* revId)) {
    static bool converted = false;
    JOLV_TRACE("JOLV_create_item\n");
    const char* sections[] = {kNumberValidator};
    jolv::ue::convert_sections(&converted, sections, 1);
    int result = CJOLV_Ng::ValidateIds(itemId, itemName, typeName, revId);
    JOLV_DeletePrefProfile();
    return result;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_validate_item_rev_id(const char* itemId, const char* revId, const char* typeName, char** changedItemId,
                              char** changedRevId, int* resultCode)) {
    static bool converted = false;
    JOLV_TRACE("JOLV_validate_item_rev_id. Check %s %s %s\n", text(itemId).c_str(), text(revId).c_str(),
               text(typeName).c_str());
    convert_both(&converted);
    // The outputs are written without further tests below, so a null one ends the call with 1
    // first.
    if (!changedItemId || !changedRevId || !resultCode) return 1;
    *changedItemId = *changedRevId = nullptr;
    int status = 0;
    tag_t item = NULLTAG;
    // Whether the item exists picks the path: a found item means a new revision of it, a null tag
    // means a new item.
    JOLV_TRACED_CALL_SHORT(status, JOLV_ART_find_item(text(itemId).c_str(), &item));
    const std::string type = text(typeName);
    // The caller's resultCode keeps its earlier value on this way out, so it should be initialised
    // before the call.
    if (!any_key_set(type)) return kNotHandled;
    // For an existing item only the revision id is checked, and the case settings are not applied.
    // The verdict comes from ValidateIds, while the block mode answer becomes the return value.
    if (item != NULLTAG) {
        *resultCode = CJOLV_Ng::ValidateIds(nullptr, "", typeName, revId) ? kInvalid : kValid;
        return check_block_mode(item, text(revId), type);
    }
    *resultCode = new_item_code(text(itemId), text(revId), type, changedItemId, changedRevId);
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_create_revision(tag_t item, const char* revId)) {
    static bool converted = false;
    JOLV_TRACE("JOLV_create_revision. Check RevId:%s\n", text(revId).c_str());
    convert_both(&converted);
    int status = 0;
    char type[ELM_type_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_object_type(item, type));
    // The revision id is first matched against the type's "RevId" rule; a zero answer refuses it
    // before the item id is even read.
    if (!CJOLV_Ng::Match(type, "RevId", revId)) {
        JOLV_ERROR("JOLV_create_revision: Invalid RevId\n");
        return kInvalidRevId;
    }
    char item_id[ART_id_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ART_ask_id(item, item_id));
    // These owners free any changed ids on return. The texts are not used, because this function
    // has no output to pass them back through.
    HpaText changed_item;
    HpaText changed_rev;
    // Starts as kValid because the call below may return without writing it.
    int code = kValid;
    int rc = JOLV_validate_item_rev_id(item_id, revId, type, &changed_item.slot(), &changed_rev.slot(), &code);
    // A nonzero return, such as kNotHandled for a type without keys, lets the revision pass.
    // Otherwise kValid alone passes: an id that would need a case change is refused too, since it
    // cannot be replaced here.
    if (rc != 0 || code == kValid) return 0;
    JOLV_ERROR("JOLV_create_revision: Invalid RevId\n");
    return kInvalidRevId;
} JOLV_TOOLKIT_END_STATUS

JOLV_METHOD_ACTION_DOOR(int JOLV_pre_copy_revision(HKS_message_t* /*message*/, va_list args)) {
    // The message carries the source revision, so the item it belongs to has to be looked up
    // before the check can run.
    const jolv::ue::ReviseArguments revise = jolv::ue::revise_arguments(args);
    tag_t revision = revise.source;  // under this name in the traced call's line
    int status = 0;
    tag_t item = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, ART_ask_item_of_rev(revision, &item));
    JOLV_TRACE("JOLV_pre_copy_revision:%s %d\n", text(revise.id).c_str(),
               revise.revision ? static_cast<int>(*revise.revision) : 0);
    return JOLV_create_revision(item, revise.id);
} JOLV_METHOD_ACTION_END
