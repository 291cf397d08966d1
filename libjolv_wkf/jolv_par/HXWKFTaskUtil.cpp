// Root task, references and targets of the handler's job, and two questions about them.
#include "HXWKFTaskUtil.h"

#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/occ.h>
#include <velmora/wkf.h>

#include <cstring>

HXWKFTaskUtil::~HXWKFTaskUtil() { release(); }

// The tag arrays and the descriptions belong together by index, so they are dropped together.
// Clearing the pointers and counts keeps a later init() or the destructor from freeing the same
// block twice.
void HXWKFTaskUtil::release() {
    HPA_free(m_pAttachmentsRefs);
    HPA_free(m_pAttachmentsTargets);
    m_pAttachmentsRefs = m_pAttachmentsTargets = nullptr;
    m_iCountRefs = m_iCountTargets = 0;
    m_Targets.clear();
    m_References.clear();
}

// count and attachments point at the object's own members, so an array already fetched is still
// freed by release() when describing one of its entries fails and the method leaves early.
int HXWKFTaskUtil::readAttachments(int kind, int* count, tag_t** attachments,
                                   std::vector<ELM_description_t>* descriptions) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, WKF_ask_attachments(m_tagRootTask, kind, count, attachments));
    // Sized before the loop, because each description is written straight into the element with
    // the same index as its tag.
    if (*count > 0) descriptions->resize(static_cast<size_t>(*count));
    for (int i = 0; i < *count; ++i)
        JOLV_TRACED_CALL_SHORT(status, ELM_describe((*attachments)[i], &(*descriptions)[static_cast<size_t>(i)]));
    return 0;
}

// Can be called again, as it starts by releasing the earlier result. The root task must be read
// first, since both attachment reads ask it; a failure with the references leaves the targets
// unread.
int HXWKFTaskUtil::init() {
    release();
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, WKF_ask_root_task(m_tagTask, &m_tagRootTask));
    status = readAttachments(WKF_reference_attachment, &m_iCountRefs, &m_pAttachmentsRefs, &m_References);
    if (status != 0) return status;
    return readAttachments(WKF_target_attachment, &m_iCountTargets, &m_pAttachmentsTargets, &m_Targets);
}

int HXWKFTaskUtil::viewRevisionOfType(tag_t target, tag_t bvrClass, const char* viewTypeName,
                                      bool* matches) const {
    *matches = false;
    int status = 0;
    tag_t targetClass = 0, wanted = 0, bomView = 0, viewType = 0;
    // The class is compared before the view questions, which make sense only for a view revision.
    // Other targets answer "no match" with status 0, so the search goes on past them.
    JOLV_TRACED_CALL_SHORT(status, KDB_class_of_instance(target, &targetClass));
    if (targetClass != bvrClass) return 0;  // a subclass does not count
    JOLV_TRACED_CALL_SHORT(status, OCC_find_view_type(viewTypeName, &wanted));
    JOLV_TRACED_CALL_SHORT(status, OCC_ask_bom_view_of_bvr(target, &bomView));
    JOLV_TRACED_CALL_SHORT(status, OCC_ask_bom_view_type(bomView, &viewType));
    *matches = viewType == wanted;
    return 0;
}

int HXWKFTaskUtil::searchTargetViewRevision(const char* viewTypeName, tag_t* found) const {
    *found = 0;
    int status = 0;
    tag_t bvrClass = 0;
    JOLV_TRACED_CALL_SHORT(status, KDB_class_id_of_class("PSBOMViewRevision", &bvrClass));
    // The first match in attachment order wins. A failing call on one target ends the whole
    // search, while finding none is a success with *found at 0.
    for (int i = 0; i < m_iCountTargets; ++i) {
        bool matches = false;
        status = viewRevisionOfType(m_pAttachmentsTargets[i], bvrClass, viewTypeName, &matches);
        if (status != 0) return status;
        if (matches) {
            *found = m_pAttachmentsTargets[i];
            return 0;
        }
    }
    return 0;
}

// A failed search and a search without a match both answer 0, so the caller cannot tell them
// apart.
tag_t HXWKFTaskUtil::findTargetViewRevision(const char* viewTypeName) const {
    if (m_iCountTargets == 0) return 0;
    tag_t found = 0;
    return searchTargetViewRevision(viewTypeName, &found) == 0 ? found : 0;
}

tag_t HXWKFTaskUtil::findReference(const char* typeName, const char* objectName) const {
    for (int i = 0; i < m_iCountRefs; ++i) {
        const ELM_description_t& d = m_References[static_cast<size_t>(i)];
        // Type and name must both match exactly, including case; with duplicates the first
        // reference is taken. The description's index leads back to its tag.
        if (std::strcmp(d.type, typeName) == 0 && std::strcmp(d.name, objectName) == 0) return m_pAttachmentsRefs[i];
    }
    return 0;
}
