// Logging and trace of the whole suite: one log file per process, three
// thresholds (file, console, system log), seven levels and an indentation depth.
#pragma once
#include <jolv/jolv_export.h>
#include <stdarg.h>

enum {
    JOLV_LEVEL_TRACE = 1,
    JOLV_LEVEL_DEBUG = 2,
    JOLV_LEVEL_WARNING = 3,
    JOLV_LEVEL_ERROR = 4,
    JOLV_LEVEL_CRERROR = 5,
    JOLV_LEVEL_PRINTLOG = 6,
    JOLV_LEVEL_PRINT_VERINFO = 7
};

#define JOLV_PRINTF_LIKE(f, a) __attribute__((format(printf, f, a)))

JOLV_C_API void vJOLV_LOG(int level, bool forceTimestamp, const char* format, va_list args);
JOLV_C_API void JOLV_LOG(int level, bool forceTimestamp, const char* format, ...) JOLV_PRINTF_LIKE(3, 4);
JOLV_C_API void JOLV_TRACE(const char* format, ...) JOLV_PRINTF_LIKE(1, 2);
JOLV_C_API void JOLV_DEBUG(const char* format, ...) JOLV_PRINTF_LIKE(1, 2);
JOLV_C_API void JOLV_WARNING(const char* format, ...) JOLV_PRINTF_LIKE(1, 2);
JOLV_C_API void JOLV_ERROR(const char* format, ...) JOLV_PRINTF_LIKE(1, 2);
JOLV_C_API void JOLV_CRERROR(const char* format, ...) JOLV_PRINTF_LIKE(1, 2);
JOLV_C_API void JOLV_PRINTLOG(const char* format, ...) JOLV_PRINTF_LIKE(1, 2);
JOLV_C_API void JOLV_PRINT_VERINFO(const char* format, ...) JOLV_PRINTF_LIKE(1, 2);
JOLV_C_API void JOLV_PRINT_AND_LOG(const char* format, ...) JOLV_PRINTF_LIKE(1, 2);

JOLV_C_API void JOLV_SetLogLevel(int value);
JOLV_C_API void JOLV_SetLogLevelStdOut(int value);
JOLV_C_API void JOLV_SetLogLevelSyslog(int value);
JOLV_C_API int JOLV_GetLogLevel(void);
JOLV_C_API int JOLV_GetLogLevelStdOut(void);
JOLV_C_API int JOLV_GetLogLevelSyslog(void);
// Whether a trace line would be written now, to the log file or the console. Before the logger is set up
// (its file threshold is read from the environment with the first line) the file's answer is
// beforeSetUp: true for a caller whose first line is to set the logger up, false for one that would only
// trace at a level set already.
JOLV_C_API bool JOLV_TraceLinesWritten(bool beforeSetUp);
JOLV_C_API void JOLV_SetLogTimestamp(bool on);
JOLV_C_API void JOLV_SetPrintVerInfo(bool on);
JOLV_C_API void JOLV_SetPrintVerInfoStdOut(bool on);
JOLV_C_API void JOLV_SetApplName(const char* name);
JOLV_C_API void JOLV_SetCustName(const char* name);
JOLV_C_API void JOLV_SetProdName(const char* name);
// Path of the last attempt to open the log file, null before it; owned by the logger.
JOLV_C_API const char* JOLV_GetLogFilePath(void);
JOLV_C_API void JOLV_IncTraceSpaces(void);
JOLV_C_API void JOLV_DecTraceSpaces(void);
// The indentation depth itself: a door reads it at its entry and sets it back when its guard caught an
// exception, so that the frames the exception unwound leave no indentation behind.
JOLV_C_API int JOLV_GetTraceSpaces(void);
JOLV_C_API void JOLV_SetTraceSpaces(int depth);

// Version of the base tool library, shown in the log-file header.
#define JOLV_BASETOOL_VERSION "V11.2.2.1"
