// The status manager on one object in one pass: its section, the skip rule, the checks of the test
// pass, the traversal keys and the object's own actions (forms, datasets, purge and release status in
// the attribute pass, the workflow in the action pass).
#include "jolv_statmgr.hpp"

#include "jolv_list_entries.hpp"

#include <jolv/jolv_forms.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_status.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/cko.h>
#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/grd.h>
#include <velmora/prv.h>
#include <velmora/vl.h>

#include <string>

using namespace jolv::statmgr;

namespace {

bool IsBomLine(const char* type) { return jolv::iequals(type, "BOMLine"); }

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// PrevReleaseStatus: empty allows only an object without status; otherwise its latest status (a
// substring of the value), or "none" in the value for an object without status.
bool ChangeAllowed(const std::string& allowed, const char* latest) {
    if (allowed.empty()) return *latest == '\0';
    return *latest ? Contains(allowed, latest) : Contains(allowed, "none");
}

std::string NameOf(tag_t object) {
    char name[ELM_name_size + 1] = "";
    int status = 0;
    JOLV_TRACED_CALL(status, ELM_ask_name(object, name));
    return name;
}

}  // namespace

CJOLV_StatusManager::CJOLV_StatusManager(const char* processName)
    : m_cProcessName(processName ? processName : ""),
      m_cPrivilegName(StatusManagerValue("GLOBAL", "PrivilegName", "CHANGE")) {}

CJOLV_StatusManager::~CJOLV_StatusManager() {
    delete pStatus;
    delete pStatus2;
}

int CJOLV_StatusManager::Refuse(int code) {
    m_bActive = 0;
    return code;
}

int CJOLV_StatusManager::Process(const char* cObjType, tag_t tagObj, int iRekursion, int bTestOnly,
                                 const char* pcOldPrefix) {
    if (depth_ > 0) return ProcessObject(cObjType, tagObj, iRekursion, bTestOnly, pcOldPrefix);
    // The start object of the pass: any other failure ends the pass, so a workflow that could not be
    // started before it is the first failure.
    firstJobFailure_ = 0;
    const int status = ProcessObject(cObjType, tagObj, iRekursion, bTestOnly, pcOldPrefix);
    // Decision D-SE-060: a failing StartJob is the pass's status, never the run's 0.
    return firstJobFailure_ != 0 ? firstJobFailure_ : status;
}

int CJOLV_StatusManager::ProcessObject(const char* cObjType, tag_t tagObj, int iRekursion, int bTestOnly,
                                       const char* pcOldPrefix) {
    if (!m_bActive) return 0;
    const std::string section = m_cProcessName + "_" + (pcOldPrefix ? pcOldPrefix : "") + (cObjType ? cObjType : "");
    // Met again in this pass with its mode, or after a run with every mode (which covers the others).
    const bool coveredByAll = processed_.count({bTestOnly, section, tagObj, JOLV_STATMGR_CHANGEALL}) > 0;
    if (coveredByAll || !processed_.insert({bTestOnly, section, tagObj, iRekursion}).second) {
        JOLV_TRACE("### Already processed:%s %d ###\n", section.c_str(), static_cast<int>(tagObj));
        return 0;
    }
    const bool bomLine = IsBomLine(cObjType);
    int status = 0;
    char latest[JOLV_STATUS_NAME_SIZE + 1] = "";
    if (!bomLine) JOLV_TRACED_CALL_SHORT(status, JOLV_ask_latest_status(tagObj, latest));
    JOLV_TRACE("### Process on:%s LastStat:%s ###\n", section.c_str(), latest);
    const std::string skip = StatusManagerValue(section, "DoNothingOnReleaseStatus");
    if (!skip.empty() && *latest && bTestOnly != kPassAction && Contains(skip, latest)) {
        JOLV_TRACE("   Skip Process on:%s Status:%s\n", section.c_str(), latest);
        return 0;
    }
    if (bTestOnly == kPassTest && !bomLine) {
        const bool older = pcOldPrefix && std::string(pcOldPrefix) == "Old_";
        if (int refused = CheckTestPass(section, cObjType, tagObj, latest, older)) return refused;
    }
    if (iRekursion != JOLV_STATMGR_CHANGENOREK) {
        JOLV_TRACED_CALL_SHORT(status,
                               ChangeRel(section.c_str(), tagObj, JOLV_STATMGR_CHANGENOREK, bTestOnly, pcOldPrefix));
        if (iRekursion != JOLV_STATMGR_CHANGEBACK)
            JOLV_TRACED_CALL_SHORT(
                status, ChangeRel(section.c_str(), tagObj, JOLV_STATMGR_CHANGEFORFARD, bTestOnly, pcOldPrefix));
    }
    if (bTestOnly == kPassAction) {
        StartJobAndGoOn(tagObj, section);
    } else if (bTestOnly == kPassAttribute && !bomLine) {
        SetAttributes(section.c_str(), tagObj);
        DeleteDatasets(section.c_str(), tagObj);
        if (GetStatusManagerIniInt(section.c_str(), "Purge", 0) == 1)
            JOLV_TRACED_CALL_SHORT(status, DSK_purge_dataset_revs(tagObj));
        if (int failed = SetReleaseState(section, tagObj)) return failed;
    }
    if (iRekursion == JOLV_STATMGR_CHANGEBACK || iRekursion == JOLV_STATMGR_CHANGEALL) {
        JOLV_TRACED_CALL_SHORT(status,
                               ChangeRel(section.c_str(), tagObj, JOLV_STATMGR_CHANGEBACK, bTestOnly, pcOldPrefix));
    }
    return status;
}

// An older revision (and what its keys reach) gets only the checks the attribute pass meets: check-out,
// modifiability and privilege, not PrevReleaseStatus or CheckNeedFields.
int CJOLV_StatusManager::CheckTestPass(const std::string& section, const char* cObjType, tag_t tagObj,
                                       const char* latest, bool older) {
    int status = 0;
    if (!older && !ChangeAllowed(StatusManagerValue(section, "PrevReleaseStatus"), latest)) {
        const std::string next = StatusManagerValue(section, "SetReleaseState");
        JOLV_ERROR("Change of Release Status from %s to %s not allowed.\n", latest, next.c_str());
        return Refuse(kStatusNotAllowed);
    }
    logical checkedOut = false;
    JOLV_TRACED_CALL_SHORT(status, CKO_is_checked_out(tagObj, &checkedOut));
    if (checkedOut) {
        JOLV_ERROR("Frg prozess fail: %s %s is checked out\n", cObjType, NameOf(tagObj).c_str());
        return Refuse(kStatusCheckedOut);
    }
    logical granted = false;
    if (CKO_assert_object_modifiable(tagObj) != 0) {
        JOLV_ERROR("Object is checked out by other user\n");
    } else {
        const std::string privilege = StatusManagerValue(section, "PrivilegName", m_cPrivilegName.c_str());
        JOLV_TRACED_CALL_SHORT(status, GRD_check_privilege(tagObj, privilege.c_str(), &granted));
    }
    if (!granted) {
        JOLV_ERROR("You have not change privilege on %s %s\n", cObjType, NameOf(tagObj).c_str());
        return Refuse(kNoPrivilege);
    }
    if (!older) {
        if (int missing = CheckNeedFields(section.c_str(), cObjType, tagObj)) return Refuse(missing);
    }
    return CheckDatasetsToDelete(section, tagObj);
}

int CJOLV_StatusManager::CheckNeedFields(const char* cSection, const char* /*cObjType*/, tag_t tagObj) {
    const std::string fields = StatusManagerValue(cSection, "CheckNeedFields");
    if (JOLV_ListEntries(fields.c_str()).empty()) return 0;
    JOLV_TRACE("CJOLV_StatusManager::CheckNeedFields=%s CheckNeedFields=%s\n", cSection, fields.c_str());
    int status = 0;
    tag_t form = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, JOLV_GetMasterForm(tagObj, &form));
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(form, false));
    for (const std::string& field : JOLV_ListEntries(fields.c_str())) {
        char value[241] = "";
        int length = 0;
        JOLV_TRACED_CALL_SHORT(status, JOLV_FRM_ask_value(form, field.c_str(), 240, value, &length));
        if (length == 0) return kNeedFieldEmpty;
    }
    return 0;
}

int CJOLV_StatusManager::SetReleaseState(const std::string& section, tag_t tagObj) {
    const std::string name = StatusManagerValue(section, "SetReleaseState");
    if (name.empty()) return 0;
    int status = 0;
    for (CJOLV_Status1** shared : {&pStatus, &pStatus2}) {
        if (!*shared) *shared = new CJOLV_Status1(name.c_str());
        if (name == (*shared)->State()) {
            JOLV_TRACED_CALL_SHORT(status, (*shared)->Set(tagObj));
            return 0;
        }
    }
    JOLV_WARNING("More than 2 ReleaseState defined in process");
    CJOLV_Status1 temporary(name.c_str());
    // Decision D-SE-060: the temporary status's Set goes through the wrapper and ends Process with its status.
    JOLV_TRACED_CALL_SHORT(status, temporary.Set(tagObj));
    return 0;
}
