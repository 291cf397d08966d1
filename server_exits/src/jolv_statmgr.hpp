// The status manager: a named status process run on one object and the objects configured around it
// (jolv_statmgr_*.cpp), every rule read from jolv_statusmanager.ini in the configuration directory.
#pragma once
#include <jolv/jolv_codes.h>
#include <jolv/jolv_se_status.h>

#include <velmora/base.h>
#include <velmora/lnk.h>

#include <set>
#include <string>
#include <tuple>

// Traversal modes: the key an object follows (ChangeForward, ChangeBack, ChangeNoRek), or all of them.
#define JOLV_STATMGR_CHANGEFORFARD 0
#define JOLV_STATMGR_CHANGEBACK 1
#define JOLV_STATMGR_CHANGENOREK 2
#define JOLV_STATMGR_CHANGEALL 3

namespace jolv::statmgr {
using jolv::code::kNoPrivilege;
using jolv::code::kTypeNotSelected;
using jolv::code::kStatusNotAllowed;
using jolv::code::kNeedFieldEmpty;
using jolv::code::kStatusCheckedOut;
constexpr int kCheckedOut = kStatusCheckedOut;  // the name the status manager's tests use
constexpr int kPassTest = 1, kPassAttribute = 0, kPassAction = 2;
constexpr size_t kValueSize = 1024;  // a value holds at most 1023 characters
}  // namespace jolv::statmgr

// The ini file's path: the configuration directory, "/", "jolv_statusmanager.ini"; made once per process.
const char* GetStatusManagerIniPath();
// The value (at most 1023 characters) or the default into out (at least 1024 characters).
void GetStatusManagerIniString(const char* section, const char* key, char* out, const char* defaultValue);
int GetStatusManagerIniInt(const char* section, const char* key, int defaultValue);

class CJOLV_StatusManager {
public:
    explicit CJOLV_StatusManager(const char* processName);
    virtual ~CJOLV_StatusManager();
    CJOLV_StatusManager(const CJOLV_StatusManager&) = delete;
    CJOLV_StatusManager& operator=(const CJOLV_StatusManager&) = delete;

    // The type gate ([SelectELO], the object's own or a parent type) and the three passes.
    int ManageStatus(tag_t tagObj, const char* cObjType);
    // One object in one pass (1 test, 0 attribute, 2 action) with the traversal mode and section prefix. On
    // the start object of a pass (no traversal above it) the status is the pass's: a workflow that could
    // not be started, when it came before every other failure.
    int Process(const char* cObjType, tag_t tagObj, int iRekursion, int bTestOnly, const char* pcOldPrefix);
    // The objects the key of the mode (0, 1, 2) of the section leads to, each processed in the pass.
    int ChangeRel(const char* cSection, tag_t tagObj, int iRekursion, int bTestOnly, const char* pcOldPrefix);
    int CheckNeedFields(const char* cSection, const char* cObjType, tag_t tagObj);
    int SetAttributes(const char* cSection, tag_t tagObj);
    int SetDefaultValuesByForm1(const char* cNextSection, tag_t tagObj, tag_t tagForm);
    int DeleteDatasets(const char* cSection, tag_t tagObj);
    // Unlinks and deletes a dataset secondary of the relation record (other objects keep their relation).
    int DeleteDatasetRelation(const LNK_relation_t& relation);
    int StartJob(tag_t tagObj, const char* cSection);

    CJOLV_Status1* pStatus = nullptr;
    CJOLV_Status1* pStatus2 = nullptr;
    unsigned char m_bActive = 0;
    std::string m_cProcessName;
    std::string m_cPrivilegName;

private:
    int CheckTestPass(const std::string& section, const char* cObjType, tag_t tagObj, const char* latest,
                      bool older);
    int CheckDatasetsToDelete(const std::string& section, tag_t tagObj);
    int Refuse(int code);
    int ProcessObject(const char* cObjType, tag_t tagObj, int iRekursion, int bTestOnly, const char* pcOldPrefix);
    void StartJobAndGoOn(tag_t tagObj, const std::string& section);
    int SetReleaseState(const std::string& section, tag_t tagObj);
    int FollowEntry(tag_t tagObj, const std::string& entry, int iRekursion, int bTestOnly, const char* pcOldPrefix);
    int ProcessReached(const std::string& typePart, tag_t object, int iRekursion, int bTestOnly,
                       const char* pcOldPrefix);

    // What a pass has processed: (section, object, mode), so no object runs twice in one pass.
    std::set<std::tuple<int, std::string, tag_t, int>> processed_;
    int depth_ = 0;  // nested ChangeRel levels
    int firstJobFailure_ = 0;  // the status of the pass's first workflow that could not be started
};

// The value of the key of the section (at most 1023 characters; the default when missing).
std::string StatusManagerValue(const std::string& section, const char* key, const char* defaultValue = "");
