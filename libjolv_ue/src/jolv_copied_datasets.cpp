// Names of copied datasets: the old name with the rule's sub-string for the old
// revision exchanged for the new revision's, and the copy settings of the datasets
// of a new item revision.
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_ng.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/lnk.h>

#include <cstring>
#include <string>

#include "ue_preferences.hpp"

namespace {

using jolv::ue::kCopyDataSetNames;
using jolv::ue::kDataSetNames;

// Answers two exits that name the copies of datasets when a revision is copied. Both load the two
// rule sections first, look up the copy rule by dataset type and relation, evaluate it once for
// the old revision and once for the new one, and exchange the first text for the second in the old
// name. JOLV_copied_dataset_name works on an existing new owner and returns one allocated name;
// JOLV_copied_datasets_details works from the new ids as texts and fills an array of records with
// names and copy settings. Both delete the preference profile after their last lookup.
constexpr int kNotHandled = 42;
using jolv::code::kNoReferencingRevision;
constexpr size_t kTypeLimit = 32;
constexpr size_t kSubStringSize = 100;   // an evaluated sub-string, with its NUL
constexpr size_t kCopiedNameSize = 200;  // a copied name after the replacement, with its NUL
// CopyDatasetNameDetail writes up to this many bytes, NUL included, through a plain char pointer,
// so its caller must pass a buffer at least as large as the record's name field.
constexpr size_t kRecordNameSize = sizeof(JOLV_copied_dataset_details_t::name);

// A text of `size` bytes or more is cut to size - 1 bytes, and the NUL is written in either case.
// `size` must not be 0, because size - 1 would wrap around.
void copy_text(char* out, const char* text, size_t size) {
    size_t n = std::strlen(text);
    if (n >= size) n = size - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// The first occurrence of oldSub in the name (a buffer of `size` bytes) replaced by newSub. false when
// the result would not fit: the name is then unchanged.
bool ReplaceSubString(char* name, size_t size, const char* oldSub, const char* newSub) {
    const char* at = std::strstr(name, oldSub);
    if (!at) return true;
    // The result is built apart because `at` points into the buffer that is overwritten at the
    // end. In "A1_A_drw" the exchange of "A1_A" for "A1_B" gives "A1_B_drw"; a second occurrence
    // would stay as it is.
    std::string result(name, static_cast<size_t>(at - name));
    result += newSub;
    result += at + std::strlen(oldSub);
    // Decision D-UE-033: never written past the caller's buffer; a name that would not fit leaves the old one.
    if (result.size() + 1 > size) return false;
    std::memcpy(name, result.c_str(), result.size() + 1);
    return true;
}

// The old name with the rule's old sub-string replaced; keeps the old name (warning naming the rule)
// when the result does not fit `size` bytes.
void exchange(const char* who, const char* rule, const char* oldName, const char* oldSub, const char* newSub,
              char* name, size_t size) {
    JOLV_TRACE("change SubString:%s with:%s\n", oldSub, newSub);
    copy_text(name, oldName, size);
    if (!ReplaceSubString(name, size, oldSub, newSub)) {
        JOLV_WARNING("%s name from rule <%s> is longer than %u characters; the old name %s is kept\n", who, rule,
                     static_cast<unsigned>(size - 1), oldName);
        copy_text(name, oldName, size);
    }
}

int hand_out(const char* text, char** out) {
    *out = JOLV_CopyString(text);
    return *out ? 0 : jolv::code::kNoMemory;
}

// DT of the dataset, RT (the given relation's name, else the default relation) and the rule of
// JOLV_CopyDataSetNames for the old owner.
struct CopyRule {
    char dt[ELM_type_size + 1] = "";
    char rt[kTypeLimit + 1] = "";
    char value[1025] = "";
};

// The steps build on each other: the dataset type is needed to find the default relation, and type
// and relations together select the rule. The callers take an empty value as "no rule" and keep
// the old name.
int find_copy_rule(tag_t oldOwner, tag_t dataset, tag_t relationType, CopyRule* r) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_object_type(dataset, r->dt));
    if (relationType != NULLTAG) JOLV_TRACED_CALL_SHORT(status, JOLV_KND_ask_name(relationType, r->rt));
    char dr[kTypeLimit + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, CJOLV_Ng::GetDefaultRelationOfRevType(oldOwner, r->dt, dr));
    // This copies the whole array and relies on both having kTypeLimit + 1 bytes. The default
    // relation is still passed on separately, so the lookup gets it beside a given relation.
    if (!*r->rt) std::memcpy(r->rt, dr, sizeof r->rt);
    char key[101] = "";
    JOLV_TRACED_CALL_SHORT(status, CJOLV_Ng::GetIniKeyValueStepByStep(kCopyDataSetNames, oldOwner, r->dt, r->rt, dr,
                                                                      "", "", key, r->value));
    return 0;
}

// The type of the first relation between the old owner and the dataset (0 when there is none).
int first_relation_type(tag_t oldOwner, tag_t dataset, tag_t* type) {
    int status = 0;
    int n = 0;
    jolv::HpaBlock<tag_t> relations;
    *type = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, LNK_list_relations(oldOwner, dataset, NULLTAG, NULLTAG, &n, &relations.slot()));
    // Of several relations only the first counts. With none the type stays NULLTAG, and
    // find_copy_rule then falls back to the default relation.
    if (n > 0) JOLV_TRACED_CALL(status, LNK_ask_relation_type(relations[0], type));
    return status;
}

void load_sections(bool* converted) {
    const char* sections[] = {kDataSetNames, kCopyDataSetNames};
    jolv::ue::convert_sections(converted, sections, 2);
}

// The copy settings of the details exit: from the platform's save-as preferences or the section's keys.
struct CopySettings {
    bool platform = true;
    bool modifiable = false, validation = false, original_owner = false;
    int copy_state = 0;
};

CopySettings copy_settings() {
    CopySettings s;
    // Only the value 1, which is also the fallback given here, selects the platform's preferences;
    // any other number, such as 0 or 2, selects the section's own keys.
    s.platform = jolv::ue::rule_int("UseVLPreference", 1, kCopyDataSetNames) == 1;
    if (s.platform) {
        // settings: DATASET_saveas_owner, DATASET_saveas_force_name_validation, DATASET_saveas_allow_name_modification
        s.original_owner = JOLV_check_preference(0, "DATASET_saveas_owner", "Original");
        s.validation = JOLV_check_preference(0, "DATASET_saveas_force_name_validation", "true");
        s.modifiable = JOLV_check_preference(0, "DATASET_saveas_allow_name_modification", "true");
        return s;
    }
    s.modifiable = jolv::ue::rule_int("NameModifiable", 1, kCopyDataSetNames) != 0;
    s.validation = jolv::ue::rule_int("ValidationRequired", 0, kCopyDataSetNames) != 0;
    // The key is looked up in exactly this spelling; changing it here would stop existing settings
    // from being found.
    s.original_owner = jolv::ue::rule_int("UseOrginalOwner", 0, kCopyDataSetNames) != 0;
    s.copy_state = jolv::ue::rule_int("CopyState", 0, kCopyDataSetNames);
    return s;
}

int copy_state_of(const CopySettings& s, const char* relation) {
    if (s.platform) {
        // settings: DATASET_saveas_always_copy, DATASET_saveas_never_copy
        if (JOLV_check_preference(0, "DATASET_saveas_always_copy", relation)) return 0;
        if (JOLV_check_preference(0, "DATASET_saveas_never_copy", relation)) return 1;
        return 2;
    }
    std::string key = std::string("CopyState.") + relation;
    // "CopyState." takes 10 characters, so a relation name longer than 89 gets the general
    // CopyState at once; for a shorter one that value is the fallback of the relation's own key.
    return key.size() > 99 ? s.copy_state : jolv::ue::rule_int(key, s.copy_state, kCopyDataSetNames);
}

}  // namespace

// Finds the revision a dataset is copied from by asking what references it one level up. The first
// referencer whose type name contains "Revision", case-sensitive, is taken, and the search stops
// there or at the first failing type query. When none matches, *oldOwner stays NULLTAG and the
// answer is kNoReferencingRevision.
int CJOLV_Ng::GetOldRefRevision(tag_t dataset, tag_t* oldOwner, tag_t newOwner) {
    if (!oldOwner) return 1;
    *oldOwner = NULLTAG;
    int status = 0;
    int n = 0;
    jolv::HpaBlock<int> levels;
    jolv::HpaBlock<tag_t> referencers;
    JOLV_TRACED_CALL_SHORT(status, ELM_where_referenced(dataset, 1, &n, &levels.slot(), &referencers.slot()));
    JOLV_TRACE("GetOldRefRevision refCount=%d\n", n);
    for (int i = 0; i < n && status == 0 && *oldOwner == NULLTAG; ++i) {
        // The new owner may already reference the dataset; taken as the old one, it would make
        // both evaluations of the rule use the same revision, and the name would not change.
        if (referencers[i] == newOwner) continue;
        char type[ELM_type_size + 1] = "";
        JOLV_TRACED_CALL(status, ELM_ask_object_type(referencers[i], type));
        if (status == 0 && std::strstr(type, "Revision")) *oldOwner = referencers[i];
    }
    if (status != 0) return status;
    if (*oldOwner == NULLTAG) {
        JOLV_ERROR("CJOLV_Ng::GetRefRevision no ref found\n");
        return kNoReferencingRevision;
    }
    return 0;
}

int CJOLV_Ng::CopyDatasetName(tag_t oldOwner, tag_t newOwner, tag_t relationType, tag_t oldDataset, char** newName) {
    if (!newName) return 1;
    // oldOwner is only logged in this method; the old revision comes from GetOldRefRevision. This
    // way out leaves *newName untouched, so JOLV_copied_dataset_name, which has cleared it
    // beforehand, answers kNotHandled.
    if (newOwner == NULLTAG || oldDataset == NULLTAG) {
        JOLV_WARNING("CopyDatasetName call with NULLTAGs oldOwner=%d newOwner=%d %d\n", oldOwner, newOwner, oldDataset);
        return 0;
    }
    int status = 0;
    tag_t oldRevision = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, GetOldRefRevision(oldDataset, &oldRevision, newOwner));
    char oldName[ELM_name_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_name(oldDataset, oldName));
    CopyRule rule;
    JOLV_TRACED_CALL_SHORT(status, find_copy_rule(oldRevision, oldDataset, relationType, &rule));
    if (!*rule.value) {
        JOLV_TRACED_CALL_SHORT(status, hand_out(oldName, newName));
        JOLV_TRACE("CopyDatasetName use old Name(No Format):%s\n", oldName);
        return 0;
    }
    char oldSub[kSubStringSize] = "";
    // Rule, type and relation are the same here and in the evaluation for newOwner below; only the
    // revision differs. That makes the first text, for instance "4711_A", the counterpart of the
    // second, "4711_B".
    JOLV_TRACED_CALL_SHORT(status, ParseDatasetName(rule.value, oldRevision, rule.dt, rule.rt, oldSub, sizeof oldSub));
    JOLV_TRACE("CopyDatasetName OldName=%s RelType=%s\n", oldName, rule.rt);
    // A dataset whose name does not contain the rule's text, for example after it was renamed by
    // hand, keeps its name, and the rule is not evaluated for the new owner.
    if (!std::strstr(oldName, oldSub)) {
        JOLV_TRACED_CALL_SHORT(status, hand_out(oldName, newName));
        JOLV_TRACE("CopyDatasetName use old Name(No Old SubString:%s):%s\n", oldSub, oldName);
        return 0;
    }
    char newSub[kSubStringSize] = "";
    JOLV_TRACED_CALL_SHORT(status, ParseDatasetName(rule.value, newOwner, rule.dt, rule.rt, newSub, sizeof newSub));
    char name[kCopiedNameSize] = "";
    exchange("CopyDatasetName", rule.value, oldName, oldSub, newSub, name, sizeof name);
    JOLV_TRACED_CALL_SHORT(status, hand_out(name, newName));
    JOLV_TRACE("Newdatasetname:%s\n", name);
    return 0;
}

int CJOLV_Ng::CopyDatasetNameDetail(tag_t oldOwner, tag_t oldDataset, const char* newItemId, const char* newRevId,
                                    char* name) {
    if (!name) return 1;
    int status = 0;
    char oldName[ELM_name_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_name(oldDataset, oldName));
    // Written before any rule is looked up, so that the later ways out, such as no rule or no
    // match, leave the old name in the record, cut to the field's size if needed.
    copy_text(name, oldName, kRecordNameSize);
    tag_t relation = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, first_relation_type(oldOwner, oldDataset, &relation));
    CopyRule rule;
    JOLV_TRACED_CALL_SHORT(status, find_copy_rule(oldOwner, oldDataset, relation, &rule));
    if (!*rule.value) return 0;
    char oldSub[kSubStringSize] = "";
    JOLV_TRACED_CALL_SHORT(status, ParseDatasetName(rule.value, oldOwner, rule.dt, rule.rt, oldSub, sizeof oldSub));
    JOLV_TRACE("CopyDatasetNameDetail OldName=%s\n", oldName);
    if (!std::strstr(oldName, oldSub)) {
        JOLV_TRACE("CopyDatasetNameDetail use old Name.%s\n", oldName);
        return 0;
    }
    char newSub[kSubStringSize] = "";
    // The new revision is known here only by its ids, so they are passed as texts beside the old
    // owner, where CopyDatasetName passes the new owner's tag.
    JOLV_TRACED_CALL_SHORT(status, ParseDatasetNameDetail(rule.value, oldOwner, newItemId, newRevId, rule.dt, rule.rt,
                                                          newSub, sizeof newSub));
    exchange("CopyDatasetNameDetail", rule.value, oldName, oldSub, newSub, name, kRecordNameSize);
    JOLV_TRACE("CopyDatasetNameDetail:%s\n", name);
    return 0;
}

JOLV_TOOLKIT_DOOR(int JOLV_copied_dataset_name(tag_t oldOwner, tag_t oldDataset, tag_t relationType, tag_t newOwner, char** newName,
                             bool* modifiable)) {
    static bool converted = false;
    JOLV_TRACE("JOLV_copied_dataset_name\n");
    load_sections(&converted);
    if (newName) *newName = nullptr;
    if (modifiable) *modifiable = jolv::ue::rule_int("DatasetNameModifiable", 1, kDataSetNames) != 0;
    int status = newName ? CJOLV_Ng::CopyDatasetName(oldOwner, newOwner, relationType, oldDataset, newName) : 1;
    // A failing status frees the name, and without a name the return below gives kNotHandled. The
    // caller therefore gets 0 with a name or kNotHandled without one, not the failing status
    // itself; a null newName also ends in kNotHandled.
    if (newName && *newName && status != 0) {
        HPA_free(*newName);  // a name is handed out only with success
        *newName = nullptr;
    }
    JOLV_DeletePrefProfile();
    return newName && *newName ? status : kNotHandled;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_copied_datasets_details(tag_t oldOwner, const char* newItemId, const char* newRevId, void* /*unused*/,
                                 int count, tag_t* datasets, JOLV_copied_dataset_details_t** details,
                                 void* /*unused*/)) {
    static bool converted = false;
    JOLV_TRACE("JOLV_copied_datasets_details\n");
    load_sections(&converted);
    if (details) *details = nullptr;
    // A negative count or a null array is treated as no datasets. One zeroed record is still
    // allocated then, so HPA_alloc is never asked for 0 bytes.
    size_t n = count > 0 && datasets ? static_cast<size_t>(count) : 0;
    JOLV_copied_dataset_details_t* records = static_cast<JOLV_copied_dataset_details_t*>(
        HPA_alloc((n ? n : 1) * sizeof(JOLV_copied_dataset_details_t)));
    if (records) std::memset(records, 0, (n ? n : 1) * sizeof(JOLV_copied_dataset_details_t));
    if (details) *details = records;
    else HPA_free(records);
    if (details && records) {
        CopySettings settings = copy_settings();
        for (size_t i = 0; i < n; ++i) {
            JOLV_copied_dataset_details_t& r = records[i];
            tag_t relation = NULLTAG;
            char relation_name[kTypeLimit + 1] = "";
            JOLV_ask_attachment_type(oldOwner, datasets[i], &relation, relation_name);
            // The status is deliberately not read: a dataset whose new name cannot be built does
            // not stop the others. Its record keeps the old name, or the empty text from the
            // zeroing above when the old name could not be read either.
            CJOLV_Ng::CopyDatasetNameDetail(oldOwner, datasets[i], newItemId, newRevId, r.name);
            r.copy_state = copy_state_of(settings, relation_name);
            r.name_modifiable = settings.modifiable;
            r.validation_required = settings.validation;
            r.use_original_owner = settings.original_owner;
        }
    }
    JOLV_DeletePrefProfile();
    return 0;
} JOLV_TOOLKIT_END_STATUS
