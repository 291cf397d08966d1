// Pack and resequence over a structure, with its text log.
#include "HXPackAndResequenceBOMOperation.h"

#include "HXBOMLineAttribute.h"
#include "HXBOMLineChildrenObjects.h"
#include "HXBOMLineChildrenTags.h"
#include "HXBOMLineObject.h"
#include "HXPreference.h"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/asb.h>
#include <velmora/dgn.h>

#include <fcntl.h>
#include <unistd.h>

namespace {
// The status for a top line the user may not change.
using jolv::code::kTopLineNotWritable;
// Written once when a log is opened; writeToLog() then adds one block under it for each parent
// line.
const char kLogHeader[] = "\t\tComponent\t\tSeqNo. alt\tSeqNo. neu\tStatus\n";

// A failed call leaves the function from inside the macro with its status, so the final return
// means success. Keeping the call in a helper lets unpack() see that failure and answer -1 instead
// of being left halfway.
int unpack_line(tag_t line) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, ASB_line_unpack(line));
    return 0;
}
}  // namespace

HXPackAndResequenceBOMOperation::HXPackAndResequenceBOMOperation(tag_t topBOMLine, tag_t* bomLines,
                                                                 int countBOMLines, int level, logical sort,
                                                                 int increment)
    : m_tagTopBOMLine(topBOMLine),
      m_ptagBOMLines(bomLines),
      m_iCountBOMLines(countBOMLines),
      m_iLevel(level),
      m_bSort(sort),
      m_iSeqnoIncr(increment) {
    JOLV_TRACE("TopBOMLine:     %d\n", static_cast<int>(topBOMLine));
    JOLV_TRACE("count BOMLines: %d\n", countBOMLines);
    JOLV_TRACE("Level:          %d\n", level);
    JOLV_TRACE("SequIncr:       %d\n", increment);
    init();
}

// Closes a log the caller has left open. The result is lost here, so a caller that wants to store
// the file has to call closeLog() itself first and look at its answer.
HXPackAndResequenceBOMOperation::~HXPackAndResequenceBOMOperation() { closeLog(); }

void HXPackAndResequenceBOMOperation::init() {
    JOLV_TRACE("HXPackAndResequenceBOMOperation::init()\n");
    // getIntValue stores the default 10 before it reads, so after this call the step is the
    // preference's value, or 10 when the preference is not set.
    HXPreference::getIntValue("PackAndResequenceBOM.SEQNO_INCR", 10, &m_iSeqnoIncr);
    JOLV_TRACE("HXPackAndResequenceBOMOperation::init()\n");
}

bool HXPackAndResequenceBOMOperation::closeLog() {
    // No open log answers false, the same as a log that failed, so a caller that stores only on
    // true needs no further check.
    if (!m_pLogFile.is_open()) return false;
    if (m_pLogFile.close()) return true;
    // As a log that cannot be opened: the work stands, the log is not stored.
    JOLV_ERROR("Log file %s could not be opened\n", m_sLogFilePathName.c_str());
    jolv::log_file_not_written(m_sLogFilePathName, m_pLogFile.error());
    return false;
}

// A null path leaves the operation without a log. The walk does not depend on one: writeToLog()
// writes nothing while no log is open.
void HXPackAndResequenceBOMOperation::setLogFilePathName(const char* path) {
    JOLV_TRACE("HXPackAndResequenceBOMOperation::setLogFilePathName()\n");
    m_sLogFilePathName = path ? path : "";
    m_pLogFile.discard();  // an earlier log is given up
    m_pLogFile.adopt(path ? jolv::create_own_stream(path, 0600) : nullptr);
    if (m_pLogFile.is_open()) m_pLogFile.put(kLogHeader);
    else JOLV_ERROR("Log file %s could not be opened\n", m_sLogFilePathName.c_str());
    JOLV_TRACE("HXPackAndResequenceBOMOperation::setLogFilePathName()\n");
}

// The status speaks for the top line only. The walk returns nothing, so 0 means that it was run,
// not that each line could be changed.
int HXPackAndResequenceBOMOperation::execute() {
    JOLV_TRACE("HXPackAndResequenceBOMOperation::execute()\n");
    int status = 0;
    if (!checkAccessTopBOMLine()) {
        DGN_store_error(DGN_severity_error, kTopLineNotWritable);
        JOLV_ERROR("No write access to topbomline!\n");
        status = kTopLineNotWritable;
    } else {
        packAndResequenceBOMLines();
    }
    JOLV_TRACE("HXPackAndResequenceBOMOperation::execute()\n");
    return status;
}

logical HXPackAndResequenceBOMOperation::checkAccessTopBOMLine() {
    JOLV_TRACE("HXPackAndResequenceBOMOperation::checkAccessTopBOMLine()\n");
    HXBOMLineObject top(m_tagTopBOMLine);
    JOLV_TRACE("HXPackAndResequenceBOMOperation::checkAccessTopBOMLine()\n");
    return top.m_bWriteAccess;
}

void HXPackAndResequenceBOMOperation::packAndResequenceBOMLines() {
    JOLV_TRACE("HXPackAndResequenceBOMOperation::packAndResequenceBOMLines()\n");
    // The given lines start at depth 1, and a null array counts as no lines. The top line serves
    // for the access check and is walked only if it is in the array too.
    for (int i = 0; i < m_iCountBOMLines && m_ptagBOMLines; ++i) packAndResequenceBOMLine(m_ptagBOMLines[i], m_iLevel, 1);
    JOLV_TRACE("HXPackAndResequenceBOMOperation::packAndResequenceBOMLines()\n");
}

void HXPackAndResequenceBOMOperation::packAndResequenceBOMLine(tag_t line, int level, int depth) {
    JOLV_TRACE("HXPackAndResequenceBOMOperation::packAndResequenceBOMLine()\n");
    // The work on the line comes first in the condition, so it is done at the depth limit too;
    // only the descent is limited. With level 2, a line at depth 1 goes on to its children (1 + 1
    // <= 2), and those at depth 2 still get their own children resequenced but go no deeper (2 + 1
    // > 2). Level 0 sets no limit.
    if (packAndResequence(line) > 0 && (level == 0 || depth + 1 <= level)) {
        HXBOMLineChildrenTags children(line);  // asked after the line's resequencing and packing
        for (int i = 0; i < children.m_iCountChildren; ++i)
            packAndResequenceBOMLine(children.m_ptagChildren[i], level, depth + 1);
    }
    JOLV_TRACE("HXPackAndResequenceBOMOperation::packAndResequenceBOMLine()\n");
}

int HXPackAndResequenceBOMOperation::packAndResequence(tag_t line) {
    JOLV_TRACE("HXPackAndResequenceBOMOperation::packAndResequence()\n");
    HXBOMLineAttribute attribute(line);
    int children = 0;
    // A line without a view revision passes without the two other checks; one that has it must be
    // writable and not checked out. A line refused here answers 0 children, which also keeps the
    // walk out of everything below it.
    if (attribute.m_tagBOMViewRevision == 0 || (!attribute.m_bCheckedOut && attribute.m_bWriteAccess)) {
        // Both 0 (no children) and -1 (unpacking failed) skip the resequencing, and the caller
        // descends only on a positive count.
        children = unpack(line);
        if (children > 0) resequenceAndPackChildren(line);
    }
    JOLV_TRACE("HXPackAndResequenceBOMOperation::packAndResequence()\n");
    return children;
}

int HXPackAndResequenceBOMOperation::unpack(tag_t line) {
    JOLV_TRACE("HXPackAndResequenceBOMOperation::unpack()\n");
    HXBOMLineChildrenTags children(line);
    // Counted before the unpacking, so it may differ from the number of lines afterwards. Callers
    // test only whether it is positive and ask for the children again.
    int count = children.m_iCountChildren;
    for (int i = 0; i < children.m_iCountChildren; ++i) {
        if (unpack_line(children.m_ptagChildren[i]) != 0) {
            count = -1;  // the line is left alone, and nothing below it is walked
            break;
        }
    }
    JOLV_TRACE("HXPackAndResequenceBOMOperation::unpack()\n");
    return count;
}

void HXPackAndResequenceBOMOperation::resequenceAndPackChildren(tag_t line) {
    JOLV_TRACE("HXPackAndResequenceBOMOperation::resequenceAndPackChildren()\n");
    // Built only after unpack() has gone through the line's children, so that numbering works on
    // single lines and not on packed ones.
    HXBOMLineChildrenObjects children(line);
    std::string quantity;
    HXPreference::getStringValue("PackAndResequenceBOM.SetDefaultQuantity", "", &quantity);
    children.process(m_iSeqnoIncr, quantity.c_str(), m_bSort);
    // Logged after process(), because the entries show the new numbers beside the old ones.
    writeToLog(children, line);
    JOLV_TRACE("HXPackAndResequenceBOMOperation::resequenceAndPackChildren()\n");
}

void HXPackAndResequenceBOMOperation::writeToLog(HXBOMLineChildrenObjects& children, tag_t line) {
    JOLV_TRACE("HXPackAndResequenceBOMOperation::writeToLog()\n");
    if (m_pLogFile.is_open()) {
        HXBOMLineObject parent(line);
        // A block is the parent as item/revision, such as 4711/A, then one entry for each child,
        // then a line break that sets it off from the next block.
        m_pLogFile.print("%s/%s\n", parent.m_sItemId.c_str(), parent.m_sItemRevisionId.c_str());
        for (int i = 0; i < children.count(); ++i) m_pLogFile.put(children.line(i).toString());
        m_pLogFile.put("\n");
    }
    JOLV_TRACE("HXPackAndResequenceBOMOperation::writeToLog()\n");
}
