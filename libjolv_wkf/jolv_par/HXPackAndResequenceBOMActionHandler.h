// The pack-and-resequence workflow handler: a window on the job's target view revision, the operation
// on its top line, and the log kept as a reference dataset of the job.
#pragma once
#include "HXActionHandler.h"
#include "HXTempLogFile.h"
#include "HXWKFActionMessageParser.h"
#include "HXWKFTaskUtil.h"

#include <memory>
#include <string>

class HXPackAndResequenceBOMActionHandler : public HXActionHandler {
public:
    explicit HXPackAndResequenceBOMActionHandler(WKF_action_message_t message);
    ~HXPackAndResequenceBOMActionHandler() override;

    // The first failure of the run (0 when none).
    int execute();
    int resequenceAndPackBOM();
    int createOrUpdateDataset();

    int depth() const { return m_iDepth; }
    logical sorted() const { return m_bSort; }

private:
    void init();
    void initMembers();
    int resequenceInWindow(tag_t window, tag_t revision, tag_t bomView);
    int runOperation(tag_t topLine);

    HXWKFActionMessageParser m_messageParser;
    HXWKFTaskUtil m_taskUtil;
    int m_iDepth = 1;
    logical m_bSort = false;
    std::string m_sLogDatasetName;
    std::string m_sDatasetType;
    int m_iFileType = 4096;
    std::unique_ptr<HXTempLogFile> m_logFile;
    bool m_bLogStored = false;
    bool m_bLogWritten = false;  // the operation's log was opened and written whole
};
