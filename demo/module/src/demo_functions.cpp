// The demo site's own functions, bound by name from the demo's registration files.
#include <jolv/jolv_export.h>
#include <jolv/jolv_log.h>

#include <velmora/wkf.h>

#include <cstring>

JOLV_C_API void JOLV_Version(void) {
    static bool printed = false;
    if (printed) return;
    printed = true;
    JOLV_PRINT_VERINFO("JOLV Demo Functions                (V11.2.2.1)  %s %s\n", __DATE__, __TIME__);
}

JOLV_C_API int demo_hello_handler(WKF_action_message_t) {
    JOLV_PRINTLOG("demo: hello from the action handler\n");
    return 0;
}

JOLV_C_API WKF_decision_t demo_always_go(WKF_rule_message_t) { return WKF_go; }

JOLV_C_API int demo_echo_service(void*) { return 0; }

// New item ids stay the platform's own: 42 hands the case back.
JOLV_C_API int demo_new_item_id(int, int, bool*, const char**) { return 42; }

// New revision ids are letters; this demo always answers "B".
JOLV_C_API int demo_new_rev_id(int, int, bool* modifiable, const char** id) {
    *modifiable = false;
    *id = "B";
    return 0;
}
