// Error reporting over the platform's error stack and the log extensions.
#pragma once
#include <jolv/jolv_export.h>
#include <jolv/jolv_log.h>

#include <velmora/base.h>

#include <stdarg.h>
#include <stdio.h>

// Longest message of the extended logger and of OutputError; longer ones are cut.
#define JOLV_EXT_MESSAGE_SIZE 4000

// Logs "--%s--\n" with the text of the newest error-stack entry of the code,
// else the platform's standard text of the code.
JOLV_C_API void JOLV_ReportLastQdkError(int code);

// Logs the error stack, oldest entry first, unless status is 0; returns the
// status of the error-stack query (0 for status 0).
JOLV_C_API int JOLV_list_errors(int status);

// The logger with the platform's system log as a third output.
JOLV_C_API void vJOLV_LOG_EXT(int level, bool forceTimestamp, const char* format, va_list args);
JOLV_C_API void JOLV_LOG_EXT(int level, bool forceTimestamp, const char* format, ...) JOLV_PRINTF_LIKE(3, 4);
JOLV_C_API void JOLV_ERROR_EXT(const char* format, ...) JOLV_PRINTF_LIKE(1, 2);
JOLV_C_API void JOLV_WARNING_EXT(const char* format, ...) JOLV_PRINTF_LIKE(1, 2);
JOLV_C_API void JOLV_TRACE_EXT(const char* format, ...) JOLV_PRINTF_LIKE(1, 2);

// Traces the format (one "%s") filled with the tag's persistent id.
JOLV_C_API void JOLV_TRACE_TAG(const char* format, tag_t tag);

// toStream: prints the message on the stream (standard error for none) and returns 0.
// Otherwise pushes it (one trailing line end removed) onto the error stack with
// the code and severity and returns the status of the push.
JOLV_API int OutputError(bool toStream, int code, int severity, FILE* stream, const char* format, ...)
    JOLV_PRINTF_LIKE(5, 6);

// Prints the library's banner once per process.
JOLV_C_API void JOLV_Version(void);
