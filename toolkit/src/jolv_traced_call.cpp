// The call-check wrapper's line formats and the function trace.
#include <jolv/jolv_error.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>

#include <time.h>

#include <climits>

#include <cstdio>
#include <cstring>
#include <exception>

namespace jolv {
namespace wrap {
namespace {

constexpr long long kSlowCallMs = 1000;
constexpr size_t kShortTextSize = 1000;

// Milliseconds of the coarse monotonic clock: every wrapped call reads it twice and needs no finer steps
// than the slow-call threshold's; the fine clock costs several times as much per read.
long long steady_ms() {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

long long (*g_clock)() = steady_ms;

// The call text cut at its first "(" with "(...)" appended, in a fixed buffer.
struct ShortText {
    char text[kShortTextSize];
    explicit ShortText(const char* call) {
        size_t n = std::strcspn(call, "(");
        // Decision D-TK-011: a longer call text is cut to 994 characters before "(...)", within the fixed buffer.
        if (n > kShortTextSize - 6) n = kShortTextSize - 6;
        std::memcpy(text, call, n);
        std::memcpy(text + n, "(...)", 6);
    }
};

// The start of a call that is not timed: no trace line could show its time.
constexpr long long kNotTimed = LLONG_MIN;

// Whether a trace line would be written now, to the file or the console. The wrapper's trace lines and the
// clock they need are left out otherwise: every wrapped call pays for them, and the logger would drop the
// lines anyway. A logger not yet set up counts as tracing, so its first line sets it up as before.
bool tracing() { return JOLV_TraceLinesWritten(true); }

int elapsed_seconds(long long start, long long* ms) {
    *ms = start == kNotTimed ? 0 : now_ms() - start;
    return static_cast<int>(*ms / 1000);
}

void entry_line(bool traced, const char* text, const char* file, int line) {
    if (traced) JOLV_LOG(JOLV_LEVEL_TRACE, true, " ->%s %s:%d\n", text, file, line);
    JOLV_IncTraceSpaces();
}

void exit_line(bool traced, const char* text, const char* file, int line) {
    JOLV_DecTraceSpaces();
    if (traced) JOLV_LOG(JOLV_LEVEL_TRACE, true, " <-%s %s:%d\n", text, file, line);
}

// The entry of a wrapped call with the text its lines show: the call's start, untimed while not tracing.
// The start is read before the entry line, so the call's time includes the writing of that line (the
// first line of a process opens the log file and writes its header).
long long enter_call(bool traced, const char* text, const char* file, int line) {
    const long long start = traced ? now_ms() : kNotTimed;
    entry_line(traced, text, file, line);
    return start;
}

}  // namespace

JOLV_LOG_DOOR(long long now_ms()) { return g_clock(); } JOLV_LOG_END_VALUE(kNotTimed)
JOLV_LOG_DOOR(void set_clock(long long (*source)())) { g_clock = source ? source : steady_ms; } JOLV_LOG_END

JOLV_LOG_DOOR(const char* base_name(const char* path)) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
} JOLV_LOG_END_VALUE(path)

JOLV_LOG_DOOR(long long long_enter(const char* text, const char* file, int line)) {
    return enter_call(tracing(), text, file, line);
} JOLV_LOG_END_VALUE(kNotTimed)

JOLV_LOG_DOOR(void long_leave(int status, long long start, const char* text, const char* file, int line)) {
    const bool traced = tracing();
    long long ms = 0;
    int seconds = elapsed_seconds(start, &ms);
    if (traced) JOLV_TRACE(" File:%s Line:%d Funktion:%s\n", file, line, text);
    if (ms > kSlowCallMs) JOLV_TRACE("%ds for call File:%s Line:%d Funktion:%s\n", seconds, file, line, text);
    if (status != 0) {
        JOLV_ERROR(" File:%s Line:%d Funktion:%s returned %d \n", file, line, text, status);
        jolv::HpaText platform_text;
        DGN_ask_error_text(status, &platform_text.slot());
        JOLV_ERROR("--%s--\n", platform_text.c_str());
    }
    exit_line(traced, text, file, line);
} JOLV_LOG_END

JOLV_LOG_DOOR(long long short_enter(const char* text, const char* file, int line)) {
    if (!tracing()) return enter_call(false, text, file, line);  // no line shows the cut text
    ShortText cut(text);
    return enter_call(true, cut.text, file, line);
} JOLV_LOG_END_VALUE(kNotTimed)

JOLV_LOG_DOOR(bool short_leave(int status, long long start, const char* text, const char* file, int line)) {
    const bool traced = tracing();
    long long ms = 0;
    int seconds = elapsed_seconds(start, &ms);
    if (!traced && status == 0) {  // no line to write
        exit_line(false, text, file, line);
        return false;
    }
    ShortText cut(text);
    if (ms > kSlowCallMs) JOLV_TRACE("##Long Call: %s   %ds %s:%d\n", cut.text, seconds, file, line);
    if (status != 0) {
        JOLV_ERROR("##QDK_err_%d: %s   %s:%d\n", status, cut.text, file, line);
        JOLV_ReportLastQdkError(status);
    }
    exit_line(traced, cut.text, file, line);
    return status != 0;
} JOLV_LOG_END_VALUE(status != 0)

JOLV_LOG_DOOR(void console_report(int status, const char* file, int line)) {
    std::printf("ERROR: File:%s [line:%d] (kfault %d)\n", file, line, status);
    std::fflush(stdout);
} JOLV_LOG_END

namespace {
// The innermost door, whose body's own function trace a trace opened at its indentation is. One for the
// process, as the trace's indentation is (a thread-local one would be allocated at its first use in a loaded
// library, where a failed allocation ends the process).
DoorTrace* g_door = nullptr;
}  // namespace

DoorTrace::DoorTrace(const char* name, const char* file, int line)
    : name_(name), file_(file), line_(line), depth_(JOLV_GetTraceSpaces()), outer_(g_door) {
    g_door = this;
    if (name_) entry_line(tracing(), name, file, line);
}

// Decision D-TK-620: after the guard caught, the door's error and exit lines stand at the door's own indentation.
void DoorTrace::caught() {
    caught_ = true;
    JOLV_SetTraceSpaces(name_ ? depth_ + 1 : depth_);  // what the unwound frames took is given back
}

DoorTrace::~DoorTrace() {
    JOLV_SetTraceSpaces(name_ || (caught_ && body_unwound_) ? depth_ + 1 : depth_);
    if (name_) exit_line(tracing(), name_, file_, line_);
    if (!name_ && caught_ && body_unwound_) exit_line(tracing(), body_name_, body_file_, body_line_);
    g_door = outer_;
}

FunctionTrace::FunctionTrace(const char* name, const char* file, int line) : name_(name), file_(file) {
    DoorTrace* door = g_door;
    if (door && !door->name_ && !door->body_taken_ && JOLV_GetTraceSpaces() == door->depth_) {
        door->body_ = this;
        door->body_taken_ = true;
        std::snprintf(door->body_name_, sizeof door->body_name_, "%s", name ? name : "");
        door->body_file_ = file;
        door->body_line_ = line;
    }
    entry_line(tracing(), name, file, line);
}

FunctionTrace::~FunctionTrace() {
    if (g_door && g_door->body_ == this) {
        g_door->body_ = nullptr;
        g_door->body_unwound_ = !left_ && std::uncaught_exceptions() > 0;  // unwound, not an early return
    }
    if (!left_) JOLV_DecTraceSpaces();
}

void FunctionTrace::leave(int line) { leave(line, name_); }

void FunctionTrace::leave(int line, const char* text) {
    if (left_) return;
    left_ = true;
    exit_line(tracing(), text, file_, line);
}

}  // namespace wrap
}  // namespace jolv
