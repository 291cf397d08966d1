// Error reporting over the platform's error stack and the log extensions.
#pragma once
#include <jolv/jolv_export.h>

// Logs "--%s--\n" with the text of the newest error-stack entry of the code,
// else the platform's standard text of the code.
JOLV_C_API void JOLV_ReportLastQdkError(int code);
