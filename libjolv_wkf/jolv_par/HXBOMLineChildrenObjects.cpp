// Resequencing of one line's children: sorted renumbering, or conflict removal keeping what can stay.
#include "HXBOMLineChildrenObjects.h"

#include "HXPreference.h"
#include "HXProperty.h"

#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/asb.h>
#include <velmora/hpa.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {
// A line is numbered when its current find number reads as a number other than 0.
int number_of(const std::string& seqno) { return jolv::leading_decimal(seqno.c_str()); }
bool numbered(const HXBOMLineObject& line) { return number_of(line.getSequenceNumber()) != 0; }
// Whether number + increment stays within the int range, asked before the sum is made.
bool sum_fits(int number, int increment) {
    return increment >= 0 ? number <= INT_MAX - increment : number >= INT_MIN - increment;
}
}  // namespace

HXBOMLineChildrenObjects::HXBOMLineChildrenObjects(tag_t parentLine) : m_tagBOMLine(parentLine) { init(); }

int HXBOMLineChildrenObjects::init() {
    JOLV_TRACE("HXBOMLineChildrenObjects::init()\n");
    m_iBomLineObjCount = 0;
    int status = 0, count = 0;
    jolv::HpaBlock<tag_t> children;
    JOLV_TRACED_CALL_SHORT(status, ASB_line_ask_child_lines(m_tagBOMLine, &count, children.out()));
    for (int i = 0; i < count; ++i) m_ppBomLineObj.push_back(std::make_unique<HXBOMLineObject>(children[i]));
    children.reset();
    m_iBomLineObjCount = count;
    // The seed is the highest number among the children, so that no new number meets an existing one.
    for (const auto& line : m_ppBomLineObj) m_iSeqno = std::max(m_iSeqno, number_of(line->getSequenceNumber()));
    JOLV_TRACE("HXBOMLineChildrenObjects::init()\n");
    return 0;
}

int HXBOMLineChildrenObjects::process(int increment, const char* defaultQuantity, logical sortOn) {
    m_iSeqnoIncr = increment;
    m_sDefaultQuantity = defaultQuantity ? defaultQuantity : "";
    if (sortOn) {
        sort();
        renumber();
    } else {
        eliminateEqualSeqonoDifferentComponentsEqualComponentsDifferentSeqono();
    }
    setDefaultQuantities();
    setNewSequenceNumbers();
    pack();
    return 0;
}

// Decision D-PAR-010: no overflow past the top of int: the number does not fit.
bool HXBOMLineChildrenObjects::nextSequenceNumber(std::string* out) {
    if (!sum_fits(m_iSeqno, m_iSeqnoIncr)) return false;
    m_iSeqno += m_iSeqnoIncr;
    *out = std::to_string(m_iSeqno);
    return true;
}

// The line needed a new number and none fits: it keeps the number it has, and one warning names it.
void HXBOMLineChildrenObjects::keepNumber(int k) {
    if (!m_linesKept.insert(k).second) return;
    HXBOMLineObject& l = line(k);
    JOLV_WARNING("No new find number for %s/%s: %d + %d is outside the range of find numbers; the line keeps its "
                 "find number <%s>\n",
                 l.m_sItemId.c_str(), l.m_sItemRevisionId.c_str(), m_iSeqno, m_iSeqnoIncr,
                 l.getSequenceNumber().c_str());
}

int HXBOMLineChildrenObjects::sort() {
    // Byte-wise order of the compare keys; equal keys keep their order.
    std::stable_sort(m_ppBomLineObj.begin(), m_ppBomLineObj.end(),
                     [](const std::unique_ptr<HXBOMLineObject>& a, const std::unique_ptr<HXBOMLineObject>& b) {
                         return a->getCompareKey() < b->getCompareKey();
                     });
    return 0;
}

int HXBOMLineChildrenObjects::renumber() {
    if (m_ppBomLineObj.empty()) return 0;
    HXPreference::getIntValue("PackAndResequenceBOM.SEQNO_FIRST", 10, &m_iSeqno);
    std::string number = std::to_string(m_iSeqno);
    bool numberFits = true;  // whether the component of the line has a number
    for (int k = 0; k < m_iBomLineObjCount; ++k) {
        if (k > 0 && line(k).getCompareKey() != line(k - 1).getCompareKey()) numberFits = nextSequenceNumber(&number);
        if (numberFits) line(k).setNewSequenceNumber(number);
        else keepNumber(k);
    }
    return 0;
}

void HXBOMLineChildrenObjects::indexLines() {
    m_linesOfKey.clear();
    m_linesOfNumber.clear();
    for (int k = 0; k < m_iBomLineObjCount; ++k) {
        m_linesOfKey[line(k).getCompareKey()].push_back(k);
        m_linesOfNumber[line(k).getSequenceNumber()].insert(k);
    }
}

void HXBOMLineChildrenObjects::renumberLine(int k, const std::string& number) {
    HXBOMLineObject& l = line(k);
    auto old = m_linesOfNumber.find(l.getSequenceNumber());
    if (old != m_linesOfNumber.end()) old->second.erase(k);
    l.setNewSequenceNumber(number);
    m_linesOfNumber[l.getSequenceNumber()].insert(k);
    if (m_pToCompare && k > m_iTurn && l.getSequenceNumber() == *m_pLeadNumber) m_pToCompare->insert(k);
}

// The lines after `after` of the compare key, in their order (a copy: renumbering leaves the keys alone,
// but the caller may renumber while it walks them).
std::vector<int> HXBOMLineChildrenObjects::laterLinesOfKey(const std::string& key, int after) {
    auto found = m_linesOfKey.find(key);
    if (found == m_linesOfKey.end()) return {};
    const std::vector<int>& all = found->second;
    return std::vector<int>(std::upper_bound(all.begin(), all.end(), after), all.end());
}

// The compared line shares the leading line's number but not its component: it takes a later line's
// number of its own component, or the next number (with every later line of its component).
void HXBOMLineChildrenObjects::resolveConflict(int leading, int compared) {
    HXBOMLineObject& lead = line(leading);
    HXBOMLineObject& comp = line(compared);
    const std::vector<int> later = laterLinesOfKey(comp.getCompareKey(), compared);
    for (int k : later) {
        HXBOMLineObject& donor = line(k);
        if (numbered(donor) && donor.getSequenceNumber() != comp.getSequenceNumber() &&
            donor.getSequenceNumber() != lead.getSequenceNumber() && donor.m_sSeqno != lead.m_sSeqno) {
            renumberLine(compared, std::string(donor.getSequenceNumber()));
            return;
        }
    }
    std::string number;
    if (!nextSequenceNumber(&number)) {
        keepNumber(compared);
        return;
    }
    renumberLine(compared, number);
    for (int k : later)
        if (line(k).getSequenceNumber() != number) renumberLine(k, number);
}

void HXBOMLineChildrenObjects::printLines() {
    for (int k = 0; k < m_iBomLineObjCount; ++k) {
        HXBOMLineObject& l = line(k);
        std::printf("%02d %s %s-%s-%s\n", k, l.getCompareKey().c_str(), l.m_sSeqno.c_str(),
                    l.getSequenceNumber().c_str(), l.m_sNewSeqno.c_str());
    }
    std::fflush(stdout);
}

// An unnumbered line takes the number of a later numbered line of its component, else the next
// number; the later unnumbered lines of its component follow it.
void HXBOMLineChildrenObjects::fillOpenLine(int open) {
    HXBOMLineObject& o = line(open);
    const std::vector<int> later = laterLinesOfKey(o.getCompareKey(), open);
    bool given = false;
    for (size_t n = 0; n < later.size() && !given; ++n) {
        HXBOMLineObject& numberedLater = line(later[n]);
        if (numbered(numberedLater)) {
            renumberLine(open, std::string(numberedLater.getSequenceNumber()));
            given = true;
        }
    }
    if (!given) {
        std::string number;
        if (!nextSequenceNumber(&number)) {
            keepNumber(open);  // its later open lines of the component come to their own turn
            return;
        }
        renumberLine(open, number);
    }
    for (int k : later)
        if (!numbered(line(k))) renumberLine(k, std::string(o.getSequenceNumber()));
}

// Each numbered line, in order, is compared with every later line that shares its component or its
// number: the index gives those lines (every later line of its component, and of its number as the
// comparison goes on), each judged as it stands when its turn comes.
int HXBOMLineChildrenObjects::eliminateEqualSeqonoDifferentComponentsEqualComponentsDifferentSeqono() {
    indexLines();
    for (int i = 0; i < m_iBomLineObjCount; ++i) {
        if (!numbered(line(i))) continue;
        HXBOMLineObject& lead = line(i);
        const std::string leadNumber = lead.getSequenceNumber();
        std::set<int> toCompare;
        for (int j : laterLinesOfKey(lead.getCompareKey(), i)) toCompare.insert(j);
        const std::set<int>& sameNumber = m_linesOfNumber[leadNumber];
        toCompare.insert(sameNumber.upper_bound(i), sameNumber.end());
        m_pLeadNumber = &leadNumber;
        m_pToCompare = &toCompare;
        while (!toCompare.empty()) {
            const int j = *toCompare.begin();
            toCompare.erase(toCompare.begin());
            m_iTurn = j;
            HXBOMLineObject& comp = line(j);
            bool sameComponent = comp.getCompareKey() == lead.getCompareKey();
            bool sameNumberNow = comp.getSequenceNumber() == leadNumber;
            if (sameComponent && !sameNumberNow) renumberLine(j, leadNumber);
            else if (!sameComponent && sameNumberNow) resolveConflict(i, j);
        }
        m_pLeadNumber = nullptr;
        m_pToCompare = nullptr;
        // A logger not yet set up counts as not tracing: its default levels trace nothing.
        // Decision D-PAR-013: the lines go to standard output only at the trace level, never on every run.
        if (JOLV_TraceLinesWritten(false)) printLines();
    }
    for (int i = 0; i < m_iBomLineObjCount; ++i)
        if (!numbered(line(i))) fillOpenLine(i);
    JOLV_TRACE("HXBOMLineChildrenObjects::eliminateEqualSeqonoDifferentComponentsEqualComponentsDifferentSeqono()\n");
    return 0;
}

int HXBOMLineChildrenObjects::setDefaultQuantities() {
    if (!m_sDefaultQuantity.empty())
        for (const auto& l : m_ppBomLineObj)
            if (l->m_sQuantity.empty())
                HXProperty::setStringValue(l->getBOMLineTag(), "bl_quantity", m_sDefaultQuantity.c_str());
    JOLV_TRACE("HXBOMLineChildrenObjects::setDefaultQuantities()\n");
    return 0;
}

int HXBOMLineChildrenObjects::setNewSequenceNumbers() {
    JOLV_TRACE("HXBOMLineChildrenObjects::setNewSequenceNumbers()\n");
    for (const auto& l : m_ppBomLineObj)
        if (!l->m_sNewSeqno.empty())
            HXProperty::setStringValue(l->getBOMLineTag(), "bl_sequence_no", l->m_sNewSeqno.c_str());
    JOLV_TRACE("HXBOMLineChildrenObjects::setNewSequenceNumbers()\n");
    return 0;
}

int HXBOMLineChildrenObjects::pack() {
    JOLV_TRACE("HXBOMLineChildrenObjects::pack()\n");
    int status = 0;
    for (const auto& l : m_ppBomLineObj) JOLV_TRACED_CALL_SHORT(status, ASB_line_pack(l->getBOMLineTag()));
    JOLV_TRACE("HXBOMLineChildrenObjects::pack()\n");
    return 0;
}
