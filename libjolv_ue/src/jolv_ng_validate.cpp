// The checking members of the naming-rule class: patterns, the id prefix and the
// combined check of item id, revision id and name.
#include <jolv/jolv_ng.h>

#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>

#include <string>

#include "ue_preferences.hpp"

namespace {

using jolv::ue::kNumberValidator;

using jolv::code::kInvalidId;
using jolv::code::kInvalidRevId;
using jolv::code::kInvalidName;

// Checks an item id, revision id and name against the rules of a type, read from the validator
// section. ValidateIds first lets exempt groups through, then tests the values in turn and returns
// the code of the first that fails. Patterns go through Match and the id's prefix through
// ValidateIdPrefix; a rule that is not set accepts every value.
std::string text(const char* s) { return s ? s : ""; }

void trace_value(const char* value) {
    if (value) JOLV_TRACE(" %s\n", value);
    else JOLV_TRACE(" NULL\n");
}

// Whether the logged-in user's current group is one of the list's (";"-separated) groups.
int in_exempt_group(const std::string& list, bool* exempt) {
    *exempt = false;
    int status = 0;
    jolv::HpaText name;
    tag_t group = NULLTAG;
    // Semicolons are put around both the list and the name so that only whole names match: "en" is
    // not found in "dba;eng".
    JOLV_TRACED_CALL_SHORT(status, KDB_ask_group(&name.slot(), &group));
    *exempt = (";" + list + ";").find(";" + text(name.get()) + ";") != std::string::npos;
    return 0;
}

}  // namespace

bool CJOLV_Ng::Match(const char* typeName, const char* keyWord, const char* value) {
    std::string pattern = jolv::ue::rule_text(text(typeName) + "." + text(keyWord), "", kNumberValidator);
    // The pattern may match anywhere in the value, so "[0-9]+" accepts "AB12" unless it is
    // anchored with ^ and $. A pattern that does not compile rejects the value.
    return pattern.empty() || MatchPatter(pattern.c_str(), value);
}

bool CJOLV_Ng::ValidateIdPrefix(const char* itemId, const char* typeName) {
    std::string setting = jolv::ue::rule_text(text(typeName) + ".IdPrefix", "0", kNumberValidator);
    // "0" or empty means no prefix check, "1" means ITEM_id_prefix, and other text is itself the
    // name of the preference to read.
    if (setting.empty() || setting == "0") return true;
    std::string preference = setting == "1" ? "ITEM_id_prefix" : setting;
    jolv::HpaText value;
    // settings: ITEM_id_prefix
    JOLV_get_string_pref(0, preference.c_str(), &value.slot(), "");
    std::string prefix = text(value.get());
    if (prefix.empty()) return true;
    JOLV_TRACE("Validate Is <%s> against Prefix <%s>\n", text(itemId).c_str(), prefix.c_str());
    // An id shorter than the prefix fails without an error: with prefix "AB-", "AB-001" passes and
    // "AB" does not.
    return text(itemId).compare(0, prefix.size(), prefix) == 0;
}

int CJOLV_Ng::ValidateIds(const char* itemId, const char* itemName, const char* typeName, const char* revId) {
    JOLV_TRACE("CJOLV_Ng::ValidateIds for");
    for (const char* value : {itemId, itemName, revId}) trace_value(value);
    std::string exempt_groups = jolv::ue::rule_text("NotUseOnGroup", "", kNumberValidator);
    if (!exempt_groups.empty()) {
        bool exempt = false;
        if (int status = in_exempt_group(exempt_groups, &exempt)) return status;
        if (exempt) return 0;
    }
    // Null or empty values are skipped here and below, so a caller can check just the values it
    // has. The prefix is tested before the pattern, and both report kInvalidId.
    if (itemId && *itemId && (!ValidateIdPrefix(itemId, typeName) || !Match(typeName, "Id", itemId))) {
        JOLV_ERROR("Invalid Id\n");
        return kInvalidId;
    }
    if (revId && *revId && !Match(typeName, "RevId", revId)) {
        JOLV_ERROR("Invalid RevId\n");
        return kInvalidRevId;
    }
    if (itemName && *itemName && !Match(typeName, "Name", itemName)) {
        JOLV_ERROR("Invalid Name\n");
        return kInvalidName;
    }
    return 0;
}
