// Utilities for workflow handlers: target report, release through a temporary
// process, job deletion, the user and date of a handler's task, filing targets.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>
#include <velmora/wkf.h>

#include <cstdio>

// For rule handlers: the job of the message's task and its targets; 33030 without target.
JOLV_C_API int JOLV_getRHTargetObjects(WKF_rule_message_t msg, tag_t* job, int* count, tag_t** targets);
// Writes "%-25s %-25s %-25s\n" (revision id string, dataset type, dataset name) for every
// dataset attached to a target revision of the job into the caller's open stream.
JOLV_C_API int JOLV_HasTargetADrawing(tag_t jobtag, FILE** file);
// Appends the current time (seconds since 1970, decimal) to szJobName, which must have
// room for 20 more characters, starts a process of the template with the objects as
// targets and deletes it again. 1 when the process cannot be created or deleted.
JOLV_C_API int JOLV_addReleaseStatusWithTmpJob(int ObjCount, tag_t* ObjectList, char* szJobName,
                                               const char* szProcedureName);
// A job that does not exist is no error.
JOLV_C_API int JOLV_deleteJob(tag_t tJob);
// The user (id into 33 bytes, and tag) and signoff date for the handler's task.
JOLV_C_API int JOLV_getJobInfo(WKF_action_message_t msg, char* sUserName, date_s* p_dSignOffDate, tag_t* p_user_tag);
// Inserts the job's targets into the first folder of that name; without one, the
// folder is created (and nothing inserted). 1 for an empty name or a failed insert.
JOLV_C_API int JOLV_moveTargetToFolder(tag_t job, const char* fl_name, const char* description);
