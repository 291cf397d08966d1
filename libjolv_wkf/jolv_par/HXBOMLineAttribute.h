// Where a BOM line's structure lives (its view revision) and whether the user may change it.
#pragma once
#include <velmora/base.h>

class HXBOMLineAttribute {
public:
    explicit HXBOMLineAttribute(tag_t bomLine);
    virtual ~HXBOMLineAttribute() = default;

    int getBOMLineAttributeTag(const char* attributeName, tag_t* out) const;
    int getItemRevision(tag_t* out) const;
    int getBOMViewRevision(tag_t* out) const;

    tag_t m_tagBOMLine = 0;
    tag_t m_tagBOMViewRevision = 0;
    logical m_bCheckedOut = false;
    logical m_bWriteAccess = false;

private:
    int init();
    int firstViewOrViewRevision(tag_t revision, tag_t* out) const;
};
