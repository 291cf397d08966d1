// JOLV_ZTR_PackAndResequenceBom2.
#include "HXPackAndResequenceBOMZTR.h"

#include "HXDatasetUtil.h"
#include "HXPackAndResequenceBOMOperation.h"
#include "NewDatasetOperation.h"

#include <jolv/jolv_bom_handlers.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>

namespace {
using jolv::code::kGeneralError;

// The logged-in user's id.
int user_id(std::string* id) {
    // JOLV_TRACED_CALL does not leave the function on failure, so each later step tests the status
    // itself. On failure *id stays as the caller passed it.
    int status = 0;
    // Decision D-WKF-217: the block is held by an owner, freed also when the step unwinds.
    jolv::HpaText name, text;
    tag_t user = 0;
    JOLV_TRACED_CALL(status, KDB_get_user(name.out(), &user));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_ask_user_id(user, text.out()));
    if (status == 0 && text) *id = text.get();
    return status;
}
}  // namespace

// The line array is kept as the caller's pointer, not copied, so it must stay valid until
// execute() has returned. A sort of zero or below means no sorting.
HXPackAndResequenceBOMZTR::HXPackAndResequenceBOMZTR(tag_t topBOMLine, int countBOMLines, tag_t* bomLines, int level,
                                                     int sort)
    : m_iLevel(level), m_bSort(sort > 0), m_tagTopBOMLine(topBOMLine), m_ptagBOMLines(bomLines),
      m_iCountBOMLines(countBOMLines) {
    JOLV_TRACE("HXPackAndResequenceBOMZTR::HXPackAndResequenceBOMZTR()\n");
    // A constructor has no return value, so the status is kept for execute(), which needs it
    // before it stores the log.
    m_iUserStatus = initMembers();
    JOLV_TRACE("HXPackAndResequenceBOMZTR::HXPackAndResequenceBOMZTR()\n");
}

int HXPackAndResequenceBOMZTR::initMembers() {
    m_sDatasetType = "Text";
    m_tagDataset = 0;
    m_iFileType = 4096;
    std::string id;
    int status = user_id(&id);
    // The user id "abc" gives "ZTR_RPBOM_abc". When the id cannot be read the name is empty, but
    // the log file is still set up and the structure is still processed.
    m_sDatasetName = status == 0 ? "ZTR_RPBOM_" + id : std::string();
    JOLV_TRACE("DatasetName: %s\n", m_sDatasetName.c_str());
    // The file goes away with this member, so the import has to happen while the object lives.
    m_logFile = std::make_unique<HXTempLogFile>(m_sDatasetName);
    JOLV_TRACE("PathFileName: %s\n", m_logFile->path().c_str());
    return status;
}

int HXPackAndResequenceBOMZTR::execute() {
    JOLV_TRACE("HXPackAndResequenceBOMZTR::execute()\n");
    int status = packAndResequence();
    // A cut log is never stored.
    // Decision D-PAR-612: without the user's id the log has no dataset name: it is not stored, and the run
    // answers the id's failure
    int stored = !m_bLogWritten ? 0 : m_iUserStatus != 0 ? m_iUserStatus : createDataset();
    JOLV_TRACE("HXPackAndResequenceBOMZTR::execute()\n");
    // A failure of the operation comes before one of storing. A top line refused for writing still
    // leaves a log holding just its header, which is stored while that refusal is returned.
    return status != 0 ? status : stored;
}

int HXPackAndResequenceBOMZTR::packAndResequence() {
    JOLV_TRACE("HXPackAndResequenceBOMZTR::packAndResequence()\n");
    HXPackAndResequenceBOMOperation operation(m_tagTopBOMLine, m_ptagBOMLines, m_iCountBOMLines, m_iLevel, m_bSort,
                                              10);
    operation.setLogFilePathName(m_logFile->path().c_str());
    int status = operation.execute();
    // Closed before createDataset() runs, since the import reads the file by its path and needs it
    // complete on disk.
    m_bLogWritten = operation.closeLog();
    JOLV_TRACE("HXPackAndResequenceBOMZTR::packAndResequence()\n");
    return status;
}

int HXPackAndResequenceBOMZTR::createDataset() {
    JOLV_TRACE("HXPackAndResequenceBOMZTR::createDataset()\n");
    tag_t base = 0;
    // base stays 0 unless the look-up sets it, and a failing look-up ends the method before
    // anything is imported.
    int status = HXDatasetUtil::findDataset("Text", m_sDatasetName.c_str(), &base);
    if (status != 0) return status;
    NewDatasetOperation import(m_sDatasetName.c_str(), m_sDatasetName.c_str(), m_sDatasetType.c_str(),
                               m_sDatasetType.c_str(), m_iFileType, m_logFile->path().c_str(), base);
    status = import.importDataset();
    // Set only after a successful import, so callers can take 0 as "no dataset was made".
    if (status == 0) m_tagDataset = import.m_tagNewDataset;
    JOLV_TRACE("HXPackAndResequenceBOMZTR::createDataset()\n");
    return status;
}

// Exceptions are turned into kGeneralError here so that none reaches the caller. The dataset
// pointer may be null. A failing status can come together with a valid dataset tag, because the
// log is stored even when the operation fails; after an exception the tag is 0.
JOLV_TOOLKIT_DOOR(int JOLV_ZTR_PackAndResequenceBom2(tag_t topBOMLine, int countBOMLines, tag_t* bomLines, int level, int sort,
                                   tag_t* dataset)) {
    int status = 0;
    tag_t made = 0;
    try {
        HXPackAndResequenceBOMZTR entry(topBOMLine, countBOMLines, bomLines, level, sort);
        status = entry.execute();
        made = entry.m_tagDataset;
    } catch (...) {
        DGN_store_error(DGN_severity_error, kGeneralError);
        status = kGeneralError;
    }
    if (dataset) *dataset = made;
    return status;
} JOLV_TOOLKIT_END_STATUS
