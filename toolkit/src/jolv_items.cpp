// Items and revisions through nested create inputs.
#include "unit_extra_utilities.hpp"
#include "create_input.hpp"
#include <jolv/jolv_hpa_block.h>

#include <jolv/jolv_guard.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_items.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/knd.h>
#include <velmora/prv.h>

#include <cstring>

namespace {

using jolv::has_text;
using jolv::HpaBlock;

// The revision type named after its master form type: the name cut before
// " Master", else before "Master", else whole (HPA; null when out of memory).
char* revision_type_of_master_form(const char* revMasterFormType) {
    // The cut is made in a copy, so the name passed in stays whole and can still be used to look
    // up the form type.
    char* revType = JOLV_CopyString(revMasterFormType);
    if (!revType) return nullptr;
    // The form with the blank is tried first so that no trailing blank is left: "ItemRevision
    // Master" becomes "ItemRevision". Only when that is missing does the second search apply,
    // which turns "DocMaster" into "Doc".
    char* cut = std::strstr(revType, " Master");
    if (!cut) cut = std::strstr(revType, "Master");
    if (cut) *cut = '\0';
    return revType;
}


// The first object of a reference list of a create input, when there is one.
void first_of_list(int* status, tag_t createInput, const char* property, tag_t* first) {
    // An earlier failure makes this a no-op, so calls can be chained without a test in front of
    // each. With an empty list the output keeps its former value, so callers preset it to NULLTAG.
    if (*status != 0) return;
    int count = 0;
    HpaBlock<tag_t> list;
    JOLV_TRACED_CALL(*status, PRV_ask_value_tags(createInput, property, &count, list.out()));
    if (*status == 0 && count > 0 && list.get()) *first = list[0];
}

// The four create inputs of a new item and the types they are built for.
struct ItemInputs {
    // The types are filled first, because each create input in the next line is built from the
    // type of the same role. NULLTAG marks what has not been reached yet.
    tag_t itemType = NULLTAG, revType = NULLTAG, itemFormType = NULLTAG, revFormType = NULLTAG;
    tag_t item = NULLTAG, rev = NULLTAG, itemForm = NULLTAG, revForm = NULLTAG;
};

// Each lookup names the class its type has to belong to, and both master forms are looked up under
// "Form". The first failure stops the chain and leaves the remaining types at NULLTAG.
int find_item_types(ItemInputs& in, const char* itemType, const char* revType, const char* itemFormType,
                    const char* revFormType) {
    int status = 0;
    JOLV_TRACED_CALL(status, KND_find_type(itemType, "Item", &in.itemType));
    if (status == 0) JOLV_TRACED_CALL(status, KND_find_type(revType, "ItemRevision", &in.revType));
    if (status == 0) JOLV_TRACED_CALL(status, KND_find_type(itemFormType, "Form", &in.itemFormType));
    if (status == 0) JOLV_TRACED_CALL(status, KND_find_type(revFormType, "Form", &in.revFormType));
    return status;
}

// Needs the types from find_item_types. This only prepares descriptions of the objects; no item or
// revision exists until KND_create_object is called.
int construct_item_inputs(ItemInputs& in) {
    int status = 0;
    JOLV_TRACED_CALL(status, KND_construct_create_input(in.revType, &in.rev));
    if (status == 0) JOLV_TRACED_CALL(status, KND_construct_create_input(in.itemType, &in.item));
    if (status == 0) JOLV_TRACED_CALL(status, KND_construct_create_input(in.itemFormType, &in.itemForm));
    if (status == 0) JOLV_TRACED_CALL(status, KND_construct_create_input(in.revFormType, &in.revForm));
    return status;
}

// Hangs the item's form and the revision below the item input, and the revision's form below the
// revision input. The whole tree then hangs on one input, so the single create call on the item
// covers all four. Without this step the other three inputs would have no connection to it.
int nest_item_inputs(const ItemInputs& in) {
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_set_value_tags(in.item, "ROMB_master_form", 1, &in.itemForm));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_set_value_tags(in.rev, "ROMB_master_form_rev", 1, &in.revForm));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_set_value_tag(in.item, "revision", in.rev));
    return status;
}

// The full list of pairs is offered to each of the four inputs, with a different prefix each time:
// ITEM, REV, IM for the item's form and IRM for the revision's form. A failure for one input ends
// the chain, so later inputs get no values.
int route_item_pairs(const ItemInputs& in, int count, const char* const* names, const char* const* values) {
    int status = 0;
    JOLV_TRACED_CALL(status, SetCreateInputProperties(in.item, "ITEM", count, names, values));
    if (status == 0) JOLV_TRACED_CALL(status, SetCreateInputProperties(in.rev, "REV", count, names, values));
    if (status == 0) JOLV_TRACED_CALL(status, SetCreateInputProperties(in.itemForm, "IM", count, names, values));
    if (status == 0) JOLV_TRACED_CALL(status, SetCreateInputProperties(in.revForm, "IRM", count, names, values));
    return status;
}

// Saves the new item with what was created with it and hands out the revision
// and both master forms.
int save_new_item(const ItemInputs& in, tag_t item, tag_t* rev, tag_t* itemForm, tag_t* revForm) {
    int status = 0;
    // The item is saved before its revision is asked for, and the revision is then saved by
    // itself. Keep this order, since the second save works on the tag that the query in between
    // delivers.
    JOLV_TRACED_CALL(status, PRV_save_with_extensions(item));
    if (status == 0) JOLV_TRACED_CALL(status, ART_ask_latest_rev(item, rev));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(*rev));
    // These two calls have no test in front because the helper checks the status itself. The forms
    // are read from the reference lists of the create inputs, so the inputs must still be at hand
    // after the creation.
    first_of_list(&status, in.item, "ROMB_master_form", itemForm);
    first_of_list(&status, in.rev, "ROMB_master_form_rev", revForm);
    return status;
}

}  // namespace

// Creates an item with its first revision and both master forms in one go. The steps share one
// status and run only while it is 0, so the first error code reaches the caller. Without save only
// the item tag is handed out, and the revision and form tags stay NULLTAG. When saving fails after
// the creation, the item tag is already set, so a set tag alone does not mean success.
JOLV_TOOLKIT_DOOR(int JOLV_ART_create_item_ext(const char* szItemId, const char* szItemName, const char* szItemType,
                             const char* szRevId, int iAttrCount, const char* const* AttrNames,
                             const char* const* AttrValues, tag_t* p_tNewItem, tag_t* p_tNewRev,
                             tag_t* p_tNewItemMasterForm, tag_t* p_tNewRevMasterForm, bool save)) {
    int status = 0;
    *p_tNewItem = *p_tNewRev = *p_tNewItemMasterForm = *p_tNewRevMasterForm = NULLTAG;
    // A null or empty type name falls back to the plain "Item" type, and the form types below are
    // then asked for that type.
    const char* itemType = has_text(szItemType) ? szItemType : "Item";
    HpaBlock<char> itemFormType, revFormType, revType;
    ItemInputs in;
    JOLV_TRACED_CALL(status, ART_ask_master_form_type(itemType, itemFormType.out()));
    if (status == 0) JOLV_TRACED_CALL(status, ART_ask_rev_master_form_type(itemType, revFormType.out()));
    // The revision type is not asked for directly but derived from the name of its master form
    // type, so this must come after the query for that name. With "ItemRevision Master" the result
    // is "ItemRevision".
    if (status == 0 && revFormType.get()) {
        *revType.out() = revision_type_of_master_form(revFormType.get());
        JOLV_TRACE("szItemRevType=%s\n", revType.get() ? revType.get() : "");
    }
    if (status == 0) status = find_item_types(in, itemType, revType.get(), itemFormType.get(), revFormType.get());
    if (status == 0) status = construct_item_inputs(in);
    // The status goes in by pointer, so these calls stand without a test of their own. The same
    // name is given to the item and to its revision.
    jolv::set_text_if_given(&status, in.item, "item_id", szItemId);
    jolv::set_text_if_given(&status, in.item, "object_name", szItemName);
    jolv::set_text_if_given(&status, in.rev, "object_name", szItemName);
    jolv::set_text_if_given(&status, in.rev, "item_revision_id", szRevId);
    // Nesting and the pairs have to be done before the object is created, because the creation
    // works from the inputs as they stand at that moment.
    if (status == 0) status = nest_item_inputs(in);
    if (status == 0) status = route_item_pairs(in, iAttrCount, AttrNames, AttrValues);
    if (status == 0) JOLV_TRACED_CALL(status, KND_create_object(in.item, p_tNewItem));
    // Needs the item tag from the create call above, and fills the three remaining outputs.
    if (status == 0 && save)
        status = save_new_item(in, *p_tNewItem, p_tNewRev, p_tNewItemMasterForm, p_tNewRevMasterForm);
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ART_create_item(const char* szItemId, const char* szItemName, const char* szItemType, const char* szRevId,
                         tag_t* p_tNewItem, tag_t* p_tNewRev, bool save)) {
    // The extended variant always writes both form tags, so it needs somewhere to put them;
    // callers of this one do not get them. A count of 0 goes with the null name and value lists.
    tag_t itemForm = NULLTAG, revForm = NULLTAG;
    return JOLV_ART_create_item_ext(szItemId, szItemName, szItemType, szRevId, 0, nullptr, nullptr, p_tNewItem,
                                    p_tNewRev, &itemForm, &revForm, save);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ART_create_rev_ext(tag_t tItem, const char* szRevId, const char* szRevName, int iAttrCount,
                            const char* const* AttrNames, const char* const* AttrValues, tag_t* p_tNewRev,
                            tag_t* p_tNewRevMasterForm, bool save)) {
    // Adds a revision to an existing item. As in the item creation, one status runs through the
    // steps and the first failure skips the rest. The outputs are cleared first; the form tag is
    // filled only when saving was asked for, while the revision tag is set by the creation itself.
    int status = 0;
    *p_tNewRev = *p_tNewRevMasterForm = NULLTAG;
    tag_t latest = NULLTAG, revType = NULLTAG, formType = NULLTAG, revInput = NULLTAG, formInput = NULLTAG;
    HpaBlock<char> itemTypeName, revTypeName, formTypeName;
    // The latest revision serves as the model: the new one gets the same revision type. The form
    // type, in contrast, comes from the type of the item.
    JOLV_TRACED_CALL(status, ART_ask_latest_rev(tItem, &latest));
    if (status == 0) JOLV_TRACED_CALL(status, ART_ask_type2(tItem, itemTypeName.out()));
    if (status == 0) JOLV_TRACED_CALL(status, ART_ask_rev_type2(latest, revTypeName.out()));
    if (status == 0) JOLV_TRACED_CALL(status, ART_ask_rev_master_form_type(itemTypeName.get(), formTypeName.out()));
    if (status == 0) JOLV_TRACED_CALL(status, KND_find_type(revTypeName.get(), "ItemRevision", &revType));
    if (status == 0) JOLV_TRACED_CALL(status, KND_find_type(formTypeName.get(), "Form", &formType));
    if (status == 0) JOLV_TRACED_CALL(status, KND_construct_create_input(revType, &revInput));
    if (status == 0) JOLV_TRACED_CALL(status, KND_construct_create_input(formType, &formInput));
    jolv::set_text_if_given(&status, revInput, "item_revision_id", szRevId);
    jolv::set_text_if_given(&status, revInput, "object_name", szRevName);
    // The form input is hung below the revision input before the creation, so one create call on
    // the revision covers both.
    if (status == 0) JOLV_TRACED_CALL(status, PRV_set_value_tags(revInput, "ROMB_master_form_rev", 1, &formInput));
    // The item already exists, so the revision input refers to it by its tag instead of being
    // nested in an item input.
    if (status == 0) JOLV_TRACED_CALL(status, PRV_set_value_tag(revInput, "items_tag", tItem));
    // Only the prefixes REV and IRM are used here, since no item and no item form are created. The
    // same list of pairs goes to both inputs.
    if (status == 0)
        JOLV_TRACED_CALL(status, SetCreateInputProperties(revInput, "REV", iAttrCount, AttrNames, AttrValues));
    if (status == 0)
        JOLV_TRACED_CALL(status, SetCreateInputProperties(formInput, "IRM", iAttrCount, AttrNames, AttrValues));
    if (status == 0) JOLV_TRACED_CALL(status, KND_create_object(revInput, p_tNewRev));
    if (status == 0 && save) JOLV_TRACED_CALL(status, PRV_save_with_extensions(*p_tNewRev));
    // Read only after a successful save; otherwise the form tag remains NULLTAG even though the
    // revision was created.
    if (status == 0 && save) first_of_list(&status, revInput, "ROMB_master_form_rev", p_tNewRevMasterForm);
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ART_create_rev(tag_t tItem, const char* szRevId, tag_t* p_tNewRev, bool lSaveRev)) {
    int status = 0;
    tag_t revForm = NULLTAG;
    HpaBlock<char> itemName;
    // The new revision takes over the present name of the item. If the name cannot be read,
    // nothing is created and the output is left untouched, so the caller should preset it.
    JOLV_TRACED_CALL(status, PRV_ask_value_string(tItem, "object_name", itemName.out()));
    // No attribute pairs are passed, and the tag of the revision's master form is dropped here.
    // Callers who need either use the extended variant directly.
    if (status == 0)
        JOLV_TRACED_CALL(status, JOLV_ART_create_rev_ext(tItem, szRevId, itemName.get(), 0, nullptr, nullptr, p_tNewRev,
                                                         &revForm, lSaveRev));
    return status;
} JOLV_TOOLKIT_END_STATUS
