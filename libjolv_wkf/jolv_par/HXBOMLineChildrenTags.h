// The child line tags of one BOM line.
#pragma once
#include <velmora/base.h>

class HXBOMLineChildrenTags {
public:
    explicit HXBOMLineChildrenTags(tag_t bomLine);
    virtual ~HXBOMLineChildrenTags();
    HXBOMLineChildrenTags(const HXBOMLineChildrenTags&) = delete;
    HXBOMLineChildrenTags& operator=(const HXBOMLineChildrenTags&) = delete;

    int m_iCountChildren = 0;
    tag_t* m_ptagChildren = nullptr;
    tag_t m_tagBOMLine = 0;
    int m_iStatus = 0;  // the status of asking the children
};
