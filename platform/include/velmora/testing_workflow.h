/* Test control of the stand-in: process templates, jobs, tasks, attachments, signoffs, resource pools. */
#ifndef VELMORA_TESTING_WORKFLOW_H
#define VELMORA_TESTING_WORKFLOW_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
VL_EXTERN_C_END

#endif
