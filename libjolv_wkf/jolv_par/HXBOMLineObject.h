// The snapshot of one child BOM line that resequencing works on.
#pragma once
#include <velmora/base.h>

#include <string>

class HXBOMLineObject {
public:
    explicit HXBOMLineObject(tag_t bomLine);
    virtual ~HXBOMLineObject() = default;

    tag_t getBOMLineTag() const { return m_tagBOMLine; }
    // The new find number when one was given, else the old one.
    const std::string& getSequenceNumber() const { return m_sNewSeqno.empty() ? m_sSeqno : m_sNewSeqno; }
    const std::string& getCompareKey();
    const std::string& getSequencingStatus();
    void setNewSequenceNumber(const std::string& seqno);
    void setSequencingStatus(const std::string& status) { m_sSequencingStatus = status; }
    // "\t\t<item>/<rev>\t\t<old>\t\t<new>\t\t<status>\n"
    std::string toString();

    static int getNoteTypesToCompareCount();
    static int initNoteTypesToCompare();

    tag_t m_tagBOMLine = 0;
    tag_t m_tagBOMViewRevision = 0;
    std::string m_sItemId;
    std::string m_sItemRevisionId;
    std::string m_sSeqno;
    std::string m_sQuantity;
    logical m_bCheckedOut = false;
    logical m_bWriteAccess = true;
    std::string m_sCompareKey;
    std::string m_sNewSeqno;
    std::string m_sSequencingStatus;

private:
    void initMembers();
    void initCompareKey();
    void initSequencingStatus();
};
