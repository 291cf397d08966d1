// Resequencing of one line's children: sorted renumbering, or conflict removal keeping what can stay.
#include "HXBOMLineChildrenObjects.h"

#include "HXPreference.h"
#include "HXProperty.h"

#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/asb.h>
#include <velmora/hpa.h>

#include <algorithm>
#include <cstdio>

namespace {
// A line is numbered when its current find number reads as a number other than 0.
int number_of(const std::string& seqno) { return jolv::leading_decimal(seqno.c_str()); }
bool numbered(const HXBOMLineObject& line) { return number_of(line.getSequenceNumber()) != 0; }
// Whether trace lines reach the log file or the console (thresholds not yet read count as off: the
// default levels trace nothing).
bool tracing() { return JOLV_GetLogLevel() == JOLV_LEVEL_TRACE || JOLV_GetLogLevelStdOut() == JOLV_LEVEL_TRACE; }
}  // namespace

HXBOMLineChildrenObjects::HXBOMLineChildrenObjects(tag_t parentLine) : m_tagBOMLine(parentLine) { init(); }

int HXBOMLineChildrenObjects::init() {
    JOLV_TRACE("HXBOMLineChildrenObjects::init()\n");
    m_iBomLineObjCount = 0;
    int status = 0, count = 0;
    tag_t* children = nullptr;
    JOLV_TRACED_CALL_SHORT(status, ASB_line_ask_child_lines(m_tagBOMLine, &count, &children));
    for (int i = 0; i < count; ++i) m_ppBomLineObj.push_back(std::make_unique<HXBOMLineObject>(children[i]));
    HPA_free(children);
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

void HXBOMLineChildrenObjects::nextSequenceNumber(std::string* out) {
    m_iSeqno += m_iSeqnoIncr;
    *out = std::to_string(m_iSeqno);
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
    m_ppBomLineObj[0]->setNewSequenceNumber(number);
    for (size_t i = 1; i < m_ppBomLineObj.size(); ++i) {
        if (m_ppBomLineObj[i]->getCompareKey() != m_ppBomLineObj[i - 1]->getCompareKey()) nextSequenceNumber(&number);
        m_ppBomLineObj[i]->setNewSequenceNumber(number);
    }
    return 0;
}

// The compared line shares the leading line's number but not its component: it takes a later line's
// number of its own component, or the next number (with every later line of its component).
void HXBOMLineChildrenObjects::resolveConflict(int leading, int compared) {
    HXBOMLineObject& lead = line(leading);
    HXBOMLineObject& comp = line(compared);
    for (int k = compared + 1; k < m_iBomLineObjCount; ++k) {
        HXBOMLineObject& donor = line(k);
        if (donor.getCompareKey() == comp.getCompareKey() && numbered(donor) &&
            donor.getSequenceNumber() != comp.getSequenceNumber() &&
            donor.getSequenceNumber() != lead.getSequenceNumber() && donor.m_sSeqno != lead.m_sSeqno) {
            comp.setNewSequenceNumber(std::string(donor.getSequenceNumber()));
            return;
        }
    }
    std::string number;
    nextSequenceNumber(&number);
    comp.setNewSequenceNumber(number);
    for (int k = compared + 1; k < m_iBomLineObjCount; ++k) {
        HXBOMLineObject& later = line(k);
        if (later.getCompareKey() == comp.getCompareKey() && later.getSequenceNumber() != number)
            later.setNewSequenceNumber(number);
    }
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
    bool given = false;
    for (int k = open + 1; k < m_iBomLineObjCount && !given; ++k) {
        HXBOMLineObject& later = line(k);
        if (later.getCompareKey() == o.getCompareKey() && numbered(later)) {
            o.setNewSequenceNumber(std::string(later.getSequenceNumber()));
            given = true;
        }
    }
    if (!given) {
        std::string number;
        nextSequenceNumber(&number);
        o.setNewSequenceNumber(number);
    }
    for (int k = open + 1; k < m_iBomLineObjCount; ++k) {
        HXBOMLineObject& later = line(k);
        if (later.getCompareKey() == o.getCompareKey() && !numbered(later))
            later.setNewSequenceNumber(std::string(o.getSequenceNumber()));
    }
}

int HXBOMLineChildrenObjects::eliminateEqualSeqonoDifferentComponentsEqualComponentsDifferentSeqono() {
    for (int i = 0; i < m_iBomLineObjCount; ++i) {
        if (!numbered(line(i))) continue;
        for (int j = i + 1; j < m_iBomLineObjCount; ++j) {
            HXBOMLineObject& lead = line(i);
            HXBOMLineObject& comp = line(j);
            bool sameComponent = comp.getCompareKey() == lead.getCompareKey();
            bool sameNumber = comp.getSequenceNumber() == lead.getSequenceNumber();
            if (sameComponent && !sameNumber) comp.setNewSequenceNumber(std::string(lead.getSequenceNumber()));
            else if (!sameComponent && sameNumber) resolveConflict(i, j);
        }
        if (tracing()) printLines();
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
