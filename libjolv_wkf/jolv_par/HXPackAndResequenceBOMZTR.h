// The structure-editor entry: pack and resequence on the caller's lines of an open window, the log kept
// in the user's dataset "ZTR_RPBOM_<user id>".
#pragma once
#include "HXTempLogFile.h"

#include <velmora/base.h>

#include <memory>
#include <string>

class HXPackAndResequenceBOMZTR {
public:
    HXPackAndResequenceBOMZTR(tag_t topBOMLine, int countBOMLines, tag_t* bomLines, int level, int sort);
    virtual ~HXPackAndResequenceBOMZTR() = default;

    // The first failure of the run (0 when none).
    int execute();
    int packAndResequence();
    int createDataset();

    tag_t m_tagDataset = 0;
    const std::string& datasetName() const { return m_sDatasetName; }

private:
    int initMembers();

    int m_iLevel = 0;
    logical m_bSort = false;
    tag_t m_tagTopBOMLine = 0;
    tag_t* m_ptagBOMLines = nullptr;
    int m_iCountBOMLines = 0;
    std::string m_sDatasetName;
    std::string m_sDatasetType;
    int m_iFileType = 4096;
    std::unique_ptr<HXTempLogFile> m_logFile;
    bool m_bLogWritten = false;  // the operation's log was opened and written whole
    int m_iUserStatus = 0;       // the user id's read: its failure leaves the log without a dataset name
};
