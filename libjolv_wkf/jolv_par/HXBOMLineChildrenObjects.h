// New find numbers for the children of one BOM line: one number per component, different components
// apart; default quantities, write-back and pack.
#pragma once
#include "HXBOMLineObject.h"

#include <velmora/base.h>

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class HXBOMLineChildrenObjects {
public:
    explicit HXBOMLineChildrenObjects(tag_t parentLine);
    virtual ~HXBOMLineChildrenObjects() = default;

    // The whole job; always 0 (each step reports its own failures).
    int process(int increment, const char* defaultQuantity, logical sort);
    // The last number plus the increment into out; false, with nothing changed, when that would pass the
    // int range.
    bool nextSequenceNumber(std::string* out);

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
    void keepNumber(int k);
    void resolveConflict(int leading, int compared);
    void fillOpenLine(int open);
    void printLines();
    // The unsorted pass finds the lines it compares through two indexes instead of looking at every line
    // for every line: the lines of each compare key, and the lines of each find number as it stands.
    void indexLines();
    void renumberLine(int k, const std::string& number);
    std::vector<int> laterLinesOfKey(const std::string& key, int after);

    std::unordered_map<std::string, std::vector<int>> m_linesOfKey;
    std::unordered_map<std::string, std::set<int>> m_linesOfNumber;
    // While a leading line is compared with the later lines: its number, the lines still to compare (a
    // line after the one compared that is renumbered to the leading line's number joins them), and the
    // line compared.
    const std::string* m_pLeadNumber = nullptr;
    std::set<int>* m_pToCompare = nullptr;
    int m_iTurn = 0;
    // The lines that kept their number because no new one fitted (each named in one warning).
    std::set<int> m_linesKept;

    int m_iBomLineObjCount = 0;
    std::vector<std::unique_ptr<HXBOMLineObject>> m_ppBomLineObj;
    tag_t m_tagBOMLine = 0;
    int m_iSeqno = 0;
    int m_iSeqnoIncr = 0;
    std::string m_sDefaultQuantity;
};
