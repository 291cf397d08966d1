// The naming-rule class: rules per item type and group, named counters, and the
// ids of counter and append mode.
#include <jolv/jolv_ng.h>

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_paramline.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/urg.h>

#include <regex.h>

#include <cstring>
#include <string>

#include "jolv_named_counter.hpp"
#include "ng_internal.hpp"
#include "ue_preferences.hpp"

namespace jolv {
namespace ue {
int& id_pass_limit() {
    // Decision D-UE-005: both id loops end after 10 000 passes (an internal bound).
    static int limit = 10000;
    return limit;
}
}  // namespace ue
}  // namespace jolv

namespace {

using jolv::ue::kNumberGenerator;

using jolv::HpaText;

constexpr const char* kDefaultRule = "%06d;UX_item_id";

// The text with every "%" doubled, so that it stands literally in a format.
std::string literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

// The preference that the prefix field names ("1": ITEM_id_prefix, "0": none).
std::string prefix_preference(const CJOLV_ParamLine& line) {
    char field[CJOLV_ParamLine::kMaxLength + 1] = "";
    line.GetParamString(2, field);
    if (std::strcmp(field, "1") == 0) return "ITEM_id_prefix";
    if (std::strcmp(field, "0") == 0) return "";
    return field;
}

// Puts the prefix of the named preference in front of the format; 1 when it does not fit.
int add_prefix(const std::string& preference, char* format) {
    HpaText value;
    // settings: ITEM_id_prefix
    JOLV_get_string_pref(0, preference.c_str(), &value.slot(), "");
    std::string prefix = value.c_str();
    if (prefix.empty()) {
        JOLV_TRACE("USE  ItemId Prefix Preference:%s  Value:undefined\n", preference.c_str());
        return 0;
    }
    std::string prefixed = literal(prefix) + format;
    // Decision D-UE-003: a prefix (or prefixed format) over 99 characters is refused, never cut; its "%" are literal.
    if (prefix.size() > jolv::ue::kPrefixLimit || prefixed.size() > jolv::ue::kPrefixLimit) {
        JOLV_ERROR("CJOLV_Ng::Init prefix <%s> of preference %s does not fit the format <%s>\n", prefix.c_str(),
                   preference.c_str(), format);
        return 1;
    }
    jolv::copy_bounded(format, CJOLV_Ng::kTextSize + 1, prefixed.c_str());
    JOLV_TRACE("USE  ItemId Prefix Preference:%s  Value:%s\n", preference.c_str(), prefix.c_str());
    return 0;
}

// A copy of the id for the caller.
int hand_out(const char* id, char** newId) {
    *newId = JOLV_CopyString(id);
    return *newId ? 0 : HPA_ERR_NO_MEMORY;
}

// The base of the old id for the pattern: the shortest cut of the old id that still matches.
// False for a pattern that matches every cut, down to the empty text.
bool base_for(const char* pattern, const std::string& old_id, std::string* base) {
    std::string work = old_id;
    while (!work.empty()) {
        work.pop_back();
        if (!CJOLV_Ng::MatchPatter(pattern, work.c_str())) {
            *base = old_id.substr(0, work.size() + 1);
            return true;
        }
    }
    return false;
}

// Whether an append-mode format is "%s" followed by one number conversion, in literal text.
bool append_format_is_valid(const char* format) {
    return jolv::counter::format_is_valid(format, true) && !jolv::counter::format_is_valid(format, false);
}

int append_id(const std::string& base, const std::string& format, char** newId) {
    char candidate[jolv::ue::kAppendIdLimit + 1];
    for (int i = 1; i <= jolv::ue::id_pass_limit(); ++i) {
        if (!jolv::counter::format_id(format.c_str(), true, base.c_str(), i, candidate, jolv::ue::kAppendIdLimit)) {
            JOLV_ERROR("CJOLV_Ng::NewItemId_AppendMode id of format <%s> for <%s> longer than %u characters\n",
                       format.c_str(), base.c_str(), jolv::ue::kAppendIdLimit);
            return 1;
        }
        int status = 0;
        tag_t item = NULLTAG;
        JOLV_TRACED_CALL_SHORT(status, JOLV_ART_find_item(candidate, &item));
        if (item == NULLTAG) return hand_out(candidate, newId);
    }
    JOLV_ERROR("CJOLV_Ng::NewItemId_AppendMode no free id for <%s> in %d passes\n", base.c_str(),
               jolv::ue::id_pass_limit());
    return 1;
}

}  // namespace

CJOLV_Ng::CJOLV_Ng() : m_tagSeedCounter(NULLTAG), m_tagAttrId(NULLTAG) {
    m_csFormat[0] = '\0';
    m_csSeedCounter[0] = '\0';
}

// Member by member, the texts whole; an assignment to the object itself leaves it as it is.
CJOLV_Ng::CJOLV_Ng(const CJOLV_Ng& other) = default;

CJOLV_Ng& CJOLV_Ng::operator=(const CJOLV_Ng& other) = default;

CJOLV_Ng::~CJOLV_Ng() = default;

int CJOLV_Ng::Init(const char* itemType, const char* /*unused*/) {
    const std::string type = itemType ? itemType : "";
    std::string value = jolv::ue::rule_text(type + ".*", kDefaultRule);
    int status = 0;
    HpaText group_name;
    tag_t group = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, KDB_ask_group(&group_name.slot(), &group));
    tag_t parent = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, URG_ask_group_parent(group, &parent));
    if (parent != NULLTAG) {
        char parent_name[URG_group_name_size_c + 1] = "";
        JOLV_TRACED_CALL_SHORT(status, URG_ask_group_name(parent, parent_name));
        value = jolv::ue::rule_text(type + "." + parent_name, value);
    }
    value = jolv::ue::rule_text(type + "." + (group_name.c_str()), value);

    CJOLV_ParamLine line(value.c_str(), ';');
    line.GetParamString(0, m_csFormat);
    line.GetParamString(1, m_csSeedCounter);
    if (line.GetCount() == 3) {
        std::string preference = prefix_preference(line);
        if (!preference.empty() && add_prefix(preference, m_csFormat) != 0) return 1;
    }
    // Decision D-UE-003: anything but one number conversion is refused before a counter is searched.
    if (!jolv::counter::format_is_valid(m_csFormat, false)) {
        JOLV_ERROR("CJOLV_Ng::Init format <%s> for type %s is not one number conversion\n", m_csFormat, type.c_str());
        return 1;
    }
    JOLV_TRACE("USE  Format:%s  Counter:%s\n", m_csFormat, m_csSeedCounter);
    return 0;
}

int CJOLV_Ng::SelCounter() {
    m_tagSeedCounter = NULLTAG;
    // Decision D-UE-006: a rule that names no counter is refused (1).
    if (!m_csSeedCounter[0]) {
        JOLV_ERROR("CJOLV_Ng::SelCounter rule of format <%s> names no counter\n", m_csFormat);
        return 1;
    }
    jolv::counter::Counter counter;
    int status = jolv::counter::find_or_create(jolv::counter::kNamingRules, m_csSeedCounter, &counter);
    m_tagSeedCounter = counter.instance;
    m_tagAttrId = counter.next_id_attr;
    return status;
}

int CJOLV_Ng::SelAndIncCounter(int* number) {
    jolv::counter::Counter counter;
    counter.instance = m_tagSeedCounter;
    counter.next_id_attr = m_tagAttrId;
    return jolv::counter::draw(jolv::counter::kNamingRules, counter, number);
}

int CJOLV_Ng::NewItemId(const char* itemType, char** newId) {
    JOLV_TRACE("CJOLV_Ng::NewItemId for type:%s\n", itemType ? itemType : "");
    CJOLV_Ng ng;
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, ng.Init(itemType, newId ? *newId : nullptr));
    JOLV_TRACED_CALL_SHORT(status, ng.SelCounter());
    char candidate[jolv::ue::kCounterIdLimit + 1];
    for (int pass = 1; pass <= jolv::ue::id_pass_limit(); ++pass) {
        int number = -1;
        JOLV_TRACED_CALL_SHORT(status, ng.SelAndIncCounter(&number));
        // Decision D-UE-005: an id that would not fit its 99 characters is refused, never cut.
        if (!jolv::counter::format_id(ng.m_csFormat, false, nullptr, number, candidate, jolv::ue::kCounterIdLimit)) {
            JOLV_ERROR("CJOLV_Ng::NewItemId id of format <%s> and number %d longer than %u characters\n", ng.m_csFormat,
                       number, jolv::ue::kCounterIdLimit);
            return 1;
        }
        tag_t item = NULLTAG;
        JOLV_TRACED_CALL_SHORT(status, JOLV_ART_find_item(candidate, &item));
        if (item == NULLTAG) return hand_out(candidate, newId);
    }
    JOLV_ERROR("CJOLV_Ng::NewItemId no free id from counter %s in %d passes\n", ng.m_csSeedCounter,
               jolv::ue::id_pass_limit());
    return 1;
}

int CJOLV_Ng::NewItemId_AppendMode(const char* itemType, char** newId, tag_t oldItem) {
    int status = 0;
    if (oldItem == NULLTAG) {
        JOLV_TRACED_CALL_SHORT(status, NewItemId(itemType, newId));
        return status;
    }
    char old_id[ART_id_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ART_ask_id(oldItem, old_id));
    const std::string type = itemType ? itemType : "";
    for (int n = 1;; ++n) {
        std::string pattern = jolv::ue::rule_text(type + ".Pattern" + std::to_string(n), "");
        if (pattern.empty()) break;
        if (!MatchPatter(pattern.c_str(), old_id)) continue;
        std::string base;
        if (!base_for(pattern.c_str(), old_id, &base)) {
            JOLV_ERROR("Wrong Pattern for NewItemId_AppendMode:%s\n", pattern.c_str());
            continue;
        }
        std::string format = jolv::ue::rule_text(type + ".Format" + std::to_string(n), "%s%d");
        // Decision D-UE-004: an append format is "%s" and one number conversion, else refused with 1.
        if (!append_format_is_valid(format.c_str())) {
            JOLV_ERROR("CJOLV_Ng::NewItemId_AppendMode format <%s> is not \"%%s\" and one number conversion\n",
                       format.c_str());
            return 1;
        }
        return append_id(base, format, newId);
    }
    JOLV_TRACED_CALL_SHORT(status, NewItemId(itemType, newId));
    return status;
}

bool CJOLV_Ng::MatchPatter(const char* pattern, const char* value) {
    regex_t compiled;
    if (!pattern || regcomp(&compiled, pattern, REG_EXTENDED) != 0) {
        JOLV_ERROR("Error in Pattern:%s\n", pattern ? pattern : "");
        return false;
    }
    bool match = regexec(&compiled, value ? value : "", 0, nullptr, 0) == 0;
    regfree(&compiled);
    return match;
}
