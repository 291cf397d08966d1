// Test module with a version block and functions of every kind the entry library binds.
#include <jolv/jolv_export.h>
#include <jolv/jolv_log.h>

#include <velmora/hks.h>
#include <velmora/hpa.h>
#include <velmora/uax.h>
#include <velmora/wkf.h>

#include <cstdio>
#include <string>

JOLV_C_API void JOLV_Version(void) {
    static bool printed = false;
    if (printed) return;
    printed = true;
    JOLV_PRINT_VERINFO("Test module A version block\n");
}

JOLV_C_API WKF_decision_t jt_rule_handler(WKF_rule_message_t) { return WKF_go; }
JOLV_C_API int jt_action_handler(WKF_action_message_t) { return 0; }
JOLV_C_API int jt_other_action_handler(WKF_action_message_t) { return 0; }

JOLV_C_API int jt_init_ok(void) {
    std::printf("init ok\n");
    std::fflush(stdout);
    return 0;
}
JOLV_C_API int jt_init_five(void) {
    std::printf("init five\n");
    std::fflush(stdout);
    return 5;
}

JOLV_C_API int jt_method(HKS_message_t*, va_list) { return 0; }
JOLV_C_API int jt_service(void*) { return 0; }

// Reads an int, a text and a tag and answers "<int>|<text>|<tag>"; a failed read is returned, nothing stored.
JOLV_C_API int jt_echo_service(void* return_value) {
    int number = 0;
    char* text = nullptr;
    tag_t tag = 0;
    int rc = UAX_get_int_argument(&number);
    if (rc == 0) rc = UAX_get_string_argument(&text);
    if (rc == 0) rc = UAX_get_tag_argument(&tag);
    if (rc == 0) {
        std::string answer = std::to_string(number) + "|" + text + "|" + std::to_string(tag);
        char* copy = static_cast<char*>(HPA_alloc(answer.size() + 1));
        if (copy) std::snprintf(copy, answer.size() + 1, "%s", answer.c_str());
        *static_cast<char**>(return_value) = copy;
    }
    HPA_free(text);
    return rc;
}
