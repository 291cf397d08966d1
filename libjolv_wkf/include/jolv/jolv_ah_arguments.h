// Helpers for action handlers of any module: one named argument of the handler's
// call, or the workflow job with its target attachments.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

// Own statuses: a required argument is missing (pushed with its name); a value is
// longer than allowed (pushed with the name and the value).
#define JOLV_AH_OPTION_NOT_DEFINED 919239
#define JOLV_AH_ARGUMENT_TOO_LONG 919243

// The keyword-substituted value of the argument "-name" (compared whole, case counts; the
// first one wins) into value (256 characters and the terminator); 0 with value unchanged
// when it is missing and not required.
JOLV_C_API int JOLV_getAHHandlerArgument(WKF_action_message_t* msg, const char* name, char* value, logical required);
// The same with a value of at most maxLength characters (value holds maxLength + 1).
JOLV_C_API int JOLV_getAHHandlerArgument2(WKF_action_message_t* msg, const char* name, char* value, logical required,
                                          int maxLength);
// The job of the handler's task and its targets (HPA array, the caller's); 33030 without
// targets; no array is handed out when a target's type or class cannot be asked.
JOLV_C_API int JOLV_getAHTargetObjects(WKF_action_message_t* msg, tag_t* job, int* count, tag_t** targets);
