// The child lines of one BOM line, asked when the object is built.
#include "HXBOMLineChildrenTags.h"

#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/asb.h>
#include <velmora/hpa.h>

namespace {
const char kTrace[] = "HXBOMLineChildrenTags::HXBOMLineChildrenTags(tag_t p_tagBOMLine) : m_tagBOMLine(p_tagBOMLine)\n";

int ask_children(tag_t line, int* count, tag_t** children) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, ASB_line_ask_child_lines(line, count, children));
    JOLV_TRACE("%s", kTrace);
    return 0;
}
}  // namespace

HXBOMLineChildrenTags::HXBOMLineChildrenTags(tag_t bomLine) : m_tagBOMLine(bomLine) {
    JOLV_TRACE("%s", kTrace);
    m_iStatus = ask_children(bomLine, &m_iCountChildren, &m_ptagChildren);
    // With the count at 0 a loop over the children does nothing after a failed ask; m_iStatus
    // tells that case from a line without children.
    if (m_iStatus != 0) m_iCountChildren = 0;
}

HXBOMLineChildrenTags::~HXBOMLineChildrenTags() {
    JOLV_TRACE("HXBOMLineChildrenTags::~HXBOMLineChildrenTags()\n");
    // The array belongs to this object alone, which is why the class cannot be copied: two copies
    // would free the same block.
    HPA_free(m_ptagChildren);
    JOLV_TRACE("HXBOMLineChildrenTags::~HXBOMLineChildrenTags()\n");
}
