// Error reporting over the platform's error stack, the extended logger,
// OutputError and the library's version report.
#include <jolv/jolv_error.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_error_stack.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/vl.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kNullTagUid = "AAAAAAAAAAAAAA";

// A message formatted into the fixed buffer, cut at its last whole character (a line keeps its end).
struct Message {
    char text[JOLV_EXT_MESSAGE_SIZE + 1];
    Message(const char* format, va_list args) {
        // Decision D-ROB-003: a message of 4 000 bytes ends before a character it cannot hold whole.
        jolv::copy_bounded(text, sizeof text, jolv::format_cut(JOLV_EXT_MESSAGE_SIZE, format, args).c_str());
    }
};

void log_with_format(int level, bool forceTimestamp, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vJOLV_LOG(level, forceTimestamp, format, args);
    va_end(args);
}

// Hands a finished text to the logger so that it is written as it is: every "%"
// doubled, and the text itself as the format, whose length sizes the logger's buffer.
void log_literal(int level, bool forceTimestamp, const char* text) {
    std::string format;
    format.reserve(std::strlen(text) * 2);
    for (const char* p = text; *p; ++p) {
        format += *p;
        // Decision D-TK-001: every "%" doubled, so nothing in a finished text is read as a conversion.
        if (*p == '%') format += '%';
    }
    log_with_format(level, forceTimestamp, format.c_str());
}

}  // namespace

extern "C" {

JOLV_LOG_DOOR(void JOLV_ReportLastQdkError(int code)) {
    std::string newest;
    if (jolv::newest_error_text(code, &newest)) {
        JOLV_ERROR("--%s--\n", newest.c_str());
        return;
    }
    jolv::HpaText text;
    DGN_ask_error_text(code, &text.slot());
    JOLV_ERROR("--%s--\n", text.c_str());
} JOLV_LOG_END

JOLV_TOOLKIT_DOOR(int JOLV_list_errors(int status)) {
    if (status == 0) return 0;
    std::vector<jolv::ErrorStackEntry> entries;
    const int rc = jolv::read_error_stack(&entries, jolv::ErrorQuery::traced);
    JOLV_TRACE("list_errors:\n");
    for (const auto& e : entries) JOLV_TRACE("\t\"%d\":\"%s\"\n", e.code, e.text.c_str());
    return rc;
} JOLV_TOOLKIT_END_STATUS

JOLV_LOG_DOOR(void vJOLV_LOG_EXT(int level, bool forceTimestamp, const char* format, va_list args)) {
    const int file = JOLV_GetLogLevel();
    const int syslog = JOLV_GetLogLevelSyslog();
    const int console = JOLV_GetLogLevelStdOut();
    if (file > level && syslog > level && console > level) return;
    Message message(format, args);
    if (syslog <= level) VL_write_syslog("%s", message.text);
    if (file <= level || console <= level) log_literal(level, forceTimestamp, message.text);
} JOLV_LOG_END

JOLV_LOG_DOOR(void JOLV_LOG_EXT(int level, bool forceTimestamp, const char* format, ...)) {
    va_list args;
    va_start(args, format);
    vJOLV_LOG_EXT(level, forceTimestamp, format, args);
    va_end(args);
} JOLV_LOG_END

#define JOLV_DEFINE_EXT_LEVEL_FUNCTION(name, level, forced) \
    JOLV_LOG_DOOR(void name(const char* format, ...)) {      \
        va_list args;                                        \
        va_start(args, format);                              \
        vJOLV_LOG_EXT(level, forced, format, args);          \
        va_end(args);                                        \
    } JOLV_LOG_END

JOLV_DEFINE_EXT_LEVEL_FUNCTION(JOLV_ERROR_EXT, JOLV_LEVEL_ERROR, true)
JOLV_DEFINE_EXT_LEVEL_FUNCTION(JOLV_WARNING_EXT, JOLV_LEVEL_WARNING, true)
JOLV_DEFINE_EXT_LEVEL_FUNCTION(JOLV_TRACE_EXT, JOLV_LEVEL_TRACE, false)

JOLV_LOG_DOOR(void JOLV_TRACE_TAG(const char* format, tag_t tag)) {
    jolv::HpaText uid;  // only what the query handed out; the null tag's text is fixed
    if (tag != NULLTAG) KDB_tag_to_uid(tag, uid.out());
    const char* text = tag == NULLTAG ? kNullTagUid : uid.c_str();
    JOLV_TRACE_EXT(format, text);
} JOLV_LOG_END

JOLV_TOOLKIT_DOOR(void JOLV_Version(void)) {
    static bool printed = false;
    if (printed) return;
    JOLV_PRINT_VERINFO("JOLV QDK-Tool                      (V11.2.2.1)  %s %s\n", __DATE__, __TIME__);
    JOLV_PRINT_VERINFO("\n");
    printed = true;
} JOLV_TOOLKIT_END_VOID

}  // extern "C"

JOLV_TOOLKIT_DOOR(int OutputError(bool toStream, int code, int severity, FILE* stream, const char* format, ...)) {
    va_list args;
    va_start(args, format);
    if (toStream) {
        if (format) std::vfprintf(stream ? stream : stderr, format, args);
        va_end(args);
        return 0;
    }
    Message message(format, args);
    va_end(args);
    size_t n = std::strlen(message.text);
    if (n > 0 && message.text[n - 1] == '\n') message.text[n - 1] = '\0';
    int status = 0;
    JOLV_TRACED_CALL(status, DGN_store_error_s1(severity, code, message.text));
    JOLV_TRACE("will write <%s>\n", message.text);
    return status;
} JOLV_TOOLKIT_END_STATUS

// The library's load-time entry point: nothing to set up.
__attribute__((constructor)) static void jolv_qdktool_loaded() {}
