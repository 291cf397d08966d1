// The object-path engine: the path language (steps joined by "->", keywords
// joined by ":"), the keyword sources and the two database enquiries.
// Built into several libraries; JOLV_OBJPATH_REDUCED chooses the reduced form.
#include "jolv_fct_dyn_prop.hpp"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_class_test.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_filters.h>
#include <jolv/jolv_forms.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_related.h>
#include <jolv/jolv_status_conditions.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/dtx.h>
#include <velmora/grd.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/urg.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

// The call-check wrapper's long form, made only while no call has failed.
#define OBJPATH_CALL(status, call)                       \
    do {                                                 \
        if ((status) == 0) JOLV_TRACED_CALL(status, call); \
    } while (0)

namespace jolv {
namespace objpath {

namespace {

constexpr int kStatusListStep = 5;
const char* const kMasterFormRelation = "ROMB_master_form";
const char* const kSpecificationRelation = "ROMB_specification";

bool starts_with(const char* text, const char* keyword) {
    return jolv::istarts_with(text, keyword);
}

// The signed decimal integer at the start of the text (blanks skipped); 0 without digits,
// the nearest limit beyond the int range.
int leading_int(const char* text) {
    errno = 0;
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX || (errno == ERANGE && v > 0)) return INT_MAX;
    if (v < INT_MIN || (errno == ERANGE && v < 0)) return INT_MIN;
    return static_cast<int>(v);
}

char* hpa_copy(const char* text, size_t length) {
    auto* copy = static_cast<char*>(HPA_alloc(length + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// Replaces the caller's text by a copy of value (none for null).
void replace_text(char** slot, const char* value) {
    HPA_free(*slot);
    *slot = value ? hpa_copy(value, std::strlen(value)) : nullptr;
}

// Appends a status condition, making the list for five and growing it by five.
void append_status(const char* text, int* capacity, int* count, char*** statuses) {
    size_t length = std::strcspn(text, ":");
    if (*capacity <= 0) {
        auto* list = static_cast<char**>(HPA_alloc(sizeof(char*) * kStatusListStep));
        if (!list) return;
        for (int i = 0; i < kStatusListStep; ++i) list[i] = nullptr;
        *statuses = list;
        *capacity = kStatusListStep;
        *count = 0;
    }
    // Decision D-OP-005: an empty condition would fail every status check of the walk.
    if (length == 0) return;  // "STATUS:" names no condition
    if (*count >= *capacity) {
        int grown = *capacity + kStatusListStep;
        auto* list = static_cast<char**>(HPA_realloc(*statuses, sizeof(char*) * static_cast<size_t>(grown)));
        if (!list) return;
        for (int i = *capacity; i < grown; ++i) list[i] = nullptr;
        *statuses = list;
        *capacity = grown;
    }
    char* condition = hpa_copy(text, length);
    if (condition) (*statuses)[(*count)++] = condition;
}

bool has_status(int statusCount) { return statusCount > 0; }

// The one object of a result, or none.
int hand_out_one(tag_t object, int* count, tag_t** objects) {
    *count = 0;
    *objects = nullptr;
    if (object == NULLTAG) return 0;
    *objects = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t)));
    if (!*objects) return HPA_ERR_NO_MEMORY;
    (*objects)[0] = object;
    *count = 1;
    return 0;
}

// A copy of count tags (none for count 0).
int copy_tags(const tag_t* tags, int count, int* outCount, tag_t** out) {
    *outCount = 0;
    *out = nullptr;
    if (count < 1) return 0;
    *out = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * static_cast<size_t>(count)));
    if (!*out) return HPA_ERR_NO_MEMORY;
    std::memcpy(*out, tags, sizeof(tag_t) * static_cast<size_t>(count));
    *outCount = count;
    return 0;
}

// Keeps only the first keep entries.
void cut_to(int keep, int* count) {
    if (keep >= 1 && *count > keep) *count = keep;
}

bool is_revision_lookup_source(jolv_dyn_attr_source_e source) {
    return source == DYN_ATTR_SRC_ITEM || source == DYN_ATTR_SRC_REV || source == DYN_ATTR_SRC_IM ||
           source == DYN_ATTR_SRC_IRM || source == DYN_ATTR_SRC_PREVIOUS;
}

// Sources whose last token is read as a keyword too.
bool reads_last_token(jolv_dyn_attr_source_e source) {
    return is_revision_lookup_source(source) || source == DYN_ATTR_SRC_OBJ || source == DYN_ATTR_SRC_PROJOBJS;
}

// ---- Revision lookup -------------------------------------------------------------------

// What the start object of a revision lookup stands for.
struct Anchor {
    tag_t item = NULLTAG;
    tag_t itemMaster = NULLTAG;
    tag_t revision = NULLTAG;
    tag_t revisionMaster = NULLTAG;  // when the start object was that revision's master form
    jolv_dyn_attr_flags_e modifier = DYN_ATTR_MOD_ALL;
};

int is_type(tag_t object, const char* type, bool* answer) {
    *answer = false;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(object, type, answer, true));
    return status;
}

void take_revision(Anchor* a, tag_t revision, jolv_dyn_attr_source_e source) {
    a->revision = revision;
    if (source != DYN_ATTR_SRC_PREVIOUS) a->modifier = DYN_ATTR_MOD_THIS;
}

// The holder of a form (by its master-form relation) or of a dataset (by specification).
int anchor_by_holder(tag_t object, bool isForm, jolv_dyn_attr_source_e source, Anchor* a) {
    int status = 0;
    tag_t holder = NULLTAG;
    JOLV_TRACED_CALL(status, JOLV_GetFirstAttachedObj(object, isForm ? kMasterFormRelation : kSpecificationRelation,
                                                      &holder, true));
    if (status != 0 || holder == NULLTAG) return status;
    bool revision = false;
    status = is_type(holder, "ItemRevision", &revision);
    if (status != 0) return status;
    if (revision) {
        take_revision(a, holder, source);
        if (isForm) a->revisionMaster = object;
    } else {
        a->item = holder;
        if (isForm) a->itemMaster = object;
    }
    return 0;
}

int find_anchor(tag_t object, jolv_dyn_attr_source_e source, Anchor* a) {
    bool answer = false;
    int status = is_type(object, "ItemRevision", &answer);
    if (status != 0 || answer) {
        if (answer) take_revision(a, object, source);
        return status;
    }
    if ((status = is_type(object, "Item", &answer)) != 0 || answer) {
        if (answer) a->item = object;
        return status;
    }
    if ((status = is_type(object, "BOMLine", &answer)) != 0 || answer) {
        if (!answer) return status;
        tag_t revision = NULLTAG;
        JOLV_TRACED_CALL(status, PRV_ask_value_tag(object, "bl_item", &a->item));
        OBJPATH_CALL(status, PRV_ask_value_tag(object, "bl_revision", &revision));
        if (status == 0) take_revision(a, revision, source);
        return status;
    }
    if ((status = is_type(object, "Form", &answer)) != 0 || answer)
        return answer ? anchor_by_holder(object, true, source, a) : status;
    if ((status = is_type(object, "Dataset", &answer)) != 0 || answer)
        return answer ? anchor_by_holder(object, false, source, a) : status;
    return 0;
}

int master_form_of(tag_t revision, tag_t* form) {
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_GetFirstAttachedObj(revision, kMasterFormRelation, form, false));
    return status;
}

// The revisions of the item (the modifiers FIRST, ALL, INDEX, LAST and LATEST with conditions),
// cut before the start revision for PREVIOUS and filtered by the conditions.
int listed_revisions(const Anchor& a, jolv_dyn_attr_source_e source, int statusCount, char** statuses, int* count,
                     tag_t** list) {
    int status = 0;
    JOLV_TRACED_CALL(status, ART_list_all_revs(a.item, count, list));
    if (status != 0) return status;
    if (source == DYN_ATTR_SRC_PREVIOUS && a.revision != NULLTAG) {
        for (int i = 0; i < *count; ++i)
            if ((*list)[i] == a.revision) {
                *count = i;
                break;
            }
    }
    if (has_status(statusCount)) status = FilterTagArrayByStatus(count, list, statusCount, statuses, true);
    return status;
}

// One revision chosen from the list, or none.
tag_t chosen_from_list(jolv_dyn_attr_flags_e modifier, int index, int count, const tag_t* list) {
    if (count < 1) return NULLTAG;
    switch (modifier) {
        case DYN_ATTR_MOD_FIRST: return list[0];
        case DYN_ATTR_MOD_LATEST: return list[count - 1];
        default: return ApplyIndexModifier(index, count, list);
    }
}

// The one revision with its master form (0 when it has none), or nothing.
int hand_out_revision(const Anchor& a, tag_t revision, int* revCount, tag_t** revisions, tag_t** masters) {
    if (revision == NULLTAG) return 0;
    tag_t master = revision == a.revision ? a.revisionMaster : NULLTAG;
    int status = 0;
    if (master == NULLTAG) status = master_form_of(revision, &master);
    if (status != 0) return status;
    *revisions = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t)));
    *masters = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t)));
    if (!*revisions || !*masters) {
        HPA_free(*revisions);
        HPA_free(*masters);
        *revisions = *masters = nullptr;
        return HPA_ERR_NO_MEMORY;
    }
    (*revisions)[0] = revision;
    (*masters)[0] = master;
    *revCount = 1;
    return 0;
}

// The master forms of every revision of the list, 0 for one without.
int masters_of_list(int count, const tag_t* list, tag_t** masters) {
    *masters = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * static_cast<size_t>(count)));
    if (!*masters) return HPA_ERR_NO_MEMORY;
    int status = 0;
    for (int i = 0; i < count; ++i) {
        (*masters)[i] = NULLTAG;
        if (status == 0) status = master_form_of(list[i], &(*masters)[i]);
    }
    return status;
}

int choose_revisions(const Anchor& a, jolv_dyn_attr_source_e source, int maxCount, int index, int statusCount,
                     char** statuses, int* revCount, tag_t** revisions, tag_t** masters) {
    jolv_dyn_attr_flags_e m = a.modifier;
    bool fromList = m == DYN_ATTR_MOD_FIRST || m == DYN_ATTR_MOD_ALL || m == DYN_ATTR_MOD_INDEX ||
                    m == DYN_ATTR_MOD_LAST || (m == DYN_ATTR_MOD_LATEST && has_status(statusCount));
    int status = 0;
    if (!fromList) {
        tag_t revision = a.revision;
        if (m == DYN_ATTR_MOD_LATEST || (m == DYN_ATTR_MOD_DEFAULT && revision == NULLTAG))
            JOLV_TRACED_CALL(status, ART_ask_latest_rev(a.item, &revision));
        return status != 0 ? status : hand_out_revision(a, revision, revCount, revisions, masters);
    }
    int count = 0;
    // Decision D-RTP-081: the item's revisions are held until they are handed out
    HpaBlock<tag_t> list;
    status = listed_revisions(a, source, statusCount, statuses, &count, &list.slot());
    if (status == 0 && (m == DYN_ATTR_MOD_ALL || m == DYN_ATTR_MOD_LAST)) {
        if (m == DYN_ATTR_MOD_LAST && count > 1) status = ReverseTagArray(count, &list.slot());
        cut_to(maxCount, &count);
        if (status == 0 && count > 0) status = masters_of_list(count, list.get(), masters);
        if (status == 0 && count > 0) {
            *revisions = list.release();
            *revCount = count;
            return 0;
        }
        HPA_free(*masters);
        *masters = nullptr;
    } else if (status == 0) {
        status = hand_out_revision(a, chosen_from_list(m, index, count, list.get()), revCount, revisions, masters);
    }
    return status;
}

// ---- Enquiries -------------------------------------------------------------------------

// "<os user><yyyymmddHHMMSS>.<n>": unique among the enquiries alive in the process.
// Decision D-OP-007: os user, stamp and a per-process counter keep the id unique among live enquiries.
int enquiry_id(char** id) {
    static unsigned long serial = 0;
    *id = nullptr;
    int status = 0;
    tag_t member = NULLTAG, user = NULLTAG;
    // Decision D-RTP-081: the user's name and the stamp are held while the id is made
    HpaText osName, stamp;
    JOLV_TRACED_CALL(status, URG_ask_current_groupmember(&member));
    OBJPATH_CALL(status, URG_ask_groupmember_user(member, &user));
    OBJPATH_CALL(status, URG_ask_os_user_name(user, &osName.slot()));
    date_s now{};
    JOLV_GetTime(&now);
    OBJPATH_CALL(status, DTX_date_to_string(now, "%Y%m%d%H%M%S", &stamp.slot()));
    if (status == 0) {
        char counter[32];
        std::snprintf(counter, sizeof counter, ".%lu", ++serial);
        *id = JOLV_CopyString(osName.get());
        if (!*id || !JOLV_string_append(id, stamp.get()) || !JOLV_string_append(id, counter))
            status = HPA_ERR_NO_MEMORY;
    }
    if (status != 0) {
        HPA_free(*id);
        *id = nullptr;
    }
    return status;
}

bool is_excluded(tag_t tag, int excludeCount, const tag_t* excluded) {
    for (int i = 0; excluded && i < excludeCount; ++i)
        if (excluded[i] == tag) return true;
    return false;
}

// The rows of a live enquiry, the excluded tags left out.
int run_enquiry(const char* id, const char* className, const char* typeName, const char* attrName, tag_t value,
                int excludeCount, const tag_t* excluded, int* count, tag_t** objects) {
    int status = 0;
    JOLV_TRACE("Add our %s (%s) attributes to be returned...\n", className, typeName);
    const char* puid[] = {KDB_enquiry_puid};
    JOLV_TRACED_CALL(status, KDB_enquiry_add_select_attrs(id, className, 1, puid));
    OBJPATH_CALL(status, KDB_enquiry_set_tag_expr(id, "WHERE", className, attrName, KDB_enquiry_equal, value));
    OBJPATH_CALL(status, KDB_enquiry_set_where_expr(id, "WHERE"));
    if (status != 0) return status;
    JOLV_TRACE("execute the query...\n");
    int rows = 0, columns = 0;
    HpaBlock<tag_t*> report;
    JOLV_TRACED_CALL(status, KDB_enquiry_execute(id, &rows, &columns, &report.slot()));
    if (status != 0) return status;
    JOLV_TRACE("query returned %d results; %d attributes\n", rows, columns);
    if (rows > 0) {
        *objects = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * static_cast<size_t>(rows)));
        if (!*objects) status = HPA_ERR_NO_MEMORY;
        for (int r = 0; *objects && r < rows; ++r)
            if (!is_excluded(report[r][0], excludeCount, excluded)) (*objects)[(*count)++] = report[r][0];
    }
    return status;
}

// A live enquiry and the list its run is filling, given back when the run unwinds (quietly: the call is
// already failing).
struct UnwoundEnquiry {
    const char* id;
    int* count;
    tag_t** objects;
    UnwoundEnquiry(const char* enquiry, int* found, tag_t** handedOut)
        : id(enquiry), count(found), objects(handedOut) {}
    UnwoundEnquiry(const UnwoundEnquiry&) = delete;
    UnwoundEnquiry& operator=(const UnwoundEnquiry&) = delete;
    ~UnwoundEnquiry() {
        if (!id) return;
        HPA_free(*objects);
        *objects = nullptr;
        *count = 0;
        try {
            KDB_enquiry_delete(id);
        } catch (...) {
        }
    }
};

// The saved instances of the type's class whose reference attribute holds the value.
int enquire_referencers(const char* typeName, const char* attrName, tag_t value, int excludeCount,
                        const tag_t* excluded, int* count, tag_t** objects) {
    *count = 0;
    *objects = nullptr;
    int status = 0;
    tag_t type = NULLTAG;
    char className[KND_class_name_size + 1] = "";
    JOLV_TRACED_CALL(status, KND_find_type(typeName, nullptr, &type));
    OBJPATH_CALL(status, KND_ask_class_name(type, className));
    if (status != 0 || className[0] == '\0') return status;
    HpaText id;
    if ((status = enquiry_id(&id.slot())) != 0) return status;
    JOLV_TRACE("KDB_enquiry_create...szEnqId=%s\n", id.get());
    JOLV_TRACED_CALL(status, KDB_enquiry_create(id.get()));
    if (status == 0) {
        // Decision D-RTP-081: the enquiry is deleted and its list freed also when its run unwinds; on a
        // return, by the traced call below
        UnwoundEnquiry unwound{id.get(), count, objects};
        status = run_enquiry(id.get(), className, typeName, attrName, value, excludeCount, excluded, count, objects);
        unwound.id = nullptr;
        int deleted = 0;
        // Decision D-OP-007: a created enquiry is deleted also after a failing run; the run's status stays the result.
        JOLV_TRACED_CALL(deleted, KDB_enquiry_delete(id.get()));
        // Decision D-OP-561: an enquiry whose delete failed is deleted once more, quietly; left live, its name
        // is taken for the next call's enquiry
        if (deleted != 0) KDB_enquiry_delete(id.get());
        if (status == 0) status = deleted;
    }
    if (status != 0) {
        HPA_free(*objects);
        *objects = nullptr;
        *count = 0;
    }
    return status;
}

// ---- Keyword sources -------------------------------------------------------------------

int project_objects(tag_t tTopMostObj, tag_t input, const char* objectType, jolv_dyn_attr_flags_e modifier,
                    int maxCount, int index, int statusCount, char** statuses, int* count, tag_t** objects) {
    bool project = false;
    int status = is_type(input, "VL_Project", &project);
    if (status != 0 || !project) return status;
    const char* type = objectType && *objectType ? objectType : "WorkspaceObject";
    JOLV_TRACED_CALL(status, GetMatchingObjectsInProject(input, type, count, objects, 1, &tTopMostObj));
    if (status == 0 && has_status(statusCount))
        status = FilterTagArrayByStatus(count, objects, statusCount, statuses, true);
    if (status != 0 || *count < 1) return status;
    switch (modifier) {
        case DYN_ATTR_MOD_FIRST: *count = 1; break;
        case DYN_ATTR_MOD_LATEST: (*objects)[0] = (*objects)[*count - 1]; *count = 1; break;
        case DYN_ATTR_MOD_INDEX: {
            tag_t chosen = ApplyIndexModifier(index, *count, *objects);
            (*objects)[0] = chosen;
            *count = chosen == NULLTAG ? 0 : 1;
            break;
        }
        case DYN_ATTR_MOD_LAST:
            if (*count > 1) status = ReverseTagArray(*count, objects);
            cut_to(maxCount, count);
            break;
        case DYN_ATTR_MOD_ALL: cut_to(maxCount, count); break;
        default: break;  // DEFAULT: every object, whatever the maximum
    }
    if (*count == 0 || status != 0) {
        HPA_free(*objects);
        *objects = nullptr;
        *count = 0;
    }
    return status;
}

int named_reference(tag_t input, const char* name, int* count, tag_t** objects) {
    bool dataset = false;
    int status = is_type(input, "Dataset", &dataset);
    if (status != 0 || !dataset) return status;
    tag_t referenced = NULLTAG;
    JOLV_TRACED_CALL(status, JOLV_GetNamedRefForm(input, name, &referenced, false));
    return status != 0 ? status : hand_out_one(referenced, count, objects);
}

int revision_keyword(tag_t input, jolv_dyn_attr_source_e source, jolv_dyn_attr_flags_e modifier, int maxCount,
                     int index, int statusCount, char** statuses, int* count, tag_t** objects) {
    tag_t item = NULLTAG, itemMaster = NULLTAG;
    int revCount = 0;
    // Decision D-RTP-081: the revisions and their master forms are held while the result is copied
    HpaBlock<tag_t> revisions, masters;
    int status = FindItemAndRevFromObj(input, source, modifier, maxCount, index, statusCount, statuses, &item,
                                       &itemMaster, &revCount, &revisions.slot(), &masters.slot());
    if (status == 0) {
        if (source == DYN_ATTR_SRC_ITEM) status = hand_out_one(item, count, objects);
        else if (source == DYN_ATTR_SRC_IM) status = hand_out_one(itemMaster, count, objects);
        else if (source == DYN_ATTR_SRC_IRM) status = copy_tags(masters.get(), revCount, count, objects);
        else status = copy_tags(revisions.get(), revCount, count, objects);
    }
    return status;
}

}  // namespace

// ---- The path language -----------------------------------------------------------------

void StepSettings::release() {
    HPA_free(separator);
    HPA_free(locale);
    separator = nullptr;
    locale = nullptr;
    jolv::free_text_array(statusCount, statuses);
    statuses = nullptr;
    statusCapacity = 0;
    statusCount = 0;
}

#ifndef JOLV_OBJPATH_REDUCED
void ParseKeywordOrModifier(const char* token, jolv_dyn_attr_source_e* source, jolv_dyn_attr_flags_e* modifier,
                            bool* relationObjects, bool* property, bool* reverse, bool* active, bool* force,
                            int* maxCount, int* length, int* index, char** separator, char** locale,
                            int* statusCapacity, int* statusCount, char*** statuses) JOLV_GUARD {
#else
void ParseKeywordOrModifier(const char* token, jolv_dyn_attr_source_e* source, jolv_dyn_attr_flags_e* modifier,
                            bool* relationObjects, bool* property, bool* reverse, bool* active, int* maxCount,
                            int* length, int* index, char** separator, int* statusCapacity, int* statusCount,
                            char*** statuses) JOLV_GUARD {
#endif
    if (!token) {
        JOLV_WARNING("+++ ParseKeywordOrModifier: Given null input!\n");
        return;
    }
    JOLV_TRACE("+++ ParseKeywordOrModifier: %s\n", token);
    if (starts_with(token, "ALLMAX")) {
        *modifier = DYN_ATTR_MOD_ALL;
        *maxCount = leading_int(token + 6);
    } else if (starts_with(token, "ALL")) {
        *modifier = DYN_ATTR_MOD_ALL;
    } else if (starts_with(token, "FIRST")) {
        *modifier = DYN_ATTR_MOD_FIRST;
    } else if (starts_with(token, "LATEST")) {
        *modifier = DYN_ATTR_MOD_LATEST;
    } else if (starts_with(token, "MAX")) {
        *maxCount = leading_int(token + 3);
    } else if (starts_with(token, "LAST")) {
        *modifier = DYN_ATTR_MOD_LAST;
        *maxCount = leading_int(token + 4);
    } else if (starts_with(token, "INDEX")) {
        *modifier = DYN_ATTR_MOD_INDEX;
        *index = leading_int(token + 5);
    } else if (starts_with(token, "LEN")) {
        *length = leading_int(token + 3);
    } else if (starts_with(token, "SEP")) {
        replace_text(separator, token[3] ? token + 3 : nullptr);
    } else if (starts_with(token, "STATUS")) {
        if (token[6]) append_status(token + 6, statusCapacity, statusCount, statuses);
#ifndef JOLV_OBJPATH_REDUCED
    } else if (starts_with(token, "LOCALE")) {
        if (token[6]) replace_text(locale, token + 6);
#endif
    } else if (starts_with(token, "DEFAULT")) {
        *modifier = DYN_ATTR_MOD_DEFAULT;
    } else if (starts_with(token, "SEC2PRIM") || starts_with(token, "REL2PRIM")) {
        *source = DYN_ATTR_SRC_SEC2PRIM;
        *reverse = true;
        *property = false;
    } else if (starts_with(token, "PRIM2SEC") || starts_with(token, "REL2SEC")) {
        *source = DYN_ATTR_SRC_PRIM2SEC;
        *reverse = false;
        *property = false;
    } else if (starts_with(token, "REL")) {
        *relationObjects = true;
    } else if (starts_with(token, "ITEM")) {
        *source = DYN_ATTR_SRC_ITEM;
    } else if (starts_with(token, "REV")) {
        *source = DYN_ATTR_SRC_REV;
    } else if (starts_with(token, "IM") && !starts_with(token, "ROMB")) {
        *source = DYN_ATTR_SRC_IM;
    } else if (starts_with(token, "IRM")) {
        *source = DYN_ATTR_SRC_IRM;
    } else if (starts_with(token, "PREVIOUS")) {
        *source = DYN_ATTR_SRC_PREVIOUS;
    } else if (starts_with(token, "OBJ") || starts_with(token, "BOMLINE")) {
        *source = DYN_ATTR_SRC_OBJ;
    } else if (starts_with(token, "NAMEDREF")) {
        *source = DYN_ATTR_SRC_NAMEDREF;
    } else if (starts_with(token, "PROJOBJS")) {
        *source = DYN_ATTR_SRC_PROJOBJS;
    } else if (starts_with(token, "PROP")) {
        *source = DYN_ATTR_SRC_PROP;
        *reverse = false;
        *property = true;
    } else if (starts_with(token, "REFBY")) {
        *source = DYN_ATTR_SRC_REFBY;
        *reverse = true;
        *property = true;
    } else if (starts_with(token, "FINAL")) {
        *source = DYN_ATTR_SRC_FINAL;
    } else if (starts_with(token, "ACTIVE")) {
        *active = true;
#ifndef JOLV_OBJPATH_REDUCED
    } else if (starts_with(token, "FORCE")) {
        *force = true;
#endif
    }
    JOLV_TRACE("+++ ParseKeywordOrModifier: modifier=%d, source=%d\n", *modifier, *source);
} JOLV_GUARD_VOID

void ParseToken(const char* token, StepSettings* s) {
#ifndef JOLV_OBJPATH_REDUCED
    objpath::ParseKeywordOrModifier(token, &s->source, &s->modifier, &s->relationObjects, &s->property, &s->reverse,
                           &s->active, &s->force, &s->maxCount, &s->length, &s->index, &s->separator, &s->locale,
                           &s->statusCapacity, &s->statusCount, &s->statuses);
#else
    objpath::ParseKeywordOrModifier(token, &s->source, &s->modifier, &s->relationObjects, &s->property, &s->reverse,
                           &s->active, &s->maxCount, &s->length, &s->index, &s->separator, &s->statusCapacity,
                           &s->statusCount, &s->statuses);
#endif
    // The evaluation reads neither the separator nor the locale.
    HPA_free(s->separator);
    HPA_free(s->locale);
    s->separator = nullptr;
    s->locale = nullptr;
}

void ReadPathStep(const char* path, PathStep* step) {
    const char* arrow = std::strstr(path, "->");
    std::string text = arrow ? std::string(path, static_cast<size_t>(arrow - path)) : std::string(path);
    step->remaining = arrow ? arrow + 2 : nullptr;
    step->last = !arrow || jolv::istarts_with(step->remaining, "FINAL");

    std::vector<size_t> starts{0};
    for (size_t at = text.find(':'); at != std::string::npos; at = text.find(':', at + 1)) starts.push_back(at + 1);
    ParseToken(text.c_str(), &step->settings);
    bool readLast = reads_last_token(step->settings.source);
    for (size_t t = 1; t < starts.size(); ++t) {
        bool lastToken = t + 1 == starts.size();
        if (!lastToken || readLast) ParseToken(text.c_str() + starts[t], &step->settings);
    }
    std::string last = text.substr(starts.back());
    size_t dot = last.find('.');
    step->hasObjectType = dot != std::string::npos;
    step->name = step->hasObjectType ? last.substr(0, dot) : last;
    step->objectType = step->hasObjectType ? last.substr(dot + 1) : std::string();
}

// ---- List helpers ----------------------------------------------------------------------

int FilterTagArrayByStatus(int* count, tag_t** list, int statusCount, char** statuses, bool checkAll) {
    if (statusCount < 1 || *count < 1) return 0;
    HpaBlock<tag_t> kept(static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * static_cast<size_t>(*count))));
    if (!kept.get()) return HPA_ERR_NO_MEMORY;
    int status = 0, n = 0;
    for (int i = 0; i < *count && status == 0; ++i) {
        bool passes = false;
        JOLV_TRACED_CALL(status, CheckObjStatus((*list)[i], checkAll, statusCount, statuses, &passes));
        if (status == 0 && passes) kept[n++] = (*list)[i];
    }
    HPA_free(*list);
    *list = n == 0 ? nullptr : kept.release();
    *count = n;
    return status;
}

tag_t ApplyIndexModifier(int index, int count, const tag_t* list) {
    JOLV_TRACE("modifier=INDEX; iIndex=%d\n", index);
    long position = index >= 0 ? index : static_cast<long>(count) - 1 + index;
    if (position < 0 || position >= count || !list) return NULLTAG;
    JOLV_TRACE("Using index=%ld from %d objects\n", position, count);
    return list[position];
}

int ReverseTagArray(int count, tag_t** list) {
    if (count < 1 || !*list) return 0;
    HpaBlock<tag_t> turned(static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * static_cast<size_t>(count))));
    if (!turned.get()) return HPA_ERR_NO_MEMORY;  // the list stays as it was
    for (int i = 0; i < count; ++i) turned[i] = (*list)[count - 1 - i];
    HPA_free(*list);
    *list = turned.release();
    return 0;
}

// ---- Keyword sources -------------------------------------------------------------------

int FindItemAndRevFromObj(tag_t object, jolv_dyn_attr_source_e source, jolv_dyn_attr_flags_e modifier, int maxCount,
                          int index, int statusCount, char** statuses, tag_t* item, tag_t* itemMaster,
                          int* revCount, tag_t** revisions, tag_t** revisionMasters) {
    *item = NULLTAG;
    *itemMaster = NULLTAG;
    *revCount = 0;
    *revisions = nullptr;
    *revisionMasters = nullptr;
    Anchor a;
    a.modifier = modifier;
    int status = find_anchor(object, source, &a);
    JOLV_TRACE("we have modifier=%d\n", a.modifier);
    if (status == 0 && a.item == NULLTAG && a.revision != NULLTAG)
        JOLV_TRACED_CALL(status, ART_ask_item_of_rev(a.revision, &a.item));
    if (status != 0 || a.item == NULLTAG) return status;
    if (a.itemMaster == NULLTAG) status = master_form_of(a.item, &a.itemMaster);
    *item = a.item;
    *itemMaster = a.itemMaster;
    if (status != 0) return status;
    return choose_revisions(a, source, maxCount, index, statusCount, statuses, revCount, revisions, revisionMasters);
}

int FindSourceObjectsWithKeywords(tag_t tTopMostObj, tag_t input, const char* name, const char* objectType,
                                  jolv_dyn_attr_source_e source, jolv_dyn_attr_flags_e modifier, int maxCount,
                                  int index, int statusCount, char** statuses, bool* processed, int* count,
                                  tag_t** objects) {
    *processed = true;
    *count = 0;
    *objects = nullptr;
    int status = 0;
    if (is_revision_lookup_source(source))
        return revision_keyword(input, source, modifier, maxCount, index, statusCount, statuses, count, objects);
    if (source == DYN_ATTR_SRC_PROJOBJS)
        return project_objects(tTopMostObj, input, objectType, modifier, maxCount, index, statusCount, statuses,
                               count, objects);
    if (source == DYN_ATTR_SRC_OBJ) status = hand_out_one(input, count, objects);
    else if (source == DYN_ATTR_SRC_NAMEDREF) status = named_reference(input, name, count, objects);
    else {
        *processed = false;
        return 0;
    }
    if (status == 0 && has_status(statusCount))
        status = FilterTagArrayByStatus(count, objects, statusCount, statuses, true);
    return status;
}

int GetMatchingObjectsInProject(tag_t project, const char* typeName, int* count, tag_t** objects, int excludeCount,
                                const tag_t* excluded) {
    JOLV_FUNCTION_TRACE("GetMatchingObjectsInProject");
    int status = enquire_referencers(typeName, "project_list", project, excludeCount, excluded, count, objects);
    JOLV_FUNCTION_EXIT();
    return status;
}

int GetReferencingObjects(tag_t object, const char* typeName, const char* attrName, int* count, tag_t** objects) {
    JOLV_FUNCTION_TRACE("GetReferencingObjects");
    int status = enquire_referencers(typeName, attrName, object, 0, nullptr, count, objects);
    JOLV_FUNCTION_EXIT();
    return status;
}

// ---- Path evaluation -------------------------------------------------------------------

namespace {

using jolv::code::kPropertyNotFound;
using jolv::code::kPropertyNotReadable;

int has_read(tag_t object, bool* readable) {
#ifndef JOLV_OBJPATH_REDUCED
    logical verdict = false;
    int status = 0;
    JOLV_TRACED_CALL(status, GRD_check_privilege(object, "READ", &verdict));
    *readable = status == 0 && verdict;
    return status;
#else
    (void)object;
    *readable = true;
    return 0;
#endif
}

// The relation objects of the input over the named relation type (none for an unknown name).
int relation_objects(tag_t input, const PathStep& step, int* count, tag_t** children) {
    int status = 0;
    tag_t type = NULLTAG;
    if (!step.name.empty()) {
        JOLV_TRACED_CALL(status, LNK_find_relation_type(step.name.c_str(), &type));
        if (status != 0 || type == NULLTAG) return status;
    }
    const StepSettings& s = step.settings;
    JOLV_TRACED_CALL(status, LNK_list_relations(s.reverse ? NULLTAG : input, s.reverse ? input : NULLTAG, type,
                                                NULLTAG, count, children));
    return status;
}

// The objects of a property step; a property that does not exist or cannot be read gives none.
int property_objects(tag_t input, const PathStep& step, int* count, tag_t** children) {
    int status = 0;
    if (step.settings.source == DYN_ATTR_SRC_REFBY) {
        if (!step.hasObjectType) return 0;
        JOLV_TRACED_CALL(status, GetReferencingObjects(input, step.objectType.c_str(), step.name.c_str(), count,
                                                       children));
    } else {
        JOLV_TRACED_CALL(status, PRV_ask_value_tags(input, step.name.c_str(), count, children));
    }
    if (status == kPropertyNotFound || status == kPropertyNotReadable) {
        DGN_clear_last_error(status);
        HPA_free(*children);
        *children = nullptr;
        *count = 0;
        status = 0;
    }
    return status;
}

// The modifiers of relation and property steps.
int apply_modifier(const StepSettings& s, int* count, tag_t** children) {
    if (s.modifier == DYN_ATTR_MOD_FIRST && *count > 1) {
        *count = 1;
    } else if (s.modifier == DYN_ATTR_MOD_LATEST && *count > 1) {
        (*children)[0] = (*children)[*count - 1];
        *count = 1;
    } else if (s.modifier == DYN_ATTR_MOD_INDEX) {
        tag_t chosen = ApplyIndexModifier(s.index, *count, *children);
        if (*count > 0) (*children)[0] = chosen;
        *count = chosen == NULLTAG ? 0 : 1;
    } else if (s.maxCount >= 1 && *count > s.maxCount) {
        if (s.modifier == DYN_ATTR_MOD_LAST && *count > 1) {
            JOLV_TRACE("modifier=LAST; iMaxCount=%d\n", s.maxCount);
            if (int status = ReverseTagArray(*count, children)) return status;
        }
        *count = s.maxCount;
    }
    return 0;
}

// The caller's output list of one evaluation (count, capacity, HPA array) and the objects it holds, so
// that "already output" costs the same at any length.
struct Output {
    int* count;
    int* capacity;
    tag_t** objects;
    std::unordered_set<tag_t> held;

    Output(int* c, int* room, tag_t** list) : count(c), capacity(room), objects(list) {
        for (int i = 0; *objects && i < *count; ++i) held.insert((*objects)[i]);
    }
    // Room for `more` objects beyond the count: the array grows to at least twice its capacity.
    int make_room(int more) {
        size_t needed = static_cast<size_t>(*count) + static_cast<size_t>(more);
        if (*objects && needed <= static_cast<size_t>(*capacity)) return 0;
        size_t grown = std::max(needed, 2 * static_cast<size_t>(*capacity));
        if (grown > static_cast<size_t>(INT_MAX)) return HPA_ERR_NO_MEMORY;
        auto* bigger = static_cast<tag_t*>(*objects ? HPA_realloc(*objects, sizeof(tag_t) * grown)
                                                    : HPA_alloc(sizeof(tag_t) * grown));
        if (!bigger) return HPA_ERR_NO_MEMORY;
        *objects = bigger;
        *capacity = static_cast<int>(grown);
        return 0;
    }
    // Appends the object unless the output holds it (there is room).
    void add(tag_t object) {
        if (held.insert(object).second) (*objects)[(*count)++] = object;
    }
};

int output_using_path(tag_t top, int inputCount, const tag_t* inputs, const char* inputType, const char* path,
                      Output& out);

// Appends the readable children of the step's object type that the output does not hold yet.
int output_children(const PathStep& step, int count, const tag_t* children, Output& out) {
    if (count < 1) return 0;
    if (int status = out.make_room(count)) return status;
    int status = 0;
    for (int i = 0; i < count && status == 0; ++i) {
        bool readable = false;
        status = has_read(children[i], &readable);
        if (status != 0 || !readable) continue;
        if (step.hasObjectType) {
            bool typed = false;
            status = is_type(children[i], step.objectType.c_str(), &typed);
            if (status != 0 || !typed) continue;
        }
        out.add(children[i]);
    }
    JOLV_TRACE("We now have %d objects in output array\n", *out.count);
    return status;
}

// The children of one input: keyword sources, relations (or relation objects) or properties, then the
// conditions, the ACTIVE filter and the modifier of relation and property steps.
int children_of(tag_t top, tag_t input, const PathStep& step, int* count, tag_t** children) {
    const StepSettings& s = step.settings;
    bool processed = false;
    int status = FindSourceObjectsWithKeywords(top, input, step.name.c_str(),
                                               step.hasObjectType ? step.objectType.c_str() : nullptr, s.source,
                                               s.modifier, s.maxCount, s.index, s.statusCount, s.statuses,
                                               &processed, count, children);
    JOLV_TRACE("lProcessedUsingKeywords=%d, iCurChildCount=%d\n", processed ? 1 : 0, *count);
    if (processed || status != 0) return status;
    if (!s.property && !s.relationObjects)
        JOLV_TRACED_CALL(status, JOLV_GetAttachedObjs(input, step.name.c_str(), count, children, s.reverse));
    else if (!s.property)
        status = relation_objects(input, step, count, children);
    else
        status = property_objects(input, step, count, children);
    if (status == 0 && has_status(s.statusCount))
        status = FilterTagArrayByStatus(count, children, s.statusCount, s.statuses, true);
    if (status == 0 && s.active) status = FilterTagArrayByActive(count, children);
    if (status == 0) status = apply_modifier(s, count, children);
    return status;
}

int walk_input(tag_t top, tag_t input, const char* inputType, const PathStep& step, Output& out) {
    bool readable = false;
    int status = has_read(input, &readable);
    if (status != 0 || !readable) return status;
    if (inputType) {
        bool typed = false;
        if ((status = is_type(input, inputType, &typed)) != 0 || !typed) return status;
    }
    int count = 0;
    // Decision D-WKF-205: the children are held by an owner, freed also when the next step's walk unwinds
    jolv::HpaBlock<tag_t> children;
    status = children_of(top, input, step, &count, &children.slot());
    if (status == 0 && step.last)
        status = output_children(step, count, children.get(), out);
    else if (status == 0)
        status = output_using_path(top, count, children.get(), step.hasObjectType ? step.objectType.c_str() : nullptr,
                                   step.remaining, out);
    return status;
}

int output_using_path(tag_t top, int inputCount, const tag_t* inputs, const char* inputType, const char* path,
                      Output& out) {
    if (!path) return 0;
    PathStep step;
    ReadPathStep(path, &step);
    int status = 0;
    for (int i = 0; i < inputCount && status == 0; ++i) status = walk_input(top, inputs[i], inputType, step, out);
    return status;
}

}  // namespace

int OutputObjsUsingPath(tag_t tTopMostObj, int inputCount, const tag_t* inputs, const char* szProcessType,
                        const char* path, int* outCount, int* outCapacity, tag_t** outObjects) {
    if (!path) return 0;
    try {
        Output out(outCount, outCapacity, outObjects);
        return output_using_path(tTopMostObj, inputCount, inputs, szProcessType, path, out);
    } catch (const std::bad_alloc&) {
        return HPA_ERR_NO_MEMORY;
    }
}

int FilterTagArrayByActive(int* count, tag_t** list) {
    if (*count < 1) return 0;
    HpaBlock<tag_t> kept(static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * static_cast<size_t>(*count))));
    if (!kept.get()) return HPA_ERR_NO_MEMORY;
    int status = 0, n = 0;
    for (int i = 0; i < *count; ++i) {
        tag_t object = (*list)[i];
        bool revision = false;
        if (status == 0) status = is_type(object, "ItemRevision", &revision);
        if (status == 0 && revision) {
            int sequence = 0;
            JOLV_TRACED_CALL(status, PRV_ask_value_int(object, "active_seq", &sequence));
            if (status != 0 || sequence < 1) continue;  // not active, or not readable
        }
        kept[n++] = object;
    }
    HPA_free(*list);
    *list = kept.release();
    *count = n;
    return status;
}

// ---- Object-path rows --------------------------------------------------------------------

namespace {

constexpr const char* kPrimariesPreference = "JOLV_RTP_PRIMARIES";
constexpr const char* kSourcesPreference = "JOLV_RTP_DYN_PROP_SOURCES";
constexpr const char* kLatestStatusPreference = "JOLV_RTP_DYN_PROP_LATEST_STATUS";
constexpr int kFirstGroupField = 6;  // fields counted from 0

// The eight parallel arrays of parsed rows, as the caller passes them.
struct Rows {
    int* valid;
    char*** names;
    char*** paths;
    char*** nameFilters;
    char*** typeFilters;
    char*** statusFilters;
    bool** writable;
    int** groupCounts;
    tag_t*** groups;
};

// Decision D-OP-560: an allocation of the rows that fails answers 2002 on the error stack, not a bare status
int no_memory() {
    jolv::guard::store_no_memory();
    return HPA_ERR_NO_MEMORY;
}

template <class T> T* cleared(int n) {
    auto* block = static_cast<T*>(HPA_alloc(sizeof(T) * static_cast<size_t>(n)));
    if (block)
        for (int i = 0; i < n; ++i) block[i] = T();
    return block;
}

// Fresh arrays with n cleared entries; no valid row yet.
int allocate_rows(const Rows& r, int n) {
    *r.valid = 0;
    *r.names = cleared<char*>(n);
    *r.paths = cleared<char*>(n);
    *r.nameFilters = cleared<char*>(n);
    *r.typeFilters = cleared<char*>(n);
    *r.statusFilters = cleared<char*>(n);
    *r.writable = cleared<bool>(n);
    *r.groupCounts = cleared<int>(n);
    *r.groups = cleared<tag_t*>(n);
    bool all = *r.names && *r.paths && *r.nameFilters && *r.typeFilters && *r.statusFilters && *r.writable &&
               *r.groupCounts && *r.groups;
    return all ? 0 : no_memory();
}

void free_rows(const Rows& r) {
    for (int i = 0; i < *r.valid; ++i) {
        for (char** texts : {*r.names, *r.paths, *r.nameFilters, *r.typeFilters, *r.statusFilters})
            if (texts) HPA_free(texts[i]);
        if (*r.groups) HPA_free((*r.groups)[i]);
    }
    for (char*** texts : {r.names, r.paths, r.nameFilters, r.typeFilters, r.statusFilters}) {
        HPA_free(*texts);
        *texts = nullptr;
    }
    HPA_free(*r.writable);
    HPA_free(*r.groupCounts);
    HPA_free(*r.groups);
    *r.writable = nullptr;
    *r.groupCounts = nullptr;
    *r.groups = nullptr;
    *r.valid = 0;
}

bool flag_on(const char* text, const char* accepted) {
    return text && *text && std::strchr(accepted, jolv::ascii_upper(*text));
}

// A copy of a field that is present and not empty, else null (2002 when it cannot be had).
int optional_field(int count, char** fields, int index, char** out) {
    *out = nullptr;
    if (index >= count || !fields[index] || !*fields[index]) return 0;
    *out = JOLV_CopyString(fields[index]);
    return *out ? 0 : no_memory();
}

int group_fields(int count, char** fields, int* groupCount, tag_t** groups) {
    if (count <= kFirstGroupField || !fields[kFirstGroupField] || !*fields[kFirstGroupField]) return 0;
    int n = count - kFirstGroupField;
    *groups = cleared<tag_t>(n);
    if (!*groups) return no_memory();
    *groupCount = n;
    int status = 0;
    for (int i = 0; i < n && status == 0; ++i)
        JOLV_TRACED_CALL(status, URG_find_group(fields[kFirstGroupField + i], &(*groups)[i]));
    return status;
}

// Stores the fields of one row at the next valid index; false for a row of fewer than two fields.
int store_row(const Rows& r, bool primaries, int count, char** fields) {
    int at = *r.valid;
    JOLV_TRACE("Source path configured: %s;%s\n", fields[0], fields[1]);
    // Decision D-OP-014: the row's path is kept whole, whatever its length.
    std::string path = primaries ? std::string("SEC2PRIM:") + fields[1] : std::string(fields[1]);
    (*r.names)[at] = JOLV_CopyString(fields[0]);
    (*r.paths)[at] = JOLV_CopyString(path.c_str());
    // Decision D-OP-560: a row is counted only with its name and its path; what was stored of it is freed with the row
    if (!(*r.names)[at] || !(*r.paths)[at]) {
        HPA_free((*r.names)[at]);
        HPA_free((*r.paths)[at]);
        (*r.names)[at] = (*r.paths)[at] = nullptr;
        return no_memory();
    }
    ++*r.valid;
    int status = optional_field(count, fields, 2, &(*r.nameFilters)[at]);
    if (status == 0) status = optional_field(count, fields, 3, &(*r.typeFilters)[at]);
    if (status == 0) status = optional_field(count, fields, 4, &(*r.statusFilters)[at]);
    if (count > 5) (*r.writable)[at] = flag_on(fields[5], "YJT1");
    if (status == 0) status = group_fields(count, fields, &(*r.groupCounts)[at], &(*r.groups)[at]);
    return status;
}

int parse_rows(const Rows& r, bool primaries, int rowCount, char** rows, const char* prefix) {
    int status = 0;
    for (int i = 0; i < rowCount && status == 0; ++i) {
        if (!rows[i]) continue;
        std::string text = prefix ? std::string(prefix) + ";" + rows[i] : std::string(rows[i]);
        // Decision D-WKF-208: the fields are held by an owner; a row that cannot be split for memory is 2002 stored
        jolv::HpaTexts fields;
        JOLV_TRACED_CALL(status, JOLV_splitItemString(text.c_str(), ";", &fields.count, &fields.texts));
        if (status != 0) {
            jolv::guard::store_no_memory();
            status = HPA_ERR_NO_MEMORY;
        }
        if (status == 0 && fields.count >= 2) status = store_row(r, primaries, fields.count, fields.texts);
    }
    return status;
}

// The rows of one read: freed when the read ends without having filled them whole (a failing status, or
// the read unwinding), so that the caller's arrays hold every row of the read or none.
class RowsOfOneRead {
public:
    explicit RowsOfOneRead(const Rows& r) : r_(r) {}
    RowsOfOneRead(const RowsOfOneRead&) = delete;
    RowsOfOneRead& operator=(const RowsOfOneRead&) = delete;
    ~RowsOfOneRead() {
        if (!filled_) free_rows(r_);
    }
    // The status of the read; 0 keeps the rows.
    int end(int status) {
        filled_ = status == 0;
        return status;
    }

private:
    const Rows& r_;
    bool filled_ = false;
};

// Reads and parses the rows of the preference, and the latest-status switch.
int rows_from_preferences(const Rows& r, bool primaries, bool* lastStatus) {
    *lastStatus = false;
    // Decision D-RTP-081: the preference's rows and switch are held while the rows are parsed
    HpaTexts rows;
    HpaText latest;
    int status = 0;
    // settings: JOLV_RTP_PRIMARIES JOLV_RTP_DYN_PROP_SOURCES
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(primaries ? kPrimariesPreference : kSourcesPreference, &rows.count,
                                                     &rows.texts));
    OBJPATH_CALL(status, JOLV_GetPreferenceValue(kLatestStatusPreference, &latest.slot(), "0"));
    if (status == 0) *lastStatus = flag_on(latest.get(), "YT1");
    if (status == 0 && rows.count > 0) status = allocate_rows(r, rows.count);
    if (status == 0 && rows.count > 0) status = parse_rows(r, primaries, rows.count, rows.texts, nullptr);
    return status;
}

// A filter "attribute:pattern", or the pattern alone on the default attribute.
struct Filter {
    std::string attribute;
    std::string pattern;
    bool given = false;
};

Filter split_filter(const char* text) {
    Filter f;
    if (!text || !*text) return f;
    f.given = true;
    const char* colon = std::strchr(text, ':');
#ifndef JOLV_OBJPATH_REDUCED
    if (colon) {
        f.attribute.assign(text, static_cast<size_t>(colon - text));
        f.pattern = colon + 1;
        return f;
    }
#else
    (void)colon;
#endif
    f.pattern = text;
    return f;
}

const char* or_null(const Filter& f, const std::string& text) { return f.given ? text.c_str() : nullptr; }

int passes_filters(tag_t object, const char* nameFilter, const char* typeFilter, const char* statusFilter,
                   bool lastStatus, bool* taken) {
    *taken = true;
    bool anyFilter = (nameFilter && *nameFilter) || (typeFilter && *typeFilter) || (statusFilter && *statusFilter);
    if (!anyFilter) return 0;
    Filter name = split_filter(nameFilter), type = split_filter(typeFilter);
    const char* nameAttribute = name.attribute.empty() ? nullptr : name.attribute.c_str();
    const char* typeAttribute = type.attribute.empty() ? nullptr : type.attribute.c_str();
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_ApplyRegExpFilterExt2(object, or_null(name, name.pattern),
                                                        or_null(type, type.pattern), statusFilter, taken, false,
                                                        lastStatus, nameAttribute, typeAttribute));
    return status;
}

// Results of one evaluation: objects and their row indexes, with room for the objects a row found
// beyond those held (at least twice the room before), and the objects held.
struct Results {
    int* count;
    tag_t** objects;
    int** rows;
    int capacity = 0;
    std::unordered_set<tag_t> held;
};

int grow_results(Results* res, int more) {
    size_t needed = static_cast<size_t>(*res->count) + static_cast<size_t>(more);
    if (needed <= static_cast<size_t>(res->capacity)) return 0;
    size_t n = std::max(needed, 2 * static_cast<size_t>(res->capacity));
    if (n > static_cast<size_t>(INT_MAX)) return HPA_ERR_NO_MEMORY;
    auto* objects = static_cast<tag_t*>(*res->objects ? HPA_realloc(*res->objects, sizeof(tag_t) * n)
                                                      : HPA_alloc(sizeof(tag_t) * n));
    if (!objects) return HPA_ERR_NO_MEMORY;
    *res->objects = objects;
    auto* rows = static_cast<int*>(*res->rows ? HPA_realloc(*res->rows, sizeof(int) * n) : HPA_alloc(sizeof(int) * n));
    if (!rows) return HPA_ERR_NO_MEMORY;
    *res->rows = rows;
    res->capacity = static_cast<int>(n);
    return 0;
}

int evaluate_row(const Rows& r, int row, bool lastStatus, tag_t start, Results* res) {
    int found = 0, capacity = 0;
    // Decision D-RTP-081: the row's objects are held while the results take them
    HpaBlock<tag_t> objects;
    int status = OutputObjsUsingPath(start, 1, &start, nullptr, (*r.paths)[row], &found, &capacity, &objects.slot());
    if (status == 0 && found > 0) status = grow_results(res, found);
    for (int i = 0; i < found && status == 0; ++i) {
        if (res->held.count(objects[i])) continue;
        bool taken = false;
        status = passes_filters(objects[i], (*r.nameFilters)[row], (*r.typeFilters)[row], (*r.statusFilters)[row],
                                lastStatus, &taken);
        if (status != 0 || !taken) continue;
        res->held.insert(objects[i]);
        (*res->objects)[*res->count] = objects[i];
        (*res->rows)[*res->count] = row;
        ++*res->count;
    }
    return status;
}

}  // namespace

int ParsePreferenceEntries(bool lPrimaries, int rowCount, char** rows, int* iValidRelations, char*** ConfigNames,
                           char*** RelOrPropPath, char*** NameFilters, char*** TypeFilters, char*** StatusFilters,
                           bool** WritableFlags, int** BypassGroupCounts, tag_t*** BypassGroupsList,
                           const char* prefix) JOLV_GUARD {
    if (rowCount < 1) return 0;
    Rows r{iValidRelations, ConfigNames, RelOrPropPath, NameFilters, TypeFilters, StatusFilters,
           WritableFlags, BypassGroupCounts, BypassGroupsList};
    // Decision D-OP-560: the rows are parsed whole or not at all
    RowsOfOneRead read(r);
    int status = allocate_rows(r, rowCount);
    if (status == 0 && rows) status = parse_rows(r, lPrimaries, rowCount, rows, prefix);
    return read.end(status);
} JOLV_GUARD_STATUS

int ProcessAndReturnObjects(bool lPrimaries, bool* lInit, int* iValidRelations, char*** ConfigNames,
                            char*** RelOrPropPath, char*** NameFilters, char*** TypeFilters, char*** StatusFilters,
                            bool** WritableFlags, int** BypassGroupCounts, tag_t*** BypassGroupsList,
                            bool* lFilterOnLastStatus, tag_t startObject, const char* configName, int* count,
                            tag_t** objects, int** rowIndexes) JOLV_GUARD {
    *count = 0;
    *objects = nullptr;
    *rowIndexes = nullptr;
    Rows r{iValidRelations, ConfigNames, RelOrPropPath, NameFilters, TypeFilters, StatusFilters,
           WritableFlags, BypassGroupCounts, BypassGroupsList};
    int status = 0;
    if (!*lInit) {
        // Decision D-OP-560: the rows are read whole or not at all; the flag is set only for a whole read,
        // so that the next call reads them again
        RowsOfOneRead read(r);
        status = read.end(rows_from_preferences(r, lPrimaries, lFilterOnLastStatus));
        if (status != 0) return status;
        *lInit = true;
    }
    try {
        Results res{count, objects, rowIndexes, 0, {}};
        for (int row = 0; row < *iValidRelations && status == 0; ++row)
            if (configName && std::strcmp((*ConfigNames)[row], configName) == 0)
                status = evaluate_row(r, row, *lFilterOnLastStatus, startObject, &res);
    } catch (const std::bad_alloc&) {
        status = HPA_ERR_NO_MEMORY;
    }
    // Decision D-OP-013: a failing status comes with no objects, never the unfiltered ones collected so far.
    if (status != 0) {  // complete or absent: nothing collected so far is handed out
        HPA_free(*objects);
        HPA_free(*rowIndexes);
        *objects = nullptr;
        *rowIndexes = nullptr;
        *count = 0;
    }
    return status;
} JOLV_GUARD_STATUS

void FreeObjectPathRows(int* iValidRelations, char*** ConfigNames, char*** RelOrPropPath, char*** NameFilters,
                        char*** TypeFilters, char*** StatusFilters, bool** WritableFlags, int** BypassGroupCounts,
                        tag_t*** BypassGroupsList) {
    free_rows(Rows{iValidRelations, ConfigNames, RelOrPropPath, NameFilters, TypeFilters, StatusFilters,
                   WritableFlags, BypassGroupCounts, BypassGroupsList});
}

}  // namespace objpath
}  // namespace jolv

// ---- Exported entries ------------------------------------------------------------------

#ifndef JOLV_OBJPATH_REDUCED
JOLV_TOOLKIT_DOOR(void ParseKeywordOrModifier(const char* token, jolv_dyn_attr_source_e* source, jolv_dyn_attr_flags_e* modifier,
                            bool* relationObjects, bool* property, bool* reverse, bool* active, bool* force,
                            int* maxCount, int* length, int* index, char** separator, char** locale,
                            int* statusCapacity, int* statusCount, char*** statuses)) {
    jolv::objpath::ParseKeywordOrModifier(token, source, modifier, relationObjects, property, reverse, active, force,
                                          maxCount, length, index, separator, locale, statusCapacity, statusCount,
                                          statuses);
} JOLV_TOOLKIT_END_VOID
#else
JOLV_TOOLKIT_DOOR(void ParseKeywordOrModifier(const char* token, jolv_dyn_attr_source_e* source, jolv_dyn_attr_flags_e* modifier,
                            bool* relationObjects, bool* property, bool* reverse, bool* active, int* maxCount,
                            int* length, int* index, char** separator, int* statusCapacity, int* statusCount,
                            char*** statuses)) {
    jolv::objpath::ParseKeywordOrModifier(token, source, modifier, relationObjects, property, reverse, active,
                                          maxCount, length, index, separator, statusCapacity, statusCount, statuses);
} JOLV_TOOLKIT_END_VOID
#endif

JOLV_TOOLKIT_DOOR(int ParsePreferenceEntries(bool lPrimaries, int rowCount, char** rows, int* iValidRelations, char*** ConfigNames,
                           char*** RelOrPropPath, char*** NameFilters, char*** TypeFilters, char*** StatusFilters,
                           bool** WritableFlags, int** BypassGroupCounts, tag_t*** BypassGroupsList,
                           const char* prefix)) {
    return jolv::objpath::ParsePreferenceEntries(lPrimaries, rowCount, rows, iValidRelations, ConfigNames,
                                                 RelOrPropPath, NameFilters, TypeFilters, StatusFilters,
                                                 WritableFlags, BypassGroupCounts, BypassGroupsList, prefix);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int ProcessAndReturnObjects(bool lPrimaries, bool* lInit, int* iValidRelations, char*** ConfigNames,
                            char*** RelOrPropPath, char*** NameFilters, char*** TypeFilters, char*** StatusFilters,
                            bool** WritableFlags, int** BypassGroupCounts, tag_t*** BypassGroupsList,
                            bool* lFilterOnLastStatus, tag_t startObject, const char* configName, int* count,
                            tag_t** objects, int** rowIndexes)) {
    return jolv::objpath::ProcessAndReturnObjects(lPrimaries, lInit, iValidRelations, ConfigNames, RelOrPropPath,
                                                  NameFilters, TypeFilters, StatusFilters, WritableFlags,
                                                  BypassGroupCounts, BypassGroupsList, lFilterOnLastStatus,
                                                  startObject, configName, count, objects, rowIndexes);
} JOLV_TOOLKIT_END_STATUS
