// The depth-limited walk that unpacks, resequences and packs the children of every writable line, with
// its log of old and new find numbers.
#pragma once
#include <velmora/base.h>

#include <jolv/jolv_whole_file.hpp>

#include <string>

class HXBOMLineChildrenObjects;

class HXPackAndResequenceBOMOperation {
public:
    HXPackAndResequenceBOMOperation(tag_t topBOMLine, tag_t* bomLines, int countBOMLines, int level, logical sort,
                                    int increment);
    virtual ~HXPackAndResequenceBOMOperation();
    HXPackAndResequenceBOMOperation(const HXPackAndResequenceBOMOperation&) = delete;
    HXPackAndResequenceBOMOperation& operator=(const HXPackAndResequenceBOMOperation&) = delete;

    void init();
    // Opens a new log at the path (created exclusively: an existing file is never written).
    void setLogFilePathName(const char* path);
    // 0, or 515001 (pushed) when the top line is not writable.
    int execute();

    logical checkAccessTopBOMLine();
    void packAndResequenceBOMLines();
    void packAndResequenceBOMLine(tag_t line, int level, int depth);
    int packAndResequence(tag_t line);
    // The number of child lines, or -1 when unpacking one of them failed.
    int unpack(tag_t line);
    void resequenceAndPackChildren(tag_t line);
    void writeToLog(HXBOMLineChildrenObjects& children, tag_t line);

    int seqnoIncrement() const { return m_iSeqnoIncr; }

    // Closes the log: true when one was opened and written whole, so that it may be stored. A log that
    // could not be written whole is named, with the system's reason, in the error log.
    bool closeLog();

private:

    tag_t m_tagTopBOMLine = 0;
    tag_t* m_ptagBOMLines = nullptr;
    int m_iCountBOMLines = 0;
    int m_iLevel = 0;
    logical m_bSort = false;
    int m_iSeqnoIncr = 10;
    std::string m_sLogFilePathName;
    jolv::WholeFile m_pLogFile;
};
