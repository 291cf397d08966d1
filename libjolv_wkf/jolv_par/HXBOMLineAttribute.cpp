// A BOM line's view revision and its access facts.
#include "HXBOMLineAttribute.h"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/asb.h>
#include <velmora/cko.h>
#include <velmora/grd.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>

// Resolves a BOM line to the view revision that holds its structure and asks whether that is
// checked out and writable. The line's own attribute is tried first, then the view revisions of
// its item revision. Everything runs during construction, and init's status is not kept, so a
// caller sees only the public fields; those not reached stay 0 or false.
HXBOMLineAttribute::HXBOMLineAttribute(tag_t bomLine) : m_tagBOMLine(bomLine) { init(); }

int HXBOMLineAttribute::init() {
    int status = getBOMViewRevision(&m_tagBOMViewRevision);
    if (status != 0 || m_tagBOMViewRevision == 0) return status;
    JOLV_TRACED_CALL_SHORT(status, CKO_is_checked_out(m_tagBOMViewRevision, &m_bCheckedOut));
    JOLV_TRACED_CALL_SHORT(status, GRD_check_privilege(m_tagBOMViewRevision, "WRITE", &m_bWriteAccess));
    return 0;
}

int HXBOMLineAttribute::getBOMLineAttributeTag(const char* attributeName, tag_t* out) const {
    *out = 0;
    int status = 0, attribute = 0;
    JOLV_TRACED_CALL_SHORT(status, ASB_line_look_up_attribute(attributeName, &attribute));
    JOLV_TRACED_CALL_SHORT(status, ASB_line_ask_attribute_tag(m_tagBOMLine, attribute, out));
    return 0;
}

int HXBOMLineAttribute::getItemRevision(tag_t* out) const { return getBOMLineAttributeTag("bl_revision", out); }

// The first of the revision's view revisions whose class is exactly PSBOMView or PSBOMViewRevision.
int HXBOMLineAttribute::firstViewOrViewRevision(tag_t revision, tag_t* out) const {
    int status = 0, count = 0;
    tag_t viewClass = 0, bvrClass = 0;
    jolv::HpaBlock<tag_t> list;
    JOLV_TRACED_CALL_SHORT(status, KDB_class_id_of_class("PSBOMView", &viewClass));
    JOLV_TRACED_CALL_SHORT(status, KDB_class_id_of_class("PSBOMViewRevision", &bvrClass));
    JOLV_TRACED_CALL_SHORT(status, ART_rev_list_bom_view_revs(revision, &count, list.out()));
    // The search ends at the first match because *out is then no longer 0, so *out must be 0 on
    // entry.
    for (int i = 0; i < count && status == 0 && *out == 0; ++i) {
        tag_t cls = 0;
        // The call's status is tested by the loop condition, so a failure ends the search and is
        // returned below.
        JOLV_TRACED_CALL(status, KDB_class_of_instance(list[i], &cls));
        if (status == 0 && (cls == viewClass || cls == bvrClass)) *out = list[i];
    }
    return status;
}

int HXBOMLineAttribute::getBOMViewRevision(tag_t* out) const {
    *out = 0;
    int status = getBOMLineAttributeTag("bl_bomview_rev", out);
    // Past this point *out is still 0, which firstViewOrViewRevision needs to start its search.
    if (status != 0 || *out != 0) return status;
    tag_t revision = 0;
    status = getItemRevision(&revision);
    if (status != 0 || revision == 0) return status;
    return firstViewOrViewRevision(revision, out);
}
