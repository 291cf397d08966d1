// New find numbers for the children of one BOM line: one number per component, different components
// apart; default quantities, write-back and pack.
#pragma once
#include "HXBOMLineObject.h"

#include <velmora/base.h>

#include <memory>
#include <string>
#include <vector>

class HXBOMLineChildrenObjects {
public:
    explicit HXBOMLineChildrenObjects(tag_t parentLine);
    virtual ~HXBOMLineChildrenObjects() = default;

    // The whole job; always 0 (each step reports its own failures).
    int process(int increment, const char* defaultQuantity, logical sort);
    void nextSequenceNumber(std::string* out);

    int sort();
    int renumber();
    int eliminateEqualSeqonoDifferentComponentsEqualComponentsDifferentSeqono();
    int setDefaultQuantities();
    int setNewSequenceNumbers();
    int pack();

    int count() const { return m_iBomLineObjCount; }
    HXBOMLineObject& line(int i) { return *m_ppBomLineObj[static_cast<size_t>(i)]; }
    int seqno() const { return m_iSeqno; }

private:
    int init();
    void resolveConflict(int leading, int compared);
    void fillOpenLine(int open);
    void printLines();

    int m_iBomLineObjCount = 0;
    std::vector<std::unique_ptr<HXBOMLineObject>> m_ppBomLineObj;
    tag_t m_tagBOMLine = 0;
    int m_iSeqno = 0;
    int m_iSeqnoIncr = 0;
    std::string m_sDefaultQuantity;
};
