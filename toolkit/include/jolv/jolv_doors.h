// The workflow handlers' doors: one macro per kind writes the export, the trace and the guard, and gives
// the answer of its kind when the handler's work threw; the handler writes only its body.
//
//   JOLV_ACTION_HANDLER(JOLV_AH_example, msg) {
//       ...
//       return status;
//   }
//
//   JOLV_ACTION_HANDLER(name, msg)          int name(WKF_action_message_t msg), exported with C names
//   JOLV_RULE_HANDLER(name, msg)            WKF_decision_t name(WKF_rule_message_t msg)
//   JOLV_..._HANDLER_AS(name, text, before, msg)   the same, its entry and exit lines under another text than
//                                           name, and before(), a void() noexcept or null, called before the
//                                           entry line (a banner the handler's log opens with)
//   JOLV_..._HANDLER_OWN_TRACE(name, msg)   a handler whose body writes its own entry and exit lines (exit
//                                           texts of its own, none on some paths): the door writes none; after
//                                           the guard caught, it gives back the indentation of its entry and
//                                           writes the exit line of the body's trace that was unwound
//
// The entry line " ->name file:line" and the exit line " <-name file:line" name the handler's own source
// file and the line of its macro, on every path. An exception out of the body is the guard's of its kind
// (jolv_guard.h): the error line, HPA_ERR_NO_MEMORY stored, 2002 answered by an action handler and
// WKF_nogo by a rule handler, the error line written at the handler's own indentation (what the frames the
// exception unwound took is given back; they write no exit line), then the handler's exit line. The body is a function of the source's
// own, name##_work.
#pragma once
#include <jolv/jolv_export.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/wkf.h>

namespace jolv {
namespace door {

// Runs a handler's work inside its trace (none for a null name); an exception is answered by the kind's
// failure, its error line naming the traced name or else the door.
// Decision D-WKF-621: the entry and exit lines name the handler's own source unit and door line.
template <class Answer, class Work>
Answer run_traced(const char* name, const char* file, int line, void (*before)() noexcept,
                  Answer (*failed)(const char*) noexcept, const Work& work, const char* door) noexcept {
    if (before) before();
    ::jolv::wrap::DoorTrace trace(name, file, line);
    try {
        return work();
    } catch (...) {
        trace.caught();
        return failed(name ? name : door);
    }
}

}  // namespace door
}  // namespace jolv

#define JOLV_ACTION_HANDLER_AS(name, text, before, msg)                                                 \
    static int name##_work(WKF_action_message_t msg);                                                  \
    JOLV_C_API int name(WKF_action_message_t msg) {                                                     \
        return ::jolv::door::run_traced<int>((text), JOLV_FILE, __LINE__, (before),                    \
                                             ::jolv::guard::failed_status,                              \
                                             [&msg] { return name##_work(msg); }, #name);               \
    }                                                                                                  \
    static int name##_work(WKF_action_message_t msg)
#define JOLV_ACTION_HANDLER(name, msg) JOLV_ACTION_HANDLER_AS(name, #name, nullptr, msg)

#define JOLV_RULE_HANDLER_AS(name, text, before, msg)                                                     \
    static WKF_decision_t name##_work(WKF_rule_message_t msg);                                           \
    JOLV_C_API WKF_decision_t name(WKF_rule_message_t msg) {                                              \
        return ::jolv::door::run_traced<WKF_decision_t>((text), JOLV_FILE, __LINE__, (before),           \
                                                        ::jolv::guard::failed_rule,                       \
                                                        [&msg] { return name##_work(msg); }, #name);     \
    }                                                                                                    \
    static WKF_decision_t name##_work(WKF_rule_message_t msg)
#define JOLV_RULE_HANDLER(name, msg) JOLV_RULE_HANDLER_AS(name, #name, nullptr, msg)

#define JOLV_ACTION_HANDLER_OWN_TRACE(name, msg) JOLV_ACTION_HANDLER_AS(name, nullptr, nullptr, msg)
#define JOLV_RULE_HANDLER_OWN_TRACE(name, msg) JOLV_RULE_HANDLER_AS(name, nullptr, nullptr, msg)
