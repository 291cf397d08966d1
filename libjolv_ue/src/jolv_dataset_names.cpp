// Dataset-name rules of the naming-rule class: the rule that applies to a dataset
// type under a revision and relation, the default relation of a revision type,
// and the evaluation of a rule value with the case setting.
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_ng.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_helpers.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_paramline.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/lnk.h>

#include <cstring>
#include <string>
#include <vector>

#include "dataset_names_internal.hpp"
#include "dataset_rules.hpp"
#include "ue_preferences.hpp"

namespace {

using jolv::ue::kDataSetNames;

constexpr const char* kFallbackRelation = "ROMB_specification";
constexpr size_t kKeyLimit = 100;   // characters of a rule key the profile reader compares
constexpr size_t kTypeLimit = 32;   // characters of a type name
constexpr size_t kValueLimit = 1024;

bool given(const char* text) { return text && *text; }

// Reads the key unless it is longer than the profile reader compares.
std::string read_rule_key(const char* section, const std::string& key) {
    if (key.size() > kKeyLimit) {
        JOLV_WARNING("CJOLV_Ng::GetIniKeyValueStepByStep key <%s> longer than %u characters, not read\n", key.c_str(),
                     static_cast<unsigned>(kKeyLimit));
        return "";
    }
    return jolv::ue::rule_text(key, "", section);
}

// The preference's first value, empty when it has none.
std::string first_value(const std::string& preference) {
    JOLV_TRACE("Get Preference:%s  \n", preference.c_str());
    jolv::HpaText value;
    // settings: <revision type>_<DT>_default_relation, <revision type>_default_relation
    JOLV_get_string_pref(0, preference.c_str(), &value.slot(), "");
    std::string text = value.c_str();
    return text;
}

// Counts the owner's secondary objects of type dt under relation rt onto *counter. A failure of a
// test inside ends the counting for the rest of the evaluation (*stopped); a failed listing is returned.
int count_related(tag_t owner, const char* dt, const char* rt, int* counter, bool* stopped) {
    if (*stopped) return 0;
    int status = 0;
    int n = 0;
    jolv::HpaBlock<LNK_relation_t> relations;
    JOLV_TRACED_CALL_SHORT(status, LNK_list_secondary_objects(owner, NULLTAG, &n, &relations.slot()));
    for (int i = 0; i < n && !*stopped; ++i) {
        bool workspace = false;
        char type[ELM_type_size + 1] = "";
        char relation[KND_name_size + 1] = "";
        JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(relations[i].secondary, "WorkspaceObject", &workspace));
        if (status == 0 && !workspace) continue;
        if (status == 0) JOLV_TRACED_CALL(status, ELM_ask_object_type(relations[i].secondary, type));
        if (status == 0) JOLV_TRACED_CALL(status, JOLV_KND_ask_name(relations[i].relation_type, relation));
        if (status != 0) *stopped = true;
        else if (std::strcmp(type, dt) == 0 && std::strcmp(relation, rt) == 0) ++*counter;
    }
    return 0;
}

// The values of the words of a rule for the owning revision.
int values_of_words(const std::vector<std::string>& words, tag_t owner, const char* dt, const char* rt,
                    jolv::ue::RuleValues* values) {
    int status = 0;
    int counter = 1;
    bool stopped = false;
    for (size_t i = 0; i < words.size() && i < 3; ++i) {
        char id[ART_id_size + 1] = "";
        if (words[i] == "ITEMID") {
            tag_t item = NULLTAG;
            JOLV_TRACED_CALL_SHORT(status, ART_ask_item_of_rev(owner, &item));
            JOLV_TRACED_CALL_SHORT(status, ART_ask_id(item, id));
            values->item_id = id;
        } else if (words[i] == "REVID") {
            JOLV_TRACED_CALL_SHORT(status, ART_ask_rev_id(owner, id));
            values->rev_id = id;
        } else if (words[i] == "COUNT") {
            JOLV_TRACED_CALL_SHORT(status, count_related(owner, dt, rt, &counter, &stopped));
            values->counts[i] = counter;
        }
    }
    return 0;
}

// Field 0 of the rule value (the format) and fields 1 to `word_count` (the words).
std::string split_rule(const char* rule, size_t word_count, std::vector<std::string>* words) {
    CJOLV_ParamLine line(rule ? rule : "", '~');
    char field[CJOLV_ParamLine::kMaxLength + 1] = "";
    line.GetParamString(0, field);
    std::string format = field;
    words->clear();
    for (size_t i = 1; i <= word_count; ++i) {
        line.GetParamString(static_cast<int>(i), field);
        words->push_back(field);
    }
    return format;
}

// Writes the rule with its values into the caller's buffer; 1 when the format does not fit its words
// or the text does not fit the buffer (the buffer is then empty).
int write_name(const char* who, const char* rule, const std::string& format, const std::vector<std::string>& words,
               const jolv::ue::RuleValues& values, char* name, size_t size) {
    std::string text;
    // Decision D-UE-023: each conversion written on its own with its word's value; a rule that does not fit answers 1.
    if (!jolv::ue::write_rule(format, words, words.size(), values, &text)) {
        JOLV_ERROR("%s rule <%s> does not fit its words\n", who, rule ? rule : "");
        return 1;
    }
    // Decision D-UE-025: a name that would not fit the caller's buffer is refused with 1, never cut.
    if (text.size() + 1 > size) {
        JOLV_ERROR("%s name of rule <%s> is longer than %u characters\n", who, rule ? rule : "",
                   static_cast<unsigned>(size ? size - 1 : 0));
        return 1;
    }
    jolv::copy_bounded(name, size, text.c_str());
    return 0;
}

// The default relation of the owner for dt, then the case setting.
int finish_name(const char* who, tag_t owner, const char* dt, const char* rt, char* name) {
    int status = 0;
    char dr[kTypeLimit + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, CJOLV_Ng::GetDefaultRelationOfRevType(owner, dt, dr));
    JOLV_TRACED_CALL_SHORT(status, jolv::ue::apply_case_setting(who, owner, dt, rt, dr, name));
    return 0;
}

}  // namespace

int CJOLV_Ng::GetIniKeyValueStepByStep(const char* section, tag_t owner, const char* dt, const char* rt,
                                       const char* defaultRelation, const char* suffix, const char* defaultValue,
                                       char* key, char* value) {
    JOLV_FUNCTION_TRACE("GetIniKeyValueStepByStep");
    if (key) key[0] = '\0';
    if (value) value[0] = '\0';
    if (!given(section) || !given(dt) || !given(rt) || !given(defaultRelation) || !suffix || !defaultValue || !key ||
        !value) {
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    int status = 0;
    const std::string d = dt, r = rt, s = suffix;
    const bool default_relation = r == defaultRelation;
    std::vector<std::string> keys;
    if (owner != NULLTAG) {
        tag_t item = NULLTAG;
        char item_type[KND_name_size + 1] = "";
        JOLV_TRACED_CALL_SHORT(status, ART_ask_item_of_rev(owner, &item));
        JOLV_TRACED_CALL_SHORT(status, ART_ask_type(item, item_type));
        keys.push_back(d + "." + r + "." + item_type + s);
        keys.push_back(d + "." + r + s);
        if (default_relation) keys.push_back(d + "." + item_type + s);
    } else {
        keys.push_back(d + "." + r + s);
    }
    if (default_relation) keys.push_back(d + s);
    std::string last, found;
    for (const std::string& k : keys) {
        last = k;
        found = read_rule_key(section, k);
        if (!found.empty()) break;
    }
    if (found.empty()) found = defaultValue;
    jolv::copy_bounded(key, kKeyLimit + 1, last.size() > kKeyLimit ? "" : last.c_str());
    jolv::copy_bounded(value, kValueLimit + 1, found.c_str());
    JOLV_FUNCTION_EXIT();
    return 0;
}

int CJOLV_Ng::GetDefaultRelationOfRevType(tag_t revision, const char* dt, char* relation) {
    JOLV_FUNCTION_TRACE("GetDefaultRelationOfRevType");
    if (!relation) {
        JOLV_FUNCTION_EXIT();
        return 1;
    }
    relation[0] = '\0';
    int status = 0;
    std::string found;
    if (revision != NULLTAG) {
        tag_t item = NULLTAG, type = NULLTAG;
        char rv[KND_name_size + 1] = "";
        JOLV_TRACED_CALL_SHORT(status, ART_ask_item_of_rev(revision, &item));
        JOLV_TRACED_CALL_SHORT(status, KND_ask_object_type(revision, &type));
        JOLV_TRACED_CALL_SHORT(status, JOLV_KND_ask_name(type, rv));
        for (;;) {
            found = first_value(std::string(rv) + "_" + (dt ? dt : "") + "_default_relation");
            if (!found.empty()) break;
            std::string general = std::string(rv) + "_default_relation";
            found = first_value(general);
            if (!found.empty()) break;
            JOLV_TRACE("Default Relation Preference:%s  Value:undefined\n", general.c_str());
            tag_t examined = NULLTAG, parent = NULLTAG;
            JOLV_TRACED_CALL_SHORT(status, KND_find_type(rv, nullptr, &examined));
            JOLV_TRACED_CALL_SHORT(status, KND_ask_parent_type(examined, &parent));
            // The search ends after ItemRevision, and at a root type of a tree without it.
            if (std::strcmp(rv, "ItemRevision") == 0 || parent == NULLTAG) break;
            JOLV_TRACED_CALL_SHORT(status, JOLV_KND_ask_name(parent, rv));
        }
    }
    if (found.empty()) found = kFallbackRelation;
    // Decision D-UE-025: a default relation over 32 characters is refused with 1, never cut.
    if (found.size() > kTypeLimit) {
        JOLV_ERROR("CJOLV_Ng::GetDefaultRelationOfRevType relation <%s> is longer than %u characters\n", found.c_str(),
                   static_cast<unsigned>(kTypeLimit));
        return 1;
    }
    JOLV_TRACE("Default Relation Preference in use:%s  \n", found.c_str());
    jolv::copy_bounded(relation, kTypeLimit + 1, found.c_str());
    JOLV_FUNCTION_EXIT();
    return 0;
}

int CJOLV_Ng::ParseDatasetName(const char* rule, tag_t owner, const char* dt, const char* rt, char* name,
                               size_t size) {
    const char* who = "CJOLV_Ng::ParseDatasetName";
    if (!name || size == 0) return 1;
    name[0] = '\0';
    int status = 0;
    std::vector<std::string> words;
    std::string format = split_rule(rule, 3, &words);
    // Decision D-UE-023: the format is checked against its words before anything is written.
    if (!jolv::ue::format_fits_words(format, words, words.size())) {
        JOLV_ERROR("%s rule <%s> does not fit its words\n", who, rule ? rule : "");
        return 1;
    }
    jolv::ue::RuleValues values;
    JOLV_TRACED_CALL_SHORT(status, values_of_words(words, owner, dt, rt, &values));
    JOLV_TRACED_CALL_SHORT(status, write_name(who, rule, format, words, values, name, size));
    JOLV_TRACED_CALL_SHORT(status, finish_name(who, owner, dt, rt, name));
    return 0;
}

int CJOLV_Ng::ParseDatasetNameDetail(const char* rule, tag_t owner, const char* newItemId, const char* newRevId,
                                     const char* dt, const char* rt, char* name, size_t size) {
    const char* who = "CJOLV_Ng::ParseDatasetNameDetail";
    if (!name || size == 0) return 1;
    name[0] = '\0';
    int status = 0;
    std::vector<std::string> words;
    std::string format = split_rule(rule, 2, &words);
    jolv::ue::RuleValues values;
    values.item_id = newItemId ? newItemId : "";
    values.rev_id = newRevId ? newRevId : "";
    JOLV_TRACED_CALL_SHORT(status, write_name(who, rule, format, words, values, name, size));
    JOLV_TRACED_CALL_SHORT(status, finish_name(who, owner, dt, rt, name));
    return 0;
}

namespace jolv {
namespace ue {

int apply_case_setting(const char* who, tag_t owner, const char* dt, const char* rt, const char* dr, char* name) {
    using jolv::ue::kDataSetNames;
    int status = 0;
    char key[kKeyLimit + 1] = "";
    char value[kValueLimit + 1] = "";
    JOLV_TRACED_CALL_SHORT(status,
                           CJOLV_Ng::GetIniKeyValueStepByStep(kDataSetNames, owner, dt, rt, dr, ".case", "both", key, value));
    JOLV_TRACE("dataset name case conversion: <%s> is set to <%s>\n", key, value);
    if (!*value) return 0;
    JOLV_TRACE("dataset name before case setting: <%s>\n", name);
    if (std::strcmp(value, "lower") == 0) CJOLV_String::string_to_lower(name);
    else if (std::strcmp(value, "upper") == 0) CJOLV_String::string_to_upper(name);
    else if (std::strcmp(value, "both") != 0) JOLV_ERROR("%s <%s> invalid value <%s> specified\n", who, key, value);
    JOLV_TRACE("dataset name after case setting: <%s>\n", name);
    return 0;
}

}  // namespace ue
}  // namespace jolv
