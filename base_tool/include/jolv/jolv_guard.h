// The one guard of every door: every function that the platform, the host or a site module calls lets
// no exception out, whatever its body does. An exported function is written as a function-try-block
// between JOLV_GUARD and the answer of its kind of door:
//
//   int JOLV_AH_example(WKF_action_message_t msg) JOLV_GUARD {
//       ...
//   } JOLV_GUARD_STATUS
//
//   JOLV_GUARD_STATUS    a handler, exit, method action, property or service: HPA_ERR_NO_MEMORY (2002)
//                        stored on the error stack, one error line in the log, 2002 returned
//   JOLV_GUARD_RULE      a rule handler: the same, answered with WKF_nogo
//   JOLV_GUARD_VALUE(v)  a door whose failure answer is another value: the error line, 2002 stored, v
//   JOLV_GUARD_VOID      a door without a result: the error line and 2002 stored
//   JOLV_GUARD_LOGGED_VALUE(v), JOLV_GUARD_LOGGED_VOID   the base tool's functions (below the platform):
//                        the error line only
//   JOLV_GUARD_SILENT, JOLV_GUARD_SILENT_VALUE(v)   the log functions: nothing stored and nothing more
//                        logged; the line that could not be made is dropped
//
// An answer may read the function's parameters (JOLV_GUARD_LOGGED_VALUE(defaultValue)). The body's
// objects are destroyed before the answer is given (every resource they hold is given back);
// the answer itself never throws. Running out of memory is logged as "ERROR: not enough memory
// available", any other exception as "ERROR: <function>: exception: <its text>". scripts/check-config
// fails for an exported function written without the guard.
#pragma once

#ifndef __cplusplus
// C throws nothing: a C source writes its exports the same way, and the guard is empty.
#define JOLV_GUARD
#define JOLV_GUARD_STATUS
#define JOLV_GUARD_RULE
#define JOLV_GUARD_VALUE(value)
#define JOLV_GUARD_VOID
#define JOLV_GUARD_LOGGED_VALUE(value)
#define JOLV_GUARD_LOGGED_VOID
#define JOLV_GUARD_SILENT
#define JOLV_GUARD_SILENT_VALUE(value)
#else

#include <jolv/jolv_log.h>

#include <jolv/jolv_codes.h>

#include <cstdio>
#include <exception>
#include <new>

#if __has_include(<velmora/dgn.h>)
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/wkf.h>
#define JOLV_GUARD_HAS_PLATFORM 1
#endif

namespace jolv {
namespace guard {

// The failure of a door that ran out of memory (the platform's HPA_ERR_NO_MEMORY), the catalogue's name.
using jolv::code::kNoMemory;

// Writes the one error line of the exception being handled; a fixed buffer, so nothing is allocated
// here (the log function writes a line it cannot allocate for cut, or drops it).
inline void log_failure(const char* door) noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        JOLV_ERROR("ERROR: not enough memory available");
    } catch (const std::exception& e) {
        char line[512];
        std::snprintf(line, sizeof line, "ERROR: %s: exception: %s\n", door ? door : "", e.what());
        JOLV_ERROR("%s", line);
    } catch (...) {
        char line[256];
        std::snprintf(line, sizeof line, "ERROR: %s: exception: unknown\n", door ? door : "");
        JOLV_ERROR("%s", line);
    }
}

#ifdef JOLV_GUARD_HAS_PLATFORM
// HPA_ERR_NO_MEMORY with the error severity onto the platform's error stack.
inline void store_no_memory() noexcept {
    try {
        DGN_store_error(DGN_severity_error, HPA_ERR_NO_MEMORY);
    } catch (...) {
    }
}

// The answer of a handler, exit, method action, property or service that an exception ended.
inline int failed_status(const char* door) noexcept {
    log_failure(door);
    store_no_memory();
    return kNoMemory;
}

// The answer of a rule handler that an exception ended.
inline WKF_decision_t failed_rule(const char* door) noexcept {
    (void)failed_status(door);
    return WKF_nogo;
}

// The answer of a door without a status that an exception ended: the line and 2002 stored.
inline void failed(const char* door) noexcept { (void)failed_status(door); }

// Runs one step of a door that the next steps do not depend on (a step of the registration): an
// exception ends that step alone, with the error line and 2002 stored. True when the step ran to its end.
template <class Step>
bool run_step(const char* step, Step&& body) noexcept {
    try {
        body();
        return true;
    } catch (...) {
        failed(step);
        return false;
    }
}
#endif

// The answer of a base tool function (no platform below it) that an exception ended: the line only.
inline void failed_logged(const char* door) noexcept { log_failure(door); }

}  // namespace guard
}  // namespace jolv

#define JOLV_GUARD try
#define JOLV_GUARD_STATUS \
    catch (...) {         \
        return ::jolv::guard::failed_status(__func__); \
    }
#define JOLV_GUARD_RULE \
    catch (...) {       \
        return ::jolv::guard::failed_rule(__func__); \
    }
#define JOLV_GUARD_VALUE(value)              \
    catch (...) {                            \
        ::jolv::guard::failed(__func__);     \
        return value;                        \
    }
#define JOLV_GUARD_VOID                  \
    catch (...) {                        \
        ::jolv::guard::failed(__func__); \
    }
#define JOLV_GUARD_LOGGED_VALUE(value)      \
    catch (...) {                           \
        ::jolv::guard::failed_logged(__func__); \
        return value;                       \
    }
#define JOLV_GUARD_LOGGED_VOID                  \
    catch (...) {                               \
        ::jolv::guard::failed_logged(__func__); \
    }
#define JOLV_GUARD_SILENT \
    catch (...) {         \
    }
#define JOLV_GUARD_SILENT_VALUE(value) \
    catch (...) {                      \
        return value;                  \
    }

#endif  // __cplusplus
