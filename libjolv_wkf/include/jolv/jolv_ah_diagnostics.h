// The diagnostics handler (JOLV-AH-outputDiagnostics): writes the platform's error stack into the log at
// trace level, newest entry first, and clears it with -clear_errors. Always 0.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API int JOLV_AH_outputDiagnostics(WKF_action_message_t msg);
