// The suite's logger. All state is process-wide and never reset.
#include <jolv/jolv_log.h>

#include <jolv/jolv_guard.h>
#include <jolv/jolv_helpers.h>

#include "env.hpp"
#include "text.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kUninitialised = -3;
constexpr size_t kStoreSize = 112;      // fixed stores of the prefixes and the product name
// Decision D-BT-002: a prefix name is cut to 110 before its "_", a product name to 111, a log path to 1024.
constexpr size_t kMaxPrefixName = 110;  // the name before its "_"
constexpr size_t kMaxPathLength = 1024;
constexpr const char* kDefaultCustomer = "JOLV_";
constexpr const char* kDefaultProduct = "VL Brisel Kestrum";

struct LoggerState {
    int file_threshold = kUninitialised;
    int console_threshold = 4;
    int syslog_threshold = kUninitialised;
    bool timestamps = false;
    bool print_version = false;
    bool version_to_console = false;
    int trace_depth = 0;
    char appl_prefix[kStoreSize] = "vlserver_";
    char cust_prefix[kStoreSize] = "JOLV_";
    char product[kStoreSize] = "VL Brisel Kestrum";
    char path[kMaxPathLength + 1] = "";
    bool path_built = false;
    FILE* file = nullptr;
    bool opening = false;  // the open step is running: no further attempt
};

LoggerState& state() {
    static LoggerState s;
    return s;
}

int at_least_one(int v) { return v < 1 ? 1 : v; }

void set_prefix(char* store, const char* name) {
    std::string value = jolv::cut_text(name, kMaxPrefixName) + "_";
    jolv::copy_bounded(store, kStoreSize, value.c_str());
}

bool config_variables_set() { return jolv::env_is_set("JOLV_CONFIG") || jolv::env_is_set("JOLV_LOCAL"); }

void initialise_from_environment() {
    JOLV_SetLogLevel(jolv::env_int("JOLV_LOG_LEVEL", 4));
    JOLV_SetLogLevelStdOut(jolv::env_int("JOLV_LOG_LEVEL_STDOUT", 4));
    JOLV_SetLogLevelSyslog(jolv::env_int("JOLV_LOG_LEVEL_SYSLOG", 4));
    const char* ts = std::getenv("JOLV_LOG_TIMESTAMP");
    if (ts && (ts[0] == 'y' || ts[0] == 'Y' || ts[0] == '1')) state().timestamps = true;
    if (jolv::env_is_set("JOLV_VERSION")) state().print_version = true;
    if (jolv::env_is_set("JOLV_VERSION_STDOUT")) state().version_to_console = true;
}

std::string log_directory() {
    const char* dir = jolv::first_env({"VL_TMP_DIR", "TEMP", "TMP"});
    if (dir) return dir;
    const char* root = std::getenv("SystemRoot");
    if (root) return std::string(root) + "/temp";
    return "/tmp";
}

void build_path() {
    LoggerState& s = state();
    std::string path = log_directory() + "/" + s.appl_prefix + s.cust_prefix + std::to_string(getpid()) + ".log";
    jolv::copy_bounded(s.path, sizeof s.path, path.c_str());
    s.path_built = true;
}

void write_header() {
    LoggerState& s = state();
    JOLV_LOG(JOLV_LEVEL_PRINT_VERINFO, false, "  ### %s Log-File ###\n\n", s.product);
    JOLV_LOG(JOLV_LEVEL_PRINT_VERINFO, false, "  %s Session-LogFile %s\n", s.product, s.path);
    JOLV_LOG(JOLV_LEVEL_PRINT_VERINFO, false, "\n");
    JOLV_LOG(JOLV_LEVEL_PRINT_VERINFO, false, "  JOLV Base-Tool                     (%s)  %s %s\n", JOLV_BASETOOL_VERSION,
             __DATE__, __TIME__);
    JOLV_LOG(JOLV_LEVEL_PRINT_VERINFO, false, "\n");
}

// From now on every line goes to the file's end, wherever that is: a rotation that copies the log and
// truncates it under the open stream (logrotate's copytruncate) then gets the next line at the start of
// the emptied file, not at the old offset behind a hole of NUL bytes. The file was truncated when opened.
void append_from_now(FILE* file) {
    const int flags = fcntl(fileno(file), F_GETFL);
    // Decision D-BT-006: O_APPEND after the truncation, so a copytruncate rotation leaves no hole.
    if (flags >= 0) (void)fcntl(fileno(file), F_SETFL, flags | O_APPEND);
}

void open_log_file() {
    LoggerState& s = state();
    s.opening = true;
    build_path();
    // Decision D-BT-007: the log's folder is shared: no link followed, only the process's own file emptied.
    s.file = JOLV_Open_File_No_Link(s.path, 0644);  // the folder is shared: a link there is not followed
    if (s.file) append_from_now(s.file);
    if (!s.file) JOLV_LOG(JOLV_LEVEL_ERROR, true, "Can't open %s-Session-LogFile %s\n", s.product, s.path);
    write_header();
    s.opening = false;
}

// Writes the line through to the file: false when the write or the flush failed (the stream's error is
// cleared again, so that the next line tries anew).
bool write_log_line(FILE* file, const std::string& line) {
    const bool ok = std::fputs(line.c_str(), file) >= 0 && std::fflush(file) == 0;
    if (!ok) std::clearerr(file);
    return ok;
}

std::string stamped_line(const std::string& indent, const char* text, bool stamp) {
    if (!stamp) return indent + text;
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%04d/%02d/%02d-%02d:%02d:%02d UTC - ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return indent + prefix + text;
}

// Formats and writes one line where the thresholds send it; throws when memory runs out.
void write_formatted(int level, bool forceTimestamp, const char* format, va_list args) {
    LoggerState& s = state();

    size_t size = std::strlen(format) + 256;
    // Decision D-BT-004: the room is the larger of 1056 and the format's length plus 256.
    if (size < 1056) size = 1056;
    // A longer text is cut at its last whole character and keeps its line end.
    // Decision D-ROB-003: the log line is cut at its last whole character.
    const std::string formatted = jolv::format_cut(size, format, args);
    const char* text = formatted.c_str();

    std::string indent(static_cast<size_t>(s.trace_depth) * 2, ' ');
    bool stamp = s.timestamps || forceTimestamp;

    if (!s.file && !s.opening) open_log_file();
    // The line is made whole before any of it is written: running out of memory writes nothing twice.
    const std::string line = stamped_line(indent, text, stamp);
    bool lost = false;

    if (s.file_threshold <= level) {
        if (!s.file) {
            s.console_threshold = 1;
        } else {
            lost = !write_log_line(s.file, line);
        }
    }
    const bool to_console =
        (level != JOLV_LEVEL_PRINT_VERINFO || s.version_to_console) && s.console_threshold <= level;
    if (to_console) {
        std::fputs(line.c_str(), stdout);
    } else if (lost) {
        // The log file could not take the line (a full folder, a quota): it goes to the console, as the
        // lines of a log that could not be opened do; the next line tries the file again.
        std::fputs(line.c_str(), stdout);
    }
}

// The line that could not be formatted for want of memory: written cut to a fixed buffer (without the
// time stamp), where the file and console thresholds send it; nothing allocated. A line the fixed buffer
// cannot take either is dropped.
void write_cut(int level, const char* format, va_list args) noexcept {
    LoggerState& s = state();
    // Decision D-BT-055: a line that finds no memory to be formatted is written cut from a fixed buffer.
    char line[1056];
    int indent = s.trace_depth * 2;
    if (indent > 64) indent = 64;
    std::memset(line, ' ', static_cast<size_t>(indent));
    const size_t room = sizeof line - static_cast<size_t>(indent);
    int n = -1;
    try {
        n = std::vsnprintf(line + indent, room, format, args);
    } catch (...) {
    }
    if (n < 0) return;  // not even the fixed buffer takes it: the line is dropped
    // A cut line that was to end its line keeps the line end, as the log's other cut lines do.
    const size_t length = std::strlen(format);
    if (static_cast<size_t>(n) >= room && length > 0 && format[length - 1] == '\n') line[sizeof line - 2] = '\n';
    const bool to_console =
        (level != JOLV_LEVEL_PRINT_VERINFO || s.version_to_console) && s.console_threshold <= level;
    if (s.file && s.file_threshold <= level && std::fputs(line, s.file) >= 0) (void)std::fflush(s.file);
    if (to_console || (!s.file && s.file_threshold <= level)) std::fputs(line, stdout);
}

}  // namespace

extern "C" {

// A line that cannot be formatted for want of memory is written cut from a fixed buffer; nothing leaves
// a log function.
JOLV_LOG_DOOR(void vJOLV_LOG(int level, bool forceTimestamp, const char* format, va_list args)) {
    LoggerState& s = state();
    if (s.file_threshold == kUninitialised) initialise_from_environment();
    if (s.file_threshold > level && s.console_threshold > level) return;
    if (!format) return;
    va_list spare;
    va_copy(spare, args);
    try {
        write_formatted(level, forceTimestamp, format, args);
    } catch (...) {
        s.opening = false;
        write_cut(level, format, spare);
    }
    va_end(spare);
} JOLV_LOG_END

JOLV_LOG_DOOR(void JOLV_LOG(int level, bool forceTimestamp, const char* format, ...)) {
    va_list args;
    va_start(args, format);
    vJOLV_LOG(level, forceTimestamp, format, args);
    va_end(args);
} JOLV_LOG_END

#define JOLV_DEFINE_LEVEL_FUNCTION(name, level, forced)     \
    JOLV_LOG_DOOR(void name(const char* format, ...)) {      \
        va_list args;                                        \
        va_start(args, format);                              \
        vJOLV_LOG(level, forced, format, args);              \
        va_end(args);                                        \
    } JOLV_LOG_END

JOLV_DEFINE_LEVEL_FUNCTION(JOLV_TRACE, JOLV_LEVEL_TRACE, false)
JOLV_DEFINE_LEVEL_FUNCTION(JOLV_DEBUG, JOLV_LEVEL_DEBUG, false)
JOLV_DEFINE_LEVEL_FUNCTION(JOLV_WARNING, JOLV_LEVEL_WARNING, false)
JOLV_DEFINE_LEVEL_FUNCTION(JOLV_ERROR, JOLV_LEVEL_ERROR, true)
JOLV_DEFINE_LEVEL_FUNCTION(JOLV_CRERROR, JOLV_LEVEL_CRERROR, true)
JOLV_DEFINE_LEVEL_FUNCTION(JOLV_PRINTLOG, JOLV_LEVEL_PRINTLOG, false)
JOLV_DEFINE_LEVEL_FUNCTION(JOLV_PRINT_VERINFO, JOLV_LEVEL_PRINT_VERINFO, false)

JOLV_LOG_DOOR(void JOLV_PRINT_AND_LOG(const char* format, ...)) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    if (state().console_threshold > 1) {
        std::vprintf(format, args);
    } else {
        vJOLV_LOG(JOLV_LEVEL_PRINTLOG, false, format, args);
    }
    va_end(args);
} JOLV_LOG_END

JOLV_LOG_DOOR(void JOLV_SetLogLevel(int value)) {
    state().file_threshold = at_least_one(value);
    state().console_threshold = state().file_threshold;
} JOLV_LOG_END

JOLV_LOG_DOOR(void JOLV_SetLogLevelStdOut(int value)) {
    LoggerState& s = state();
    s.console_threshold = at_least_one(value);
    if (s.console_threshold < s.file_threshold) s.file_threshold = s.console_threshold;
} JOLV_LOG_END

JOLV_LOG_DOOR(void JOLV_SetLogLevelSyslog(int value)) {
    LoggerState& s = state();
    s.syslog_threshold = at_least_one(value);
    if (s.syslog_threshold < s.file_threshold) s.file_threshold = s.syslog_threshold;
} JOLV_LOG_END

JOLV_LOG_DOOR(int JOLV_GetLogLevel(void)) { return state().file_threshold; } JOLV_LOG_END_VALUE(4)
JOLV_LOG_DOOR(int JOLV_GetLogLevelStdOut(void)) { return state().console_threshold; } JOLV_LOG_END_VALUE(4)
JOLV_LOG_DOOR(int JOLV_GetLogLevelSyslog(void)) { return state().syslog_threshold; } JOLV_LOG_END_VALUE(4)

JOLV_LOG_DOOR(bool JOLV_TraceLinesWritten(bool beforeSetUp)) {
    const LoggerState& s = state();
    if (s.console_threshold <= JOLV_LEVEL_TRACE) return true;
    if (s.file_threshold == kUninitialised) return beforeSetUp;
    return s.file_threshold <= JOLV_LEVEL_TRACE;
} JOLV_LOG_END_VALUE(false)

JOLV_LOG_DOOR(void JOLV_SetLogTimestamp(bool on)) { state().timestamps = on; } JOLV_LOG_END
JOLV_LOG_DOOR(void JOLV_SetPrintVerInfo(bool on)) { state().print_version = on; } JOLV_LOG_END
JOLV_LOG_DOOR(void JOLV_SetPrintVerInfoStdOut(bool on)) { state().version_to_console = on; } JOLV_LOG_END

JOLV_LOG_DOOR(void JOLV_SetApplName(const char* name)) {
    if (name) set_prefix(state().appl_prefix, name);
    JOLV_SetCustName(nullptr);
} JOLV_LOG_END

JOLV_LOG_DOOR(void JOLV_SetCustName(const char* name)) {
    LoggerState& s = state();
    if (name) {
        set_prefix(s.cust_prefix, name);
        return;
    }
    bool configured = config_variables_set();
    jolv::copy_bounded(s.cust_prefix, kStoreSize, configured ? kDefaultCustomer : "");
    jolv::copy_bounded(s.product, kStoreSize, configured ? kDefaultProduct : "");
} JOLV_LOG_END

JOLV_LOG_DOOR(void JOLV_SetProdName(const char* name)) {
    const char* value = name ? name : (config_variables_set() ? kDefaultProduct : "");
    jolv::copy_bounded(state().product, kStoreSize, value);
} JOLV_LOG_END

JOLV_LOG_DOOR(const char* JOLV_GetLogFilePath(void)) { return state().path_built ? state().path : nullptr; } JOLV_LOG_END_VALUE(nullptr)

JOLV_LOG_DOOR(void JOLV_IncTraceSpaces(void)) { ++state().trace_depth; } JOLV_LOG_END
JOLV_LOG_DOOR(void JOLV_DecTraceSpaces(void)) {
    if (state().trace_depth > 0) --state().trace_depth;
} JOLV_LOG_END
JOLV_LOG_DOOR(int JOLV_GetTraceSpaces(void)) { return state().trace_depth; } JOLV_LOG_END_VALUE(0)
JOLV_LOG_DOOR(void JOLV_SetTraceSpaces(int depth)) { state().trace_depth = depth > 0 ? depth : 0; } JOLV_LOG_END

}  // extern "C"
