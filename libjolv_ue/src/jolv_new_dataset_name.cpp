// The function of the exit UX_new_dataset_name and the name it makes: from the
// rules of JOLV_DataSetNames, the proposed (basis) name, or the owner's name.
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_ng.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>

#include <cstring>
#include <string>

#include "dataset_names_internal.hpp"
#include "ue_preferences.hpp"

namespace {

using jolv::ue::kDataSetNames;

constexpr int kNotHandled = 42;
constexpr size_t kTypeLimit = 32;
constexpr size_t kOnInputKeyLimit = 255;
constexpr size_t kNameSize = 256;       // a name evaluated from a rule, with its NUL
constexpr size_t kSubStringSize = 100;  // a sub-string of a name, with its NUL

bool given(const char* text) { return text && *text; }

// The copy of the text the caller frees; 2002 when it cannot be allocated.
int hand_out(const char* text, char** out) {
    *out = JOLV_CopyString(text);
    return *out ? 0 : jolv::code::kNoMemory;
}

// The dataset type's name, at most 32 characters.
int dataset_type_name(tag_t type, std::string* name) {
    int status = 0;
    jolv::HpaText text;
    JOLV_TRACED_CALL_SHORT(status, DSK_ask_datasettype_name(type, &text.slot()));
    *name = text.get() ? jolv::cut_text(text.get(), kTypeLimit) : std::string();
    return 0;
}

// The basis name with the separator in place of its last "-" (an empty separator cuts the name
// there; a name without "-" stays), then the case setting.
int master_dataset_name(tag_t owner, const std::string& dt, const char* rt, const char* dr, const char* basis,
                        char** newName) {
    int status = 0;
    JOLV_TRACE("CJOLV_Ng::NewDatasetName use basisname=%s\n", basis);
    std::string name = basis;
    std::string separator = jolv::ue::rule_text("NQMASTER_SEPARATOR", "xxx", kDataSetNames);
    if (separator != "xxx") {
        char c = separator.empty() ? '\0' : separator[0];
        JOLV_TRACE("CJOLV_Ng::NewDatasetName change Sep - to %c\n", c);
        size_t at = name.rfind('-');
        // Decision D-UE-028: the last "-" itself is replaced (or the name cut there); a name without "-" is kept.
        if (at != std::string::npos) {
            if (c) name[at] = c;
            else name.resize(at);
        }
    }
    JOLV_TRACED_CALL_SHORT(status, hand_out(name.c_str(), newName));
    JOLV_TRACED_CALL_SHORT(
        status, jolv::ue::apply_case_setting("CJOLV_Ng::ParseDatasetName", owner, dt.c_str(), rt, dr, *newName));
    return 0;
}

// The basis name as the new name, when one is given.
int keep_basis(const char* basis, char** newName) { return given(basis) ? hand_out(basis, newName) : 0; }

// The rule for the owner: "OnInput.<basis>", else the rule keys.
int rule_of(tag_t owner, const std::string& dt, const char* rt, const char* dr, const char* basis,
            std::string* rule) {
    int status = 0;
    rule->clear();
    if (given(basis)) {
        std::string key = std::string("OnInput.") + basis;
        if (key.size() > kOnInputKeyLimit)
            JOLV_WARNING("CJOLV_Ng::NewDatasetName key <%s> is longer than %u characters, not read\n", key.c_str(),
                         static_cast<unsigned>(kOnInputKeyLimit));
        else *rule = jolv::ue::rule_text(key, "", kDataSetNames);
    }
    if (!rule->empty()) return 0;
    char key[101] = "";
    char value[1025] = "";
    JOLV_TRACED_CALL_SHORT(status,
                           CJOLV_Ng::GetIniKeyValueStepByStep(kDataSetNames, owner, dt.c_str(), rt, dr, "", "", key, value));
    *rule = value;
    return 0;
}

// Whether the basis name holds the sub-string that "<DT>.NotChangeOnSubString" evaluates to.
int keeps_basis_on_sub_string(tag_t owner, const std::string& dt, const char* rt, const char* basis, bool* keep) {
    int status = 0;
    *keep = false;
    if (!given(basis)) return 0;
    std::string rule = jolv::ue::rule_text(dt + ".NotChangeOnSubString", "", kDataSetNames);
    if (rule.empty()) return 0;
    char sub[kSubStringSize] = "";
    JOLV_TRACED_CALL_SHORT(status, CJOLV_Ng::ParseDatasetName(rule.c_str(), owner, dt.c_str(), rt, sub, sizeof sub));
    JOLV_TRACE("Search for Substring %s in %s\n", sub, basis);
    if (std::strstr(basis, sub)) {
        JOLV_TRACE("Use basisname on NotChangeOnSubString\n");
        *keep = true;
    }
    return 0;
}

}  // namespace

int CJOLV_Ng::NewDatasetName(tag_t owner, tag_t datasetType, tag_t relationType, const char* basisName,
                             char** newName, bool* /*modifiable*/) {
    JOLV_TRACE("CJOLV_Ng::NewDatasetName\n");
    if (!newName) return 1;
    int status = 0;
    std::string dt;
    JOLV_TRACED_CALL_SHORT(status, dataset_type_name(datasetType, &dt));
    char rt[kTypeLimit + 1] = "";
    if (relationType != NULLTAG) JOLV_TRACED_CALL_SHORT(status, JOLV_KND_ask_name(relationType, rt));
    char dr[kTypeLimit + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, GetDefaultRelationOfRevType(owner, dt.c_str(), dr));
    if (!*rt) std::memcpy(rt, dr, sizeof rt);

    if (given(basisName) && dt == "NQMASTER" &&
        jolv::ue::rule_text("NQMASTER.UseBasisName", "1", kDataSetNames).compare(0, 1, "1") != 0)
        return master_dataset_name(owner, dt, rt, dr, basisName, newName);
    if (owner == NULLTAG) {
        JOLV_WARNING("CJOLV_Ng::NewDatasetName only for ItemRev selected\n");
        return keep_basis(basisName, newName);
    }
    char owner_type[ELM_type_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_object_type(owner, owner_type));
    if (std::strcmp(rt, "ROMB_Rendering") == 0 && std::strcmp(owner_type, "NQMASTER") == 0) {
        char owner_name[ELM_name_size + 1] = "";
        JOLV_TRACED_CALL_SHORT(status, ELM_ask_name(owner, owner_name));
        JOLV_TRACED_CALL_SHORT(status, hand_out(owner_name, newName));
        JOLV_TRACE("Copy NQMASTER-Name: %s for ROMB_Rendering\n", owner_name);
        return 0;
    }
    bool revision = false;
    JOLV_TRACED_CALL_SHORT(status, JOLV_isObjectOfTypeExt(owner, "ItemRevision", &revision, true));
    if (!revision) {
        JOLV_WARNING("CJOLV_Ng::NewDatasetName not for OwnerType=%s\n", owner_type);
        return keep_basis(basisName, newName);
    }
    std::string rule;
    JOLV_TRACED_CALL_SHORT(status, rule_of(owner, dt, rt, dr, basisName, &rule));
    bool keep = false;
    JOLV_TRACED_CALL_SHORT(status, keeps_basis_on_sub_string(owner, dt, rt, basisName, &keep));
    if (keep) return keep_basis(basisName, newName);
    if (rule.empty()) return kNotHandled;
    char name[kNameSize] = "";
    JOLV_TRACED_CALL_SHORT(status, ParseDatasetName(rule.c_str(), owner, dt.c_str(), rt, name, sizeof name));
    JOLV_TRACED_CALL_SHORT(status, hand_out(name, newName));
    JOLV_TRACE("Newdatasetname:%s\n", name);
    return 0;
}

JOLV_TOOLKIT_DOOR(int JOLV_new_dataset_name(tag_t owner, tag_t datasetType, tag_t relationType, const char* basisName, char** newName,
                          bool* modifiable)) {
    static bool converted = false;
    JOLV_TRACE("JOLV_new_dataset_name\n");
    const char* sections[] = {kDataSetNames};
    jolv::ue::convert_sections(&converted, sections, 1);
    if (newName) *newName = nullptr;
    if (modifiable) *modifiable = true;
    if (jolv::ue::rule_int("DatasetNameModifiable", 1, kDataSetNames) == 0 && modifiable) *modifiable = false;
    int status = newName ? CJOLV_Ng::NewDatasetName(owner, datasetType, relationType, basisName, newName, modifiable)
                         : 1;
    JOLV_DeletePrefProfile();
    return newName && *newName ? status : kNotHandled;
} JOLV_TOOLKIT_END_STATUS
