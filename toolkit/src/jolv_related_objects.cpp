// Related objects, the one folder of a name and the earlier revisions of a revision.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_related.h>

#include <velmora/art.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/lnk.h>
#include <velmora/qdk.h>

#include <cstdio>
#include <cstdlib>

#include <jolv/jolv_text.h>
#include "unit_allg_utilities.hpp"

namespace {

constexpr int kLater = 1;

const char* or_empty(const char* text) { return text ? text : ""; }

// The primary objects of the relations in which the object is secondary, in the platform's order.
int list_primaries(tag_t object, tag_t type, int* count, tag_t** objects) {
    *objects = nullptr;
    int status = 0;
    jolv::HpaBlock<LNK_relation_t> relations;
    JOLV_TRACED_CALL(status, LNK_list_primary_objects(object, type, count, &relations.slot()));
    if (status == 0 && *count > 0) {
        *objects = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * static_cast<size_t>(*count)));
        if (*objects) {
            for (int i = 0; i < *count; ++i) (*objects)[i] = relations[i].primary;
        } else {
            *count = 0;
            status = HPA_ERR_NO_MEMORY;
        }
    }
    return status;
}

// Appends to a heap array; false (array and count unchanged) when it cannot grow.
bool append_heap(tag_t** list, int* count, tag_t tag) {
    void* grown = std::realloc(*list, sizeof(tag_t) * static_cast<size_t>(*count + 1));
    if (!grown) return false;
    *list = static_cast<tag_t*>(grown);
    (*list)[(*count)++] = tag;
    return true;
}

// Whether the revision i of the item was created before the given date; the status of the first
// failing call. The given revision itself is described too but never compared.
int created_before(tag_t candidate, tag_t revision, const date_s& given, bool* before) {
    *before = false;
    int status = 0;
    ELM_description_t description{};
    JOLV_TRACED_CALL(status, ELM_describe(candidate, &description));
    if (status != 0 || candidate == revision) return status;
    date_s created{};
    JOLV_TRACED_CALL(status, QDK_string_to_date(description.date_created, &created));
    if (status != 0) return status;
    int answer = 0;
    JOLV_TRACED_CALL(status, KDB_compare_dates(given, created, &answer));
    *before = status == 0 && answer == kLater;
    return status;
}

}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_GetAttachedObjs(tag_t object, const char* relation_name, int* count, tag_t** objects, bool reverse)) {
    JOLV_FUNCTION_TRACE("JOLV_GetAttachedObjs");
    int status = 0;
    tag_t type = NULLTAG;
    if (relation_name && *relation_name) {
        JOLV_TRACED_CALL(status, LNK_find_relation_type(relation_name, &type));
        JOLV_TRACE("LNK_find_relation_type returned %d for %s\n", status, relation_name);
        if (status != 0 || type == NULLTAG) return status;
    }
    if (reverse)
        status = list_primaries(object, type, count, objects);
    else
        JOLV_TRACED_CALL(status, LNK_list_secondary_objects_only(object, type, count, objects));
    JOLV_TRACE("Obj has %d %s with relation <%s>\n", *count, reverse ? "parents" : "attachments",
               or_empty(relation_name));
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_GetFirstAttachedObj(tag_t object, const char* relation_name, tag_t* first, bool reverse)) {
    *first = NULLTAG;
    int count = 0;
    jolv::HpaBlock<tag_t> list;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_GetAttachedObjs(object, relation_name, &count, &list.slot(), reverse));
    if (count > 0 && list.get()) *first = list[0];
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_findFolderUnique(const char* name, tag_t* folder, int* count)) {
    JOLV_FUNCTION_TRACE("JOLV_findFolderUnique");
    // Decision D-TK-055: the record starts zeroed, so a failed clear still searches with a defined record.
    ELM_search_criteria_t criteria{};
    int status = 0;
    JOLV_TRACED_CALL(status, ELM_clear_search_criteria(&criteria));
    jolv::copy_bounded(criteria.class_name, sizeof criteria.class_name, "Folder");
    jolv::copy_bounded(criteria.object_name, sizeof criteria.object_name, name);
    int hits = 0;
    jolv::HpaBlock<tag_t> found;
    status = ELM_search(&criteria, &hits, &found.slot());
    // Decision D-TK-055: a failed search counts as no folder found (result 1), after its error line.
    if (status != 0) {
        JOLV_ERROR("ELM_search returned %d for Folder <%s>\n", status, or_empty(name));
        found.reset();
        hits = 0;
    }
    if (hits == 1) {
        *folder = found[0];
        *count = 1;
        std::printf("Folder found\n");
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    JOLV_TRACE("Found don't match: Found <%d> of Folder <%s>\n", hits, or_empty(name));
    *folder = NULLTAG;
    *count = 0;
    return 1;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_getPreviousItemRevisions(tag_t revision, int* count, tag_t** revisions)) {
    JOLV_FUNCTION_TRACE("JOLV_getPreviousItemRevisions");
    *count = 0;
    int status = 0;
    ELM_description_t description{};
    date_s given{};
    tag_t item = NULLTAG;
    int n = 0;
    jolv::HpaBlock<tag_t> list;
    JOLV_TRACED_CALL_SHORT(status, ELM_describe(revision, &description));
    JOLV_TRACED_CALL_SHORT(status, QDK_string_to_date(description.date_created, &given));
    JOLV_TRACED_CALL_SHORT(status, ART_ask_item_of_rev(revision, &item));
    JOLV_TRACED_CALL_SHORT(status, ART_list_all_revs(item, &n, &list.slot()));
    for (int i = 0; i < n; ++i) {
        bool before = false;
        status = created_before(list[i], revision, given, &before);
        if (status == 0 && before && !append_heap(revisions, count, list[i])) status = HPA_ERR_NO_MEMORY;
        if (status != 0) return status;  // the count already matches the entries handed out
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
