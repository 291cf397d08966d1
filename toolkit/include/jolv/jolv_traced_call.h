// The call-check wrapper, compiled into every calling function above the base
// tool library, and the function trace.
//
//   JOLV_TRACED_CALL(status, call)        long form: traces and times the call, logs a failure with the
//                                         platform's text of the status; the caller goes on.
//   JOLV_TRACED_CALL_SHORT(status, call)  short form: traces the cut call text; on failure logs it,
//                                         reports the newest error-stack text and returns the status
//                                         from the calling function.
//   JOLV_CONSOLE_CHECK(status)            console form: a non-zero status prints
//                                         "ERROR: File:%s [line:%d] (kfault %d)\n" and is returned.
//   JOLV_FUNCTION_TRACE("Name")           entry line of the function and one step deeper; every
//   JOLV_FUNCTION_EXIT()                  return restores the depth, only FUNCTION_EXIT writes the exit line.
//   JOLV_FUNCTION_EXIT_AS("Text")         the exit line under another text than the entry line's.
//
// A wrapped call that unwinds (its callee threw) gives back the indentation its entry took, without an
// exit line; so does a function trace. The doors of jolv_doors.h set the indentation back to their entry's
// when their guard catches, and write their exit line.
#pragma once
#include <jolv/jolv_export.h>
#include <jolv/jolv_log.h>

#ifdef __FILE_NAME__
#define JOLV_FILE __FILE_NAME__
#else
#define JOLV_FILE ::jolv::wrap::base_name(__FILE__)
#endif

namespace jolv {
namespace wrap {

// Wall-clock milliseconds used to time calls; tests may replace the source.
JOLV_API long long now_ms();
JOLV_API void set_clock(long long (*source)());
JOLV_API const char* base_name(const char* path);

// The entries write the entry line and return the call's start for the leave: now_ms() read before that
// line while trace lines are written, else a mark that leaves the call untimed (no line would show its time).
JOLV_API long long long_enter(const char* text, const char* file, int line);
JOLV_API void long_leave(int status, long long start, const char* text, const char* file, int line);
JOLV_API long long short_enter(const char* text, const char* file, int line);
// Returns true when the status is a failure (the failure has then been reported and the exit line written).
JOLV_API bool short_leave(int status, long long start, const char* text, const char* file, int line);
JOLV_API void console_report(int status, const char* file, int line);

// The indentation of one wrapped call, given back when the call unwinds before its leave.
// Decision D-TK-620: an unwound call writes no exit line, but leaves no indentation behind.
class CallDepth {
public:
    CallDepth() = default;
    ~CallDepth() {
        if (!left_) JOLV_DecTraceSpaces();
    }
    // The leave comes next and gives the indentation back itself.
    void leaving() { left_ = true; }
    CallDepth(const CallDepth&) = delete;
    CallDepth& operator=(const CallDepth&) = delete;

private:
    bool left_ = false;
};

// The trace of a door (a workflow handler): the entry line with the door's own file and line, and on every
// path, also after its guard caught, the indentation of its entry given back and the exit line at that line.
// Without a name the door writes no line of its own (its body writes them): the indentation is given back
// all the same, and when the guard caught, the exit line of the body's own function trace (the first one
// opened at the door's indentation), which the exception unwound, is written at that trace's entry line.
class FunctionTrace;
class JOLV_API DoorTrace {
public:
    DoorTrace(const char* name, const char* file, int line);
    ~DoorTrace();
    // The door's guard caught: the indentation inside the door, before the guard's error line.
    void caught();
    DoorTrace(const DoorTrace&) = delete;
    DoorTrace& operator=(const DoorTrace&) = delete;

private:
    friend class FunctionTrace;
    const char* name_;
    const char* file_;
    int line_;
    int depth_;
    DoorTrace* outer_;  // the door this one was entered in (a handler calling another)
    const FunctionTrace* body_ = nullptr;
    bool body_taken_ = false, body_unwound_ = false, caught_ = false;
    char body_name_[128] = "";
    const char* body_file_ = "";
    int body_line_ = 0;
};

class JOLV_API FunctionTrace {
public:
    FunctionTrace(const char* name, const char* file, int line);
    ~FunctionTrace();
    void leave(int line);
    void leave(int line, const char* text);
    FunctionTrace(const FunctionTrace&) = delete;
    FunctionTrace& operator=(const FunctionTrace&) = delete;

private:
    const char* name_;
    const char* file_;
    bool left_ = false;
};

}  // namespace wrap
}  // namespace jolv

#define JOLV_TRACED_CALL(status, call)                                              \
    do {                                                                            \
        long long jolv_start_ = ::jolv::wrap::long_enter(#call, JOLV_FILE, __LINE__); \
        ::jolv::wrap::CallDepth jolv_depth_;                                        \
        (status) = (call);                                                          \
        jolv_depth_.leaving();                                                      \
        ::jolv::wrap::long_leave((status), jolv_start_, #call, JOLV_FILE, __LINE__); \
    } while (0)

#define JOLV_TRACED_CALL_SHORT(status, call)                                                  \
    do {                                                                                      \
        long long jolv_start_ = ::jolv::wrap::short_enter(#call, JOLV_FILE, __LINE__);        \
        ::jolv::wrap::CallDepth jolv_depth_;                                                  \
        (status) = (call);                                                                    \
        jolv_depth_.leaving();                                                                \
        if (::jolv::wrap::short_leave((status), jolv_start_, #call, JOLV_FILE, __LINE__)) return (status); \
    } while (0)

#define JOLV_CONSOLE_CHECK(status)                                    \
    do {                                                              \
        if ((status) != 0) {                                          \
            ::jolv::wrap::console_report((status), JOLV_FILE, __LINE__); \
            return (status);                                          \
        }                                                             \
    } while (0)

#define JOLV_FUNCTION_TRACE(name) ::jolv::wrap::FunctionTrace jolv_function_trace_((name), JOLV_FILE, __LINE__)
#define JOLV_FUNCTION_EXIT() jolv_function_trace_.leave(__LINE__)
#define JOLV_FUNCTION_EXIT_AS(text) jolv_function_trace_.leave(__LINE__, (text))
