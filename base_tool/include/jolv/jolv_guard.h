// The one guard of every door: every function that the platform, the host or a site module calls lets
// no exception out, whatever its body does. Each kind of door has its macro, which writes the export
// attribute before the signature, the guard (a function-try-block) and the answer of its kind:
//
//   JOLV_SERVICE_DOOR(int JOLV_example_service(void* returnValue, va_list args)) {
//       ...
//   } JOLV_SERVICE_END
//
//   kind                      opening macro (the signature inside)   closing macro: the answer
//   exit                      JOLV_EXIT_DOOR(...)                     JOLV_EXIT_END
//   registration exit         JOLV_REGISTRATION_EXIT_DOOR(...)        JOLV_REGISTRATION_EXIT_END: the line and
//   (the module's exits)                                              2002 stored, 0 returned (D-EN-019)
//   method action             JOLV_METHOD_ACTION_DOOR(...)            JOLV_METHOD_ACTION_END
//   property                  JOLV_PROPERTY_DOOR(...)                 JOLV_PROPERTY_END
//   service                   JOLV_SERVICE_DOOR(...)                  JOLV_SERVICE_END
//        these four: HPA_ERR_NO_MEMORY (2002) stored on the error stack, one error line, 2002 returned
//   toolkit or library        JOLV_TOOLKIT_DOOR(...)                  JOLV_TOOLKIT_END_STATUS (as above),
//   export                                                            JOLV_TOOLKIT_END(v) (the line, 2002
//                                                                     stored, v), JOLV_TOOLKIT_END_VOID
//   base-tool export          JOLV_BASE_TOOL_DOOR(...)                JOLV_BASE_TOOL_END(v),
//   (no platform below it)                                            JOLV_BASE_TOOL_END_VOID: the line only
//   log function              JOLV_LOG_DOOR(...)                      JOLV_LOG_END, JOLV_LOG_END_VALUE(v):
//                                                                     nothing stored, nothing more logged
//   action and rule handlers: JOLV_ACTION_HANDLER / JOLV_RULE_HANDLER of jolv/jolv_doors.h (they trace)
//
// The exits, registration exits, method actions, properties and services are C functions (the opening macro writes
// extern "C"); the exports of the toolkit, the libraries, the base tool and the log take their linkage from
// their header's declaration. scripts/check-config --guards fails for an exported function written without
// its kind's macros, or opened as one kind and closed as another.
//
// The plain form, kept for a site module and a C source (docs/site-modules.md): a function-try-block between
// JOLV_GUARD and one of the answers JOLV_GUARD_STATUS, JOLV_GUARD_RULE, JOLV_GUARD_VALUE(v), JOLV_GUARD_VOID,
// JOLV_GUARD_LOGGED_VALUE(v), JOLV_GUARD_LOGGED_VOID, JOLV_GUARD_SILENT, JOLV_GUARD_SILENT_VALUE(v); in C every
// one of these macros, the kinds' too, leaves the guard out (C throws nothing).
//
// An answer may read the function's parameters (JOLV_BASE_TOOL_END(defaultValue)). The body's objects are
// destroyed before the answer is given (every resource they hold is given back); the answer itself never
// throws. Running out of memory is logged as "ERROR: not enough memory available", any other exception as
// "ERROR: <function>: exception: <its text>".
#pragma once

#include <jolv/jolv_export.h>

#ifndef __cplusplus
// C throws nothing: a C source writes its exports the same way, and the guard is empty.
#define JOLV_EXIT_DOOR(...) JOLV_API __VA_ARGS__
#define JOLV_REGISTRATION_EXIT_DOOR(...) JOLV_API __VA_ARGS__
#define JOLV_METHOD_ACTION_DOOR(...) JOLV_API __VA_ARGS__
#define JOLV_PROPERTY_DOOR(...) JOLV_API __VA_ARGS__
#define JOLV_SERVICE_DOOR(...) JOLV_API __VA_ARGS__
#define JOLV_TOOLKIT_DOOR(...) JOLV_API __VA_ARGS__
#define JOLV_BASE_TOOL_DOOR(...) JOLV_API __VA_ARGS__
#define JOLV_LOG_DOOR(...) JOLV_API __VA_ARGS__
#define JOLV_EXIT_END
#define JOLV_REGISTRATION_EXIT_END
#define JOLV_METHOD_ACTION_END
#define JOLV_PROPERTY_END
#define JOLV_SERVICE_END
#define JOLV_TOOLKIT_END_STATUS
#define JOLV_TOOLKIT_END(value)
#define JOLV_TOOLKIT_END_VOID
#define JOLV_BASE_TOOL_END(value)
#define JOLV_BASE_TOOL_END_VOID
#define JOLV_LOG_END
#define JOLV_LOG_END_VALUE(value)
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
    return HPA_ERR_NO_MEMORY;  // the catalogue's kNoMemory; the guard names no other code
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

// The doors of each kind (above): the export attribute, the guard and the kind's answer.
// Decision D-BT-622: the opening macro holds the signature, and each kind closes with its own answer.
#define JOLV_EXIT_DOOR(...) JOLV_C_API __VA_ARGS__ try
#define JOLV_REGISTRATION_EXIT_DOOR(...) JOLV_C_API __VA_ARGS__ try
#define JOLV_METHOD_ACTION_DOOR(...) JOLV_C_API __VA_ARGS__ try
#define JOLV_PROPERTY_DOOR(...) JOLV_C_API __VA_ARGS__ try
#define JOLV_SERVICE_DOOR(...) JOLV_C_API __VA_ARGS__ try
#define JOLV_TOOLKIT_DOOR(...) JOLV_API __VA_ARGS__ try
#define JOLV_BASE_TOOL_DOOR(...) JOLV_API __VA_ARGS__ try
#define JOLV_LOG_DOOR(...) JOLV_API __VA_ARGS__ try
#define JOLV_EXIT_END JOLV_GUARD_STATUS
// Decision D-EN-019: the module's registration exits answer 0 whatever they met.
#define JOLV_REGISTRATION_EXIT_END JOLV_GUARD_VALUE(0)
#define JOLV_METHOD_ACTION_END JOLV_GUARD_STATUS
#define JOLV_PROPERTY_END JOLV_GUARD_STATUS
#define JOLV_SERVICE_END JOLV_GUARD_STATUS
#define JOLV_TOOLKIT_END_STATUS JOLV_GUARD_STATUS
#define JOLV_TOOLKIT_END(value) JOLV_GUARD_VALUE(value)
#define JOLV_TOOLKIT_END_VOID JOLV_GUARD_VOID
#define JOLV_BASE_TOOL_END(value) JOLV_GUARD_LOGGED_VALUE(value)
#define JOLV_BASE_TOOL_END_VOID JOLV_GUARD_LOGGED_VOID
#define JOLV_LOG_END JOLV_GUARD_SILENT
#define JOLV_LOG_END_VALUE(value) JOLV_GUARD_SILENT_VALUE(value)

#endif  // __cplusplus
