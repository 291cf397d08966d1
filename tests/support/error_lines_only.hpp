// The log file kept small while a test limits the size of the files its process may write (the limit holds
// the log file too): only error lines reach the log, and log_size() tells the room the log needs.
#pragma once
#include <jolv/jolv_log.h>

#include <sys/stat.h>
#include <sys/types.h>

namespace jolvtest {

// The size of the log file now (0 before it was opened).
inline off_t log_size() {
    struct stat st;
    const char* path = JOLV_GetLogFilePath();
    return path && stat(path, &st) == 0 ? st.st_size : 0;
}

// While it lives only error lines reach the log file and the console; the thresholds are set back after.
class ErrorLinesOnly {
public:
    ErrorLinesOnly() : file_(JOLV_GetLogLevel()), console_(JOLV_GetLogLevelStdOut()) {
        JOLV_SetLogLevel(JOLV_LEVEL_ERROR);
        JOLV_SetLogLevelStdOut(9);
    }
    ErrorLinesOnly(const ErrorLinesOnly&) = delete;
    ErrorLinesOnly& operator=(const ErrorLinesOnly&) = delete;
    ~ErrorLinesOnly() {
        JOLV_SetLogLevel(file_);
        JOLV_SetLogLevelStdOut(console_);
    }

private:
    int file_, console_;
};

}  // namespace jolvtest
