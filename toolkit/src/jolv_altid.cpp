// Alternate identifiers of items and revisions.
#include "unit_extra_utilities.hpp"
#include "create_input.hpp"

#include <jolv/jolv_altid.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/prv.h>

namespace {


// One identifier from a create input of the type: its context, the object it
// identifies and, for a revision identifier, the identifier it supplements.
int create_identifier(const char* typeName, tag_t context, tag_t identified, tag_t supplemented, tag_t* identifier) {
    int status = 0;
    tag_t type = NULLTAG, createInput = NULLTAG;
    // The long call form logs a failure and goes on, so each later step tests the status itself;
    // the first failure skips the rest and is what the caller gets.
    JOLV_TRACED_CALL(status, KND_find_type(typeName, "Identifier", &type));
    if (status == 0) JOLV_TRACED_CALL(status, KND_construct_create_input(type, &createInput));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_set_value_tag(createInput, "idcontext", context));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_set_value_tag(createInput, "altid_of", identified));
    // Set for an item's identifier too, which passes the null tag here.
    if (status == 0) JOLV_TRACED_CALL(status, PRV_set_value_tag(createInput, "suppl_context", supplemented));
    if (status == 0) JOLV_TRACED_CALL(status, KND_create_object(createInput, identifier));
    return status;
}


}  // namespace

// Creates the item's identifier and, when a revision is given, a second one supplementing it. Both
// output tags start as null and keep what was created even when a later step fails, so a non-zero
// status can come with a tag set.
JOLV_TOOLKIT_DOOR(int JOLV_AID_create(const char* szIdfrId, const char* szIdfrRev, const char* szIdfrName, const char* szIdfrDesc,
                    const char* szIdentifierType, tag_t tItem, tag_t tItemRev, tag_t tIdfrContext,
                    tag_t* p_tNewAltId, tag_t* p_tNewAltRev, bool save)) {
    int status = 0;
    *p_tNewAltId = *p_tNewAltRev = NULLTAG;
    jolv::HpaText revTypeName;
    // Must come first: the revision's identifier takes this tag as the one it supplements.
    status = create_identifier(szIdentifierType, tIdfrContext, tItem, NULLTAG, p_tNewAltId);
    if (status == 0 && tItemRev) {
        revTypeName.reset(JOLV_CopyString(szIdentifierType ? szIdentifierType : ""));
        // The revision's type name is the given one plus "Rev", so "Abc" becomes "AbcRev";
        // revTypeName owns the text until the function returns.
        const char* typeName = revTypeName.get() ? JOLV_string_append(&revTypeName.slot(), "Rev") : nullptr;
        status = create_identifier(typeName, tIdfrContext, tItemRev, *p_tNewAltId, p_tNewAltRev);
    }
    if (*p_tNewAltRev) {
        // Texts are set only while the status is 0, so after a failure neither identifier gets
        // further ones. Name and description are shared; idfr_id differs.
        jolv::set_text_if_given(&status, *p_tNewAltRev, "idfr_id", szIdfrRev);
        jolv::set_text_if_given(&status, *p_tNewAltRev, "object_name", szIdfrName);
        jolv::set_text_if_given(&status, *p_tNewAltRev, "object_desc", szIdfrDesc);
    }
    if (*p_tNewAltId) {
        jolv::set_text_if_given(&status, *p_tNewAltId, "object_name", szIdfrName);
        jolv::set_text_if_given(&status, *p_tNewAltId, "object_desc", szIdfrDesc);
        jolv::set_text_if_given(&status, *p_tNewAltId, "idfr_id", szIdfrId);
    }
    // The revision's identifier is saved before the item's, and a failed save skips the second.
    // Without save, neither is saved here.
    if (status == 0 && save && *p_tNewAltRev) JOLV_TRACED_CALL(status, PRV_save_with_extensions(*p_tNewAltRev));
    if (status == 0 && save) JOLV_TRACED_CALL(status, PRV_save_with_extensions(*p_tNewAltId));
    return status;
} JOLV_TOOLKIT_END_STATUS
