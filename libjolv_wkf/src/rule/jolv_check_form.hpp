// The field check of the form and object check handlers: settings, one target, the error
// dataset on the job and the attributes a class adds beyond the standard item classes.
#pragma once
#include <velmora/base.h>
#include <velmora/wkf.h>

#include <string>

// Longest text of the settings; longer values are cut.
constexpr size_t kCheckFieldsTextMax = 128;

struct CheckFieldsArguments {
    bool lAliasGiven = false;
    bool lMust = false;
    bool lOnlyItemOrRev = false;
    bool lStop = true;
    bool lCheckTypeItem = false;
    bool iIsMasterForm = false;
    bool lOnlyForRevGiven = false;
    bool lOutputToFile = true;
    bool lRegex = false;
    int iDatasetTo = 3;  // 1 the target, 2 the target's item, 3 the job
    std::string szObjToCheckType;
    std::string szAlias;
    std::string szDatasetType;
    std::string szReference;
    std::string szOnlyForRev;
    // The run's private directory that holds the error file ("" when none could be made).
    std::string szTmpDir;
};

WKF_decision_t JOLV_RH_check_fields_internal(WKF_rule_message_t msg, const char* handlerName, bool formMode);
// The target's decision; *failure is set when a failure was reported.
WKF_decision_t ProcessTargetObject(tag_t target, CheckFieldsArguments args, bool datasetMode, tag_t job,
                                   bool formMode, bool* failure);
int AddDatasetToJob(tag_t job, const char* filePath, const char* datasetName);
// HPA copies in an HPA array, which the caller frees (each name, then the array).
int GetAllNonOOTBAttributes(tag_t object, int* count, char*** names);
