// Release levels of a job (its review tasks) and their reviewers: the members of
// the signoffs of a level's "select-signoff-team" subtask. Name buffers hold 129
// bytes. Reviewer arrays are HPA blocks of the caller, sized for every signoff
// found (they may be longer than the count), also after a failure.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// The first review task of that name (exact, case counts); 0 and status 0 when none.
JOLV_C_API int JOLV_find_release_level(tag_t tJob, const char* spReleaseLevelName, tag_t* tReleaseLevel);
// The first started review task, else the first pending one; 0 and an empty name when none.
JOLV_C_API int JOLV_ask_current_release_level(tag_t tJob, tag_t* tReleaseLevel, char* spCurrentReleaseLevelName);
JOLV_C_API int JOLV_ask_current_release_level_name(tag_t tJob, char* spCurrentReleaseLevelName);
// Reviewers of one review task (or of a select-signoff-team subtask given directly)
// whose member type is signoffType (every type for 9999). SignoffsList may be null.
JOLV_C_API int JOLV_ask_task_reviewers(tag_t tReviewTaskOrSubtask, int* iReviewersCount, tag_t** ReviewersList,
                                       int** ReviewerTypeList, tag_t** SignoffsList, int signoffType);
JOLV_C_API int JOLV_ask_reviewers_by_type(tag_t tJob, const char* spReleaseLevelName, int signoffType,
                                          int* p_iReviewerCount, tag_t** p_ReviewersList);
JOLV_C_API int JOLV_ask_reviewers_groupmembers(tag_t tJob, const char* spReleaseLevelName, int* count,
                                               tag_t** members);
JOLV_C_API int JOLV_ask_reviewers_resourcepools(tag_t tJob, const char* spReleaseLevelName, int* count,
                                                tag_t** pools);
// Every signoff member of the named level's select-signoff-team subtask, whatever its type.
JOLV_C_API int JOLV_ask_reviewers(tag_t tJob, const char* spReleaseLevelName, int* count, tag_t** members);
