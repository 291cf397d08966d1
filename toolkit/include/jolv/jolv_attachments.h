// Attachments of workflow tasks.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// Pseudo attachment types above this stand for the task's job itself.
#define JOLV_JOB_PSEUDO_ATTACHMENT 1000

// The task's attachments of each listed type in turn, one list in the order of the
// types (a type above 1000: the task's job). Nothing is merged: a type listed twice
// comes twice. The HPA list is the caller's, also when the status is not 0.
JOLV_API int JOLV_GetWorkflowAttachments(tag_t tTask, int typeCount, int types[], int* count, tag_t** list);
