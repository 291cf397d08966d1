// Condition tasks of a job by name and their results; the refresh of a whole job.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

#define JOLV_QDKWKF_CONDITION_RESULT_TRUE 1
#define JOLV_QDKWKF_CONDITION_RESULT_FALSE 0

// The first condition task of the job with exactly that name; 0 (status 0) when none.
JOLV_C_API int JOLV_get_condition_task_by_name(tag_t job, const char* name, tag_t* task);
// Locks, sets, saves and releases the task; the release always runs. The first
// failure of the four is returned, so a result that was not set is never reported as set.
JOLV_C_API int JOLV_set_condition_task_result(tag_t condition_task, int result);
// 33080 when the job has no condition task of that name.
JOLV_C_API int JOLV_set_named_condition_task_result(tag_t tJob, const char* szConditionTaskName, int result);
// Re-reads the signoffs of every unfinished level task, the targets, references and
// release statuses of the job (each only where loading fails), then the whole job.
JOLV_C_API int JOLV_refresh_entire_job(tag_t tJob);
