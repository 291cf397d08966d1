// A child line's ids, find number, quantity, access facts, compare key and sequencing status.
#include "HXBOMLineObject.h"

#include "HXBOMLineAttribute.h"
#include "HXProperty.h"

#include <jolv/jolv_log.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/cfg.h>
#include <velmora/hpa.h>

#include <vector>

namespace {
const char kNoteTypesPreference[] = "PackAndResequenceBOM.NoteTypesToCompare";
const char kKeySeparator[] = "###";

// The note types to compare, read once per process (again on every use while there are none).
std::vector<std::string>& note_types() {
    static std::vector<std::string> types;
    return types;
}

std::string line_text(tag_t line, const char* property) {
    std::string value;
    HXProperty::getStringValue(line, property, &value);  // a failing read leaves the text empty
    return value;
}
}  // namespace

HXBOMLineObject::HXBOMLineObject(tag_t bomLine) : m_tagBOMLine(bomLine) { initMembers(); }

void HXBOMLineObject::initMembers() {
    JOLV_TRACE("HXBOMLineObject::initMembers()\n");
    m_sItemId = line_text(m_tagBOMLine, "bl_item_item_id");
    m_sItemRevisionId = line_text(m_tagBOMLine, "bl_rev_item_revision_id");
    m_sSeqno = line_text(m_tagBOMLine, "bl_sequence_no");
    m_sQuantity = line_text(m_tagBOMLine, "bl_quantity");
    m_sNewSeqno.clear();
    m_sCompareKey.clear();
    m_sSequencingStatus.clear();
    HXBOMLineAttribute attribute(m_tagBOMLine);
    m_tagBOMViewRevision = attribute.m_tagBOMViewRevision;
    // A line without a view revision has nothing that could be checked out or write-protected, so
    // it counts as writable and its status starts as "use existing".
    if (m_tagBOMViewRevision != 0) {
        m_bCheckedOut = attribute.m_bCheckedOut;
        m_bWriteAccess = attribute.m_bWriteAccess;
    } else {
        m_bCheckedOut = false;
        m_bWriteAccess = true;
    }
    JOLV_TRACE("HXBOMLineObject::initMembers()\n");
}

const std::string& HXBOMLineObject::getCompareKey() {
    // The key is built on first use and then kept; it always holds at least one separator, so an
    // empty string can only mean "not built yet".
    if (m_sCompareKey.empty()) initCompareKey();
    return m_sCompareKey;
}

void HXBOMLineObject::initCompareKey() {
    // Each value is followed by the separator, even an empty one, so values keep their position:
    // item 100 with note values "x" and "" gives "100###x######", with "" and "x" it gives
    // "100######x###".
    m_sCompareKey = m_sItemId + kKeySeparator;
    // Without note types the item id alone decides, so lines of the same item count as one
    // component whatever their notes.
    if (getNoteTypesToCompareCount() <= 0) return;
    for (const std::string& type : note_types()) m_sCompareKey += line_text(m_tagBOMLine, type.c_str()) + kKeySeparator;
}

const std::string& HXBOMLineObject::getSequencingStatus() {
    if (m_sSequencingStatus.empty()) initSequencingStatus();
    return m_sSequencingStatus;
}

void HXBOMLineObject::initSequencingStatus() {
    // Both facts are needed: a view revision that is checked out but still writable for the user
    // reads "use existing".
    m_sSequencingStatus = m_bCheckedOut && !m_bWriteAccess ? "checked out" : "use existing";
}

// Changes only this snapshot; the BOM line gets the number later, in
// HXBOMLineChildrenObjects::setNewSequenceNumbers. From here on getSequenceNumber returns the new
// number, while m_sSeqno keeps the old one.
void HXBOMLineObject::setNewSequenceNumber(const std::string& seqno) {
    m_sSequencingStatus = "modified";
    m_sNewSeqno = seqno;
}

std::string HXBOMLineObject::toString() {
    return "\t\t" + m_sItemId + "/" + m_sItemRevisionId + "\t\t" + m_sSeqno + "\t\t" + m_sNewSeqno + "\t\t" +
           getSequencingStatus() + "\n";
}

int HXBOMLineObject::getNoteTypesToCompareCount() {
    if (!note_types().empty()) return static_cast<int>(note_types().size());
    initNoteTypesToCompare();
    if (note_types().empty()) {
        JOLV_ERROR("Pref:%s not set\n", kNoteTypesPreference);
        return 0;
    }
    return static_cast<int>(note_types().size());
}

int HXBOMLineObject::initNoteTypesToCompare() {
    JOLV_TRACE("HXBOMLineObject::initNoteTypesToCompare(char* p_sEnvKey)\n");
    int status = 0, count = 0;
    jolv::HpaBlock<char*> values;
    JOLV_TRACED_CALL_SHORT(status, CFG_ask_char_values(kNoteTypesPreference, &count, values.out()));
    // Collected in a local list first, so the shared list is replaced only once the preference has
    // been read.
    std::vector<std::string> types;
    for (int i = 0; i < count && values; ++i)
        if (values[i]) types.emplace_back(values[i]);
    values.reset();
    note_types() = types;
    return 0;
}
