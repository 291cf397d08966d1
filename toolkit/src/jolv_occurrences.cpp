// Occurrences, BOM views and view revisions.
#include "unit_extra_utilities.hpp"
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_occurrences.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/occ.h>
#include <velmora/prv.h>
#include <velmora/rvr.h>

#include <cstring>

namespace {

using jolv::code::kGeneralError;
using jolv::code::kUnknownRevisionRule;
using jolv::code::kNoSeqNoStatus;
// Resolves the child of an occurrence to its item, revision, view and view revision, reads notes
// and sequence numbers, and creates or deletes views and view revisions. View types are the link
// between these parts: a name is turned into a type tag, and views are then chosen by comparing
// tags. Tags of 0 mean "none" throughout. Changes to an item follow a fixed order of lock, change,
// save and unlock, and a creation that fails halfway is taken back. Statuses of clean-up steps are
// kept in variables of their own, so that they do not hide the failure that matters.
constexpr const char* kFallbackViewType = "view";

// Passing a null pointer for %s is undefined behaviour, so texts that may be null go through here
// before they are traced.
const char* shown(const char* text) { return text ? text : "(null)"; }

// The view type of the name, or without a name the default, else the one named "view".
int wanted_view_type(const char* name, tag_t* view_type) {
    int status = 0;
    *view_type = 0;
    // Only a null name selects the default. An empty string is looked up as a name, unlike in
    // find_view, where it counts as no name.
    if (name) {
        JOLV_TRACE("Searching for view type %s\n", name);
        JOLV_TRACED_CALL(status, OCC_find_view_type(name, view_type));
        return status;
    }
    JOLV_TRACED_CALL(status, OCC_ask_default_view_type(view_type));
    // A failing query and a default of 0 both lead to the fallback.
    if (status != 0 || *view_type == 0) {
        *view_type = 0;
        JOLV_TRACED_CALL(status, OCC_find_view_type(kFallbackViewType, view_type));
    }
    return status;
}

// Unlocks the object whatever its save answered (saved: the save's status); the save's failure wins.
int unlock_after_save(tag_t object, int saved) {
    // With saved 7 and unlock 5 the result is 7; with saved 0 and unlock 5 it is 5.
    int unlock = 0;
    JOLV_TRACED_CALL(unlock, PRV_refresh(object, false));
    return saved != 0 ? saved : unlock;
}

// The unlock runs after a failed save too, so a failure does not leave the lock behind.
int save_and_unlock(tag_t object) {
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_save(object));
    return unlock_after_save(object, status);
}

// Takes back a view made for the item when the item could not be saved with it: the item's unsaved
// change and its lock are dropped and the view deleted (*view 0 when it is gone). Only logged.
void take_back_view(tag_t item, tag_t* view) {
    // This status stays local: create_view goes on to return the failure that made the taking back
    // necessary.
    int status = 0;
    // The item comes first, so that it has dropped its unsaved reference before the view is
    // deleted.
    JOLV_TRACED_CALL(status, PRV_refresh(item, false));
    // No view was made, so releasing the item was all there was to do.
    if (*view == 0) return;
    JOLV_TRACED_CALL(status, PRV_refresh(*view, true));
    JOLV_TRACED_CALL(status, PRV_delete(*view));
    // If the view could not be removed, its tag stays set. createBVR then still sees a view made
    // by this run and tries to delete it through deleteBVorBVR.
    if (status == 0) *view = 0;
}

// A new view of the type under the item, saved with the item. A failure before the item is saved
// with the view leaves neither the view nor the item's lock behind.
int create_view(tag_t item, tag_t view_type, tag_t* view) {
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_load(item));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_refresh(item, true));
    // No view exists yet at this point, so there is nothing to take back.
    if (status != 0) return status;
    JOLV_TRACED_CALL(status, OCC_create_bom_view(view_type, nullptr, nullptr, item, view));
    // The view is saved before the item that refers to it.
    if (status == 0) status = save_and_unlock(*view);
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(item));
    if (status != 0) {
        take_back_view(item, view);
        return status;
    }
    // The status is 0 here, so the unlock alone decides the result. Should it fail, the view stays
    // in place and createBVR removes it.
    return unlock_after_save(item, status);
}

// The item's view type of the name (without one the default) and its last view of that type (0 when none).
int find_view(tag_t item, const char* view_type_name, tag_t* view_type, tag_t* view) {
    // Neither output is preset here: without a match *view keeps the caller's value, so the caller
    // has to set it to 0 first, as createBVR does.
    int status = 0, count = 0;
    jolv::HpaBlock<tag_t> views;
    JOLV_TRACED_CALL(status, ART_list_bom_views(item, &count, &views.slot()));
    if (status == 0 && view_type_name && *view_type_name)
        JOLV_TRACED_CALL(status, OCC_find_view_type(view_type_name, view_type));
    else if (status == 0)
        JOLV_TRACED_CALL(status, OCC_ask_default_view_type(view_type));
    for (int i = 0; i < count && status == 0; ++i) {
        tag_t type = 0;
        JOLV_TRACED_CALL(status, OCC_ask_bom_view_type(views[i], &type));
        // The loop does not stop at a match, so a later one replaces it: with views of types A, B,
        // A and A wanted, the third is returned.
        if (status == 0 && type == *view_type) *view = views[i];
    }
    return status;
}

}  // namespace

// A revision is taken as it is and the rule is not consulted; *p_tItem then stays 0. An item needs
// a rule, which picks the revision. The view part at the end depends on the revision found here.
JOLV_TOOLKIT_DOOR(int JOLV_GetAllOccObjs(tag_t tChildOccItemOrRev, tag_t tChildOccBVorBVR, tag_t tRule, tag_t* p_tItem,
                       tag_t* p_tItemRev, tag_t* p_tBV, tag_t* p_tBVR, char** p_ObjType)) {
    int status = 0;
    *p_tItem = *p_tItemRev = *p_tBV = *p_tBVR = 0;
    *p_ObjType = nullptr;
    bool is_revision = false, is_item = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(tChildOccItemOrRev, "ItemRevision", &is_revision));
    if (!is_revision) JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(tChildOccItemOrRev, "Item", &is_item));
    if (status == 0) JOLV_TRACED_CALL(status, ELM_ask_object_type2(tChildOccItemOrRev, p_ObjType));
    JOLV_TRACE("Type is %s\n", shown(*p_ObjType));

    // An item without a rule fails this test and is no revision either, so it ends in the error
    // branch, together with objects of other classes.
    if (is_item && tRule != 0) {
        *p_tItem = tChildOccItemOrRev;
        if (status == 0) {
            jolv::HpaText reason;
            JOLV_TRACED_CALL(status, RVR_item_ask_configured(tRule, tChildOccItemOrRev, p_tItemRev, &reason.slot()));
        }
    } else if (is_revision) {
        *p_tItemRev = tChildOccItemOrRev;
    } else {
        // Storing the error has its own status, as the caller is to get kGeneralError whatever the
        // storing answers.
        int stored = 0;
        JOLV_TRACED_CALL(stored, DGN_store_error_s1(DGN_severity_error, kGeneralError,
                                                    "Revision rule either not specified or not found"));
        status = kGeneralError;
    }

    if (tChildOccBVorBVR != 0 && *p_tItemRev != 0) {
        *p_tBV = tChildOccBVorBVR;
        // The lookup below finds a view as well, but *p_tBV keeps the tag that was passed in, so
        // that result goes to a throwaway variable.
        tag_t view_type = 0, ignored = 0;
        jolv::HpaText name;
        if (status == 0) JOLV_TRACED_CALL(status, OCC_ask_bom_view_type(tChildOccBVorBVR, &view_type));
        // JOLV_GetBVandBVR selects by type name, so the type tag is translated to its name first.
        if (status == 0) JOLV_TRACED_CALL(status, OCC_ask_view_type_name(view_type, &name.slot()));
        if (status == 0) JOLV_TRACED_CALL(status, JOLV_GetBVandBVR(*p_tItemRev, &ignored, p_tBVR, name.get()));
    }
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_GetItemAndRevFromOccObj(tag_t child, tag_t rule, tag_t* item, tag_t* revision, char** type)) {
    int status = 0;
    // With 0 passed as the view, JOLV_GetAllOccObjs skips its view part and both of these stay 0.
    tag_t view = 0, bvr = 0;
    JOLV_TRACED_CALL(status, JOLV_GetAllOccObjs(child, 0, rule, item, revision, &view, &bvr, type));
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_GetItemAndRevFromOccObj(tag_t child, const char* ruleName, tag_t* item, tag_t* revision, char** type)) {
    int status = 0;
    tag_t rule = 0;
    JOLV_TRACED_CALL(status, RVR_find(ruleName, &rule));
    // An unknown name is reported but does not end the call. With rule 0 a revision child is still
    // resolved, while an item child gets kGeneralError from JOLV_GetAllOccObjs.
    if (status == 0 && rule == 0) {
        int stored = 0;
        JOLV_ERROR("unknown revision rule %s\n", shown(ruleName));
        JOLV_TRACED_CALL(stored, DGN_store_error_s1(DGN_severity_error, kUnknownRevisionRule, ruleName));
    }
    JOLV_TRACED_CALL(status, JOLV_GetItemAndRevFromOccObj(child, rule, item, revision, type));
    return status;
} JOLV_TOOLKIT_END_STATUS

// Decision D-TK-117: 2002 when the type name cannot be copied, not 0 without type.
JOLV_TOOLKIT_DOOR(int JOLV_GetItemFromOccObj(tag_t child, tag_t* item, char** type)) {
    int status = 0;
    bool is_revision = false, is_item = false;
    char type_name[ELM_type_size + 1] = "";
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(child, "ItemRevision", &is_revision));
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(child, "Item", &is_item));
    JOLV_TRACED_CALL(status, ELM_ask_object_type(child, type_name));
    JOLV_TRACE("Type is %s\n", type_name);
    *type = JOLV_CopyString(type_name);
    // For an object of any other class *item is not written and keeps the caller's value.
    if (is_item) *item = child;
    else if (is_revision) JOLV_TRACED_CALL(status, ART_ask_item_of_rev(child, item));
    // The check for status 0 lets an earlier failure keep its own code.
    if (status == 0 && !*type) status = HPA_ERR_NO_MEMORY;  // the type name could not be copied
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_GetOccNoteText(tag_t bvr, tag_t occurrence, const char* noteType, tag_t** notes, int* count, char** text)) {
    int status = 0;
    *text = nullptr;
    // The list belongs to the caller and serves as a cache: a null list is fetched, any other is
    // used with the count given. Several note types of one occurrence can so be read from one
    // query, but for another occurrence *notes must be null again.
    if (*notes == nullptr) {
        *count = 0;
        JOLV_TRACED_CALL(status, OCC_list_occurrence_notes(bvr, occurrence, count, notes));
    }
    // The first note of the wanted type ends the search. Without one the status is 0 and *text
    // stays null, so callers must test the text too.
    bool found = false;
    for (int i = 0; i < *count && status == 0 && !found; ++i) {
        jolv::HpaText name;
        JOLV_TRACED_CALL(status, OCC_ask_note_type_name((*notes)[i], &name.slot()));
        if (status == 0 && name.get() && noteType && std::strcmp(name.get(), noteType) == 0) {
            JOLV_TRACED_CALL(status, OCC_ask_occurrence_note_text(bvr, occurrence, (*notes)[i], text));
            JOLV_TRACE("\tFound Value=%s\n", shown(*text));
            found = true;
        }
    }
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int GetSeqNo(tag_t bvr, tag_t occurrence, char** seqNo)) {
    int status = 0, mark = 0, own = 0;
    // The mark is set before the query and cleared after it on both paths; the two calls must stay
    // paired. Their status is kept apart, so it cannot replace that of the query.
    JOLV_TRACED_CALL(own, DGN_set_protect_mark(&mark));
    *seqNo = nullptr;
    JOLV_TRACED_CALL(status, OCC_ask_seq_no(bvr, occurrence, seqNo));
    JOLV_TRACE("Seq No. is [%s] \n", shown(*seqNo));
    // An occurrence without a sequence number is a normal case: its error is cleared and the
    // caller gets 0. Other failures are returned unchanged.
    if (status == kNoSeqNoStatus) {
        JOLV_TRACED_CALL(own, DGN_clear_errors());
        status = 0;
    }
    JOLV_TRACED_CALL(own, DGN_clear_protect_mark(mark));
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_GetBVandBVR(tag_t tItemRev, tag_t* p_tBV, tag_t* p_tBVR, tag_t** bvrList, int* count,
                     const char* szViewType)) {
    int status = 0;
    *p_tBV = *p_tBVR = 0;
    // A list the caller already holds is used again with its count, which saves the query when
    // several view types of one revision are looked up. For another revision it must be null
    // again.
    if (*bvrList == nullptr) {
        *count = 0;
        JOLV_TRACED_CALL(status, ART_rev_list_bom_view_revs(tItemRev, count, bvrList));
    }
    if (status != 0) return status;
    tag_t wanted = 0;
    status = wanted_view_type(szViewType, &wanted);
    for (int i = 0; i < *count && status == 0; ++i) {
        tag_t bvr = (*bvrList)[i], view = 0, type = 0;
        JOLV_TRACED_CALL(status, OCC_ask_bom_view_of_bvr(bvr, &view));
        // A view revision without a view is skipped, while a failure ends the loop through its
        // condition.
        if (status != 0 || view == 0) continue;
        JOLV_TRACED_CALL(status, OCC_ask_bom_view_type(view, &type));
        // There is no break, so the last view revision of the wanted type wins, as in find_view.
        if (status == 0 && type == wanted) {
            *p_tBVR = bvr;
            *p_tBV = view;
            JOLV_TRACE("BVR of type %s found!\n", szViewType ? szViewType : "default");
        }
    }
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_GetBVandBVR(tag_t tItemRev, tag_t* p_tBV, tag_t* p_tBVR, const char* szViewType)) {
    int status = 0, count = 0;
    // The list starts out null, so the longer overload queries it afresh, and the block releases
    // it on return.
    jolv::HpaBlock<tag_t> list;
    JOLV_TRACED_CALL(status, JOLV_GetBVandBVR(tItemRev, p_tBV, p_tBVR, &list.slot(), &count, szViewType));
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_IsViewOfType(tag_t viewOrBvr, tag_t viewType, bool* verdict)) {
    int status = 0;
    bool is_view = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(viewOrBvr, "PSBOMView", &is_view));
    *verdict = false;
    // Without this test a type of 0 could equal the 0 of a view whose type is not set.
    if (viewType == 0 || viewOrBvr == 0) return status;
    tag_t view = viewOrBvr;
    // What is not a view is taken for a view revision, and the type of its view is compared.
    if (!is_view) {
        view = 0;
        JOLV_TRACED_CALL(status, OCC_ask_bom_view_of_bvr(viewOrBvr, &view));
        if (view == 0) return status;
    }
    if (status == 0) {
        tag_t type = 0;
        JOLV_TRACED_CALL(status, OCC_ask_bom_view_type(view, &type));
        *verdict = status == 0 && type == viewType;
    }
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_IsViewOfType(tag_t viewOrBvr, const char* viewTypeName, bool* verdict)) {
    *verdict = false;
    // A null name stands for the default type. If the type cannot be found, the verdict stays
    // false and the status tells why.
    tag_t type = 0;
    int status = wanted_view_type(viewTypeName, &type);
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_IsViewOfType(viewOrBvr, type, verdict));
    return status;
} JOLV_TOOLKIT_END_STATUS

// Decision D-TK-116: the item's lock is given back and a half-made view removed on every path.
JOLV_TOOLKIT_DOOR(int createBVR(tag_t tItem, tag_t tItemRev, const char* szViewType, tag_t* p_tBVR, tag_t* p_tBV)) {
    JOLV_FUNCTION_TRACE("createBVR");
    // A view revision passed in means there is nothing to do, so the caller must set *p_tBVR to 0
    // to have one made. *p_tBV is not touched in this case.
    if (*p_tBVR != 0) return 0;
    *p_tBV = 0;
    int status = 0;
    JOLV_TRACE("creating empty view and/or view revision for assembly\n");
    tag_t view_type = 0;
    status = find_view(tItem, szViewType, &view_type, p_tBV);

    // Remembers that the view comes from this call. Only such a view may be removed after a
    // failure; one that the item had before must survive.
    bool made_view = false;
    if (status == 0 && *p_tBV == 0) {
        status = create_view(tItem, view_type, p_tBV);
        // The tag is tested rather than the status, because create_view can fail and still leave a
        // view behind.
        made_view = *p_tBV != 0;
    }
    if (status == 0 && *p_tBV != 0) {
        JOLV_TRACE("create new BomViewRev under item revision ...");
        JOLV_TRACED_CALL(status, OCC_create_bvr(*p_tBV, nullptr, nullptr, false, tItemRev, p_tBVR));
        if (status == 0 && *p_tBVR != 0) JOLV_TRACED_CALL(status, PRV_save(*p_tBVR));
        if (status == 0) JOLV_TRACED_CALL(status, PRV_save(tItemRev));
    }
    if (status != 0 && made_view) {
        // A separate status, so that the caller gets the failure of the creation and not the
        // outcome of the clean-up.
        int removed = 0;
        JOLV_TRACED_CALL(removed, deleteBVorBVR(tItem, p_tBV));
        if (removed == 0) *p_tBV = 0;
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int deleteBVorBVR(tag_t parent, tag_t* viewOrBvr)) {
    int status = 0;
    bool is_revision = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(parent, "ItemRevision", &is_revision));
    tag_t attribute = 0;
    // The parent's class decides which list holds the reference: view revisions hang on the item
    // revision, views on the item.
    if (is_revision) JOLV_TRACED_CALL(status, KDB_attr_id_of_attr("ItemRevision", "structure_revisions", &attribute));
    else JOLV_TRACED_CALL(status, KDB_attr_id_of_attr("Item", "bom_view_tags", &attribute));
    int index = -1;
    if (status == 0) JOLV_TRACED_CALL(status, KDB_ask_index_of_tag(parent, attribute, *viewOrBvr, &index));
    // An index of -1 means the parent does not list the object. Nothing is deleted then, and the
    // status is still 0.
    if (status != 0 || index == -1) return status;

    JOLV_TRACE("correct BV/BVR-reference found ...\n");
    int lock = 0;
    JOLV_TRACED_CALL(lock, PRV_refresh(*viewOrBvr, true));
    JOLV_TRACED_CALL(lock, PRV_refresh(parent, true));
    // The reference goes first and the parent is saved without it; only then is the object
    // deleted. In the reverse order a failure in between would leave the parent pointing to a
    // deleted object.
    JOLV_TRACED_CALL(status, KDB_remove_from_attr(1, &parent, attribute, index, 1));
    if (status != 0) return status;
    int unlock = 0;
    JOLV_TRACED_CALL(status, PRV_save(parent));
    // The parent is unlocked even if its save failed, and the save's status decides whether the
    // delete follows.
    JOLV_TRACED_CALL(unlock, PRV_refresh(parent, false));
    if (status != 0) return status;
    // The caller's tag is not reset here; createBVR does that itself.
    JOLV_TRACED_CALL(status, PRV_delete(*viewOrBvr));
    if (status == 0) JOLV_TRACE("                            and deleted !\n");
    return status;
} JOLV_TOOLKIT_END_STATUS
