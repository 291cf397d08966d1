// JOLV-AH-PackAndResequenceBom.
#include "HXPackAndResequenceBOMActionHandler.h"

#include "HXPackAndResequenceBOMOperation.h"
#include "NewDatasetOperation.h"

#include <jolv/jolv_bom_handlers.h>
#include <jolv/jolv_doors.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_owned_handles.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/asb.h>
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/occ.h>
#include <velmora/rvr.h>

#include <cstring>
#include <exception>
#include <utility>

namespace {
using jolv::code::kInformation;
using jolv::code::kGeneralError;
using jolv::code::kTopLineNotWritable;
const char kSeveralOwners[] =
    "This BOMView Revision is referenced by more than one Item Revision, you will not be allowed to modify its "
    "structure. You must first revise the BOMView Revision in the Item Revision whose structure you want to change.";
const char kLogStored[] = "Eine Protokolldatei wurde als Referenz dem Workflow hinzugefuegt bzw. aktualisiert!\n";
const char kException[] = "EXCEPTION: HXPackAndResequenceBOMActionHandler::execute()\n";
const char kHandlerTrace[] = "DllExport int JOLV_AH_PackAndResequenceBom(WKF_action_message_t p_msg)\n";

// Only these three spellings match; a null value or a mix such as "aLL" does not.
bool is_all(const char* value) {
    return value && (std::strcmp(value, "all") == 0 || std::strcmp(value, "All") == 0 || std::strcmp(value, "ALL") == 0);
}
bool is_on(const char* value) {
    return value && (std::strcmp(value, "on") == 0 || std::strcmp(value, "On") == 0 || std::strcmp(value, "ON") == 0);
}

int set_rule(tag_t window, tag_t rule) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, ASB_set_window_config_rule(window, rule));
    return 0;
}
}  // namespace

HXPackAndResequenceBOMActionHandler::HXPackAndResequenceBOMActionHandler(WKF_action_message_t message)
    : HXActionHandler(message) {
    JOLV_TRACE("HXPackAndResequenceBOMActionHandler::HXPackAndResequenceBOMActionHandler(WKF_action_message_t p_msg)\n");
    init();
    JOLV_TRACE("HXPackAndResequenceBOMActionHandler::HXPackAndResequenceBOMActionHandler(WKF_action_message_t p_msg)\n");
}

HXPackAndResequenceBOMActionHandler::~HXPackAndResequenceBOMActionHandler() {
    JOLV_TRACE("HXPackAndResequenceBOMActionHandler::~HXPackAndResequenceBOMActionHandler()\n");
}

void HXPackAndResequenceBOMActionHandler::init() { initMembers(); }

// The order matters: the task and the message must be set before they are initialised and parsed,
// and the parameters can be read only after parse.
void HXPackAndResequenceBOMActionHandler::initMembers() {
    JOLV_TRACE("HXPackAndResequenceBOMActionHandler::initMembers()\n");
    m_taskUtil.setTask(m_wkfActionMessage.task);
    m_taskUtil.init();
    m_messageParser.setMessage(m_wkfActionMessage);
    m_messageParser.parse();
    const char* depth = m_messageParser.getParameterString("depth", nullptr);
    // "all" becomes depth 0; otherwise the argument is read as a number, with 1 as the default
    // when it is not given.
    m_iDepth = is_all(depth) ? 0 : m_messageParser.getParameterInt("depth", 1);
    m_bSort = is_on(m_messageParser.getParameterString("sort", nullptr));
    m_sLogDatasetName = m_messageParser.getParameterString("log", "JOLV_AH_PACKRESEQUBOM");
    m_sDatasetType = "Text";
    m_iFileType = 4096;
    // Built after the dataset name is known, as the name is passed to it; the operation writes to
    // this file's path and createOrUpdateDataset imports from it.
    m_logFile = std::make_unique<HXTempLogFile>(m_sLogDatasetName);
    JOLV_TRACE("HXPackAndResequenceBOMActionHandler::initMembers()\n");
}

// Turns any exception into a stored error and a general error status, so that a failed run still
// comes back as a plain return code.
int HXPackAndResequenceBOMActionHandler::execute() {
    JOLV_TRACE("HXPackAndResequenceBOMActionHandler::execute()\n");
    int status = 0;
    try {
        status = resequenceAndPackBOM();
    } catch (...) {
        DGN_store_error_s1(DGN_severity_error, kGeneralError, kException);
        JOLV_ERROR("%s", kException);
        status = kGeneralError;
    }
    // m_bLogStored is set only at the end of createOrUpdateDataset, so the user is told of a log
    // only when it really hangs on the job, and only if "inform" asks for it.
    if (m_bLogStored && m_messageParser.getParameterBool("inform", false))
        DGN_store_error_s1(DGN_severity_information, kInformation, kLogStored);
    JOLV_TRACE("HXPackAndResequenceBOMActionHandler::execute()\n");
    return status;
}

// The operation on the window's top line; its log file is closed when it ends.
int HXPackAndResequenceBOMActionHandler::runOperation(tag_t topLine) {
    HXPackAndResequenceBOMOperation operation(topLine, &topLine, 1, m_iDepth, m_bSort, 10);
    operation.setLogFilePathName(m_logFile->path().c_str());
    const int status = operation.execute();
    // The log is closed even when the operation failed, since a refused top line still has a log
    // to store; the answer decides later whether the file is imported.
    m_bLogWritten = operation.closeLog();
    return status;
}

// Top line, rule, operation, rule back and save; the caller closes the window.
int HXPackAndResequenceBOMActionHandler::resequenceInWindow(tag_t window, tag_t revision, tag_t bomView) {
    int status = 0;
    tag_t topLine = 0, formerRule = 0, wantedRule = 0;
    JOLV_TRACED_CALL_SHORT(status, ASB_set_window_top_line(window, 0, revision, bomView, &topLine));
    JOLV_TRACED_CALL_SHORT(status, ASB_ask_window_config_rule(window, &formerRule));
    JOLV_TRACED_CALL_SHORT(status,
                           RVR_find(m_messageParser.getParameterString("rule", "Latest Released; No Working"), &wantedRule));
    // The rule is switched only when both tags are there: without the former rule there would be
    // nothing to set back. Otherwise the operation runs under the rule the window already has.
    bool changed = formerRule != 0 && wantedRule != 0;
    if (changed) {
        status = set_rule(window, wantedRule);
        if (status != 0) return status;
    }
    // Kept apart from status, so that a failed operation does not return before the former rule is
    // set back.
    int result = runOperation(topLine);
    if (changed) {
        status = set_rule(window, formerRule);
        if (status != 0) return status;
    }
    // Decision D-PAR-016: the changed rule is set back first; saved only when nothing failed.
    if (result == 0) JOLV_TRACED_CALL_SHORT(status, ASB_save_window(window));
    return result;
}

int HXPackAndResequenceBOMActionHandler::resequenceAndPackBOM() {
    JOLV_TRACE("HXPackAndResequenceBOMActionHandler::resequenceAndPackBOM()\n");
    tag_t bvr = m_taskUtil.findTargetViewRevision(m_messageParser.getParameterString("bomviewtype", "view"));
    // No target has a view revision of the wanted type: there is nothing to resequence, so the
    // handler ends with success and without a log.
    if (bvr == 0) return 0;
    int status = 0, owners = 0;
    jolv::HpaBlock<tag_t> revisions;
    JOLV_TRACED_CALL_SHORT(status, OCC_list_owning_revs_of_bvr(bvr, &owners, &revisions.slot()));
    tag_t revision = owners == 1 ? revisions[0] : 0;
    // Anything but exactly one owner ends the run before a window is made, with an information
    // message and status 0, so the structure stays untouched.
    if (owners != 1) {
        DGN_store_error_s1(DGN_severity_information, kInformation, kSeveralOwners);
        JOLV_ERROR("%s\n", kSeveralOwners);
        return 0;
    }
    tag_t bomView = 0;
    jolv::OwnedWindow window;  // closed also when the run unwinds
    JOLV_TRACED_CALL_SHORT(status, OCC_ask_bom_view_of_bvr(bvr, &bomView));
    JOLV_TRACED_CALL_SHORT(status, ASB_create_window(&window.tag));
    // Held in its own variable because the close below overwrites status. The exchange there
    // empties the owner before the close, so its destructor does not hold the same window for a
    // second close.
    int result = resequenceInWindow(window.tag, revision, bomView);
    // Decision D-PAR-016: the window is closed on every path after it was made.
    JOLV_TRACED_CALL(status, ASB_close_window(std::exchange(window.tag, NULLTAG)));
    // A failed close counts only when everything before it succeeded.
    if (result == 0) result = status;
    // The log is stored unless a window step failed; a refused top line leaves a log of its header. A log
    // that could not be written whole is not stored: the structure's changes stand all the same.
    // Decision D-PAR-015: the first failure is the result; a refused top line still stores its log.
    bool windowFailed = result != 0 && result != kTopLineNotWritable;
    // For example, a result of kTopLineNotWritable leaves windowFailed false, so the log is stored
    // if it was written whole, and the same code is still returned at the end.
    if (!windowFailed && m_bLogWritten) {
        status = createOrUpdateDataset();
        if (result == 0) result = status;
    }
    JOLV_TRACE("HXPackAndResequenceBOMActionHandler::resequenceAndPackBOM()\n");
    return result;
}

// Imports the log file as a dataset of the job. An earlier log is looked up among the references
// by type and name and handed to the import, so repeated runs in one job do not add another
// reference each time.
int HXPackAndResequenceBOMActionHandler::createOrUpdateDataset() {
    JOLV_TRACE("HXPackAndResequenceBOMActionHandler::createOrUpdateDataset()\n");
    tag_t earlier = m_taskUtil.findReference(m_sDatasetType.c_str(), m_sLogDatasetName.c_str());
    NewDatasetOperation import(m_sLogDatasetName.c_str(), m_sLogDatasetName.c_str(), m_sDatasetType.c_str(),
                               m_sDatasetType.c_str(), m_iFileType, m_logFile->path().c_str(), earlier);
    int status = import.importDataset();
    if (status != 0) return status;
    // Only a dataset without a predecessor is attached; an earlier one was found among the
    // references and is therefore attached already.
    if (earlier == 0) {
        tag_t dataset = import.m_tagNewDataset;
        int type = WKF_reference_attachment;
        JOLV_TRACED_CALL_SHORT(status, WKF_add_attachments(m_taskUtil.getRootTask(), 1, &dataset, &type));
    }
    // Set last, after the import and the attachment, because execute relies on it for its message
    // to the user.
    m_bLogStored = true;
    JOLV_TRACE("HXPackAndResequenceBOMActionHandler::createOrUpdateDataset()\n");
    return 0;
}

JOLV_ACTION_HANDLER_OWN_TRACE(JOLV_AH_PackAndResequenceBom, message) {
    JOLV_TRACE("%s", kHandlerTrace);
    int status = 0;
    // execute catches its own exceptions, but the constructor already parses the arguments and
    // builds the log file; this outer block covers a throw from there, before execute has begun.
    try {
        HXPackAndResequenceBOMActionHandler handler(message);
        status = handler.execute();
    } catch (...) {
        DGN_store_error_s1(DGN_severity_error, kGeneralError, kException);
        JOLV_ERROR("%s", kException);
        status = kGeneralError;
    }
    JOLV_TRACE("%s", kHandlerTrace);
    return status;
}
