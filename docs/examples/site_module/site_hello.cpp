// A site's own action handler module: SITE-AH-hello logs a greeting (its argument -greeting=, "Hello"
// when not given) and whether the user may change each target of the job.
#include <jolv/jolv_ah_arguments.h>  // libjolv_wkf: the handler's arguments and targets
#include <jolv/jolv_export.h>        // JOLV_C_API: C linkage and default visibility
#include <jolv/jolv_guard.h>         // JOLV_GUARD: no exception leaves an exported function
#include <jolv/jolv_log.h>           // libjolv_basetool: the suite's log file
#include <jolv/jolv_users.h>         // libjolv_qdktool: owners, groups, access

#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

// The entry library calls it when it loads the module and at every function it binds in it; only the
// first call logs the banner.
JOLV_C_API void JOLV_Version(void) JOLV_GUARD {
    static bool printed = false;
    if (printed) return;
    printed = true;
    JOLV_PRINT_VERINFO("Site Hello Module                  (V1.0.0)  %s %s\n", __DATE__, __TIME__);
    JOLV_PRINT_VERINFO("   SITE-AH-hello                    (V1.0.0)\n");
} JOLV_GUARD_VOID

// Registered as an action handler (WKF_register_action_handler_<n>, Function=SITE_AH_hello); behind the
// guard, running out of memory answers 2002 with the error stored.
JOLV_C_API int SITE_AH_hello(WKF_action_message_t msg) JOLV_GUARD {
    char greeting[257] = "Hello";
    if (int rc = JOLV_getAHHandlerArgument(&msg, "greeting", greeting, false)) return rc;

    tag_t user = NULLTAG, group = NULLTAG;
    JOLV_get_current_user_and_group(&user, &group);
    char user_id[URG_user_id_size_c + 1] = "";
    if (int rc = URG_ask_user_identifier(user, user_id)) return rc;

    tag_t job = NULLTAG;
    int count = 0;
    tag_t* targets = nullptr;
    if (int rc = JOLV_getAHTargetObjects(&msg, &job, &count, &targets)) return rc;
    int rc = 0;
    for (int i = 0; i < count && rc == 0; ++i) {
        char* id = nullptr;
        rc = ELM_ask_object_id_string(targets[i], &id);
        if (rc == 0) {
            const bool writes = JOLV_check_access(user, group, targets[i], "WRITE") == 0;
            JOLV_PRINTLOG("site_hello: %s, %s %s %s\n", greeting, user_id, writes ? "may change" : "may not change", id);
        } else {
            JOLV_ERROR("site_hello: the id of target %d not read, status %d\n", i + 1, rc);
        }
        HPA_free(id);
    }
    HPA_free(targets);
    return rc;
} JOLV_GUARD_STATUS
