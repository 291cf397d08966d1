// The dispatcher continuation's questions about a request state (its configured action, whether it
// counts as failed, successful or pending) and the search for the other live requests of a job.
#pragma once
#include <velmora/base.h>

// The preference of the state rows.
#define JOLV_PREF_DISPATCHER_CONFIG "JOLV_DISPATCHER_STATE_POST_ACTION"

// State types of ClassifyState.
constexpr int kStatePending = 0;
constexpr int kStateSuccessful = 1;
constexpr int kStateError = 2;

// Looks the state up in the rows of JOLV_DISPATCHER_STATE_POST_ACTION (the table is built when it holds
// no row). Every output is cleared first; a direct row sets *direct and the action on error, a request row
// provider, service and the arguments (HPA copies, an array only when there are any); a found row *found
// and *errorState. The last failing status of reading, splitting or classifying, else 0.
int GetConfigFromPref(const char* szState, char** provider, char** service, char** actionOnError, int* argCount,
                      char*** argList, bool* direct, bool* found, bool* errorState);
// ERROR (TS_unsuccessful_states), SUCCESSFUL (TS_successful_states) or PENDING; the status of reading the
// lists (0 from the cache).
int ClassifyState(const char* szState, int* stateType);

// The job's other live dispatcher requests: by the argument name and value when both are given (the value
// compared with every argument value of a request, case aside), else those whose primary (or secondary)
// objects take part in the root task; requests in the state "DELETe" and the tags to leave out never.
// *list (HPA) has one slot per row of the enquiry, the first *count hold the requests.
int GetJobRequests(tag_t rootTask, bool viaPrimary, const char* argName, const char* argValue, int* count,
                   tag_t** list, int excludeCount, const tag_t* exclude);

// Decides the job's task by the action word (none/"no", "approve", "reject", "delete", "complete",
// "comment"; any other word: no decision) through the decision core; the root task is not used.
int ProcessJobDirectly(tag_t tJob, tag_t tRootTask, tag_t tGivenTask, const char* action, const char* szComment);
