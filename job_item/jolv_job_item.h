// Job items: an item of type QUAVJob whose master form carries a job's settings for an
// outside job processor and whose revision is related to the workflow job and to the item
// revisions the job is about. One unit, built into libjolv_wkf (which exports it) and
// libjolv_se (hidden there).
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

#ifdef JOLV_JOB_ITEM_EXPORT
#define JOLV_JOB_ITEM_API JOLV_C_API
#else
#define JOLV_JOB_ITEM_API JOLV_C
#endif

// Own status: a half-made job item was deleted (pushed with the job item's id).
#define JOLV_DELETE_JOLVJOB 919400

JOLV_JOB_ITEM_API int JOLV_createJobItem(int objectCount, const tag_t* objects, tag_t job, const char* queueName,
                                         const char* typeList, logical allTypes, logical targetFlag,
                                         const char* relation, const char* jobType, const char* options,
                                         const char* user, const char* status, const char* owner,
                                         const char* group);
