// The helpers of the multi-check: its two preferences, one configured check, the condition task result,
// the error-stack copy and the growable text list (which the attachment export uses too).
#pragma once
#include <velmora/base.h>
#include <velmora/wkf.h>

#include <string>
#include <vector>

// One value of JOLV_RH_MULTI_FCTS: function;module[;display name[;location]].
struct FunctionDefinition {
    std::string function, module, displayName, location;
};
// One value of JOLV_RH_MULTI_CHECK_CONFIGS: keyword;function[;argument preference[;condition task[;go[;no-go]]]].
struct CheckConfiguration {
    std::string keyword, function, argumentPreference;
    bool hasConditionTask = false;
    std::string conditionTask, goValue, nogoValue;
};

// HPA copies in an HPA array with room for capacity + 1 entries; the caller frees each text and the array.
struct StringList {
    int capacity = 0;
    int count = 0;
    char** texts = nullptr;
};

int GetFctListFromPref(std::vector<FunctionDefinition>* definitions);
int GetCheckConfigFromPref(std::vector<CheckConfiguration>* checks);
WKF_decision_t RunConfiguredCheck(tag_t job, WKF_rule_message_t msg, const CheckConfiguration& check,
                                  const std::vector<FunctionDefinition>& definitions, bool* passed, int* index);
int SetDecisionAsConditionResult(tag_t job, const char* taskName, const char* goValue, const char* nogoValue,
                                 WKF_decision_t* decision);
int CopyErrorsIntoList(StringList* list, int leave);
int GetErrorCount(int* count);
// An empty or absent text adds nothing; 0, or 2002 when memory is exhausted.
int AddToStringList(const char* text, StringList* list, bool* added, bool duplicatesAllowed, bool sorted);
