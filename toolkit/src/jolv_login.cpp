// Batch log-in and log-out, the bypass and the names of the logged-in user.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_session.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/qdk.h>
#include <velmora/urg.h>

#include <cstdio>

#include <jolv/jolv_text.h>
#include "unit_allg_utilities.hpp"

namespace {

// Starts and ends the platform session of a batch program, switches the bypass and reports who is
// logged in. Start-up runs in strict stages: log-in, then the modules, then on request the switch
// that preserves modification data, and the first stage that fails ends it with its status. The
// user's names are likewise fetched one after the other, each only when the query before it
// succeeded. The session itself is the platform's; nothing is kept here between calls.
constexpr int kBatchTextMode = 0;

int log_in() {
    const char* user = QDK_ask_cli_argument("-u=");
    const char* password = QDK_ask_cli_argument("-p=");
    const char* group = QDK_ask_cli_argument("-g=");
    int status = 0;
    // Both user and password are needed for an explicit log-in. With only one of them, say -u=
    // without -p=, the automatic log-in runs and the given value is not used. The group is
    // optional and may be passed on as null.
    if (user && password) {
        // The password itself never reaches a log.
        JOLV_TRACE("Logging in -u=<%s> -p=<****> [-g=<%s>]\n", user, group ? group : "");
        JOLV_TRACED_CALL(status, QDK_init_module(user, password, group));
    } else {
        JOLV_TRACED_CALL(status, QDK_auto_login());
    }
    return status;
}

// The modules a batch program needs, each only after the previous one is ready.
int initialize_modules() {
    int status = 0;
    JOLV_TRACED_CALL(status, QDK_initialize_text_services(kBatchTextMode));
    if (status == 0) JOLV_TRACED_CALL(status, QDK_set_journalling(true));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_init_module());
    if (status == 0) JOLV_TRACED_CALL(status, URG_init_module());
    return status;
}

// A failure is also written to stderr, because the person at the command line has to know which
// permission the switch needs. The status still goes back and makes the start-up fail.
int set_preserve_modification() {
    JOLV_TRACE("Setting Preserve Modification\n");
    int status = 0;
    JOLV_TRACED_CALL(status, KDB_set_env_info(KDB_bypass_attr_update, false, 0, 0.0, NULLTAG, nullptr));
    if (status != 0)
        std::fputs("\nERROR: preserve modification not set\n - you need dba permissions with bypass to use this switch\n",
                   stderr);
    return status;
}

}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_startup_qdk(bool preserve_modification)) {
    JOLV_FUNCTION_TRACE("JOLV_startup_qdk");
    int status = log_in();
    if (status == 0) status = initialize_modules();
    if (status == 0 && preserve_modification) status = set_preserve_modification();
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_exit_qdk(void)) {
    JOLV_FUNCTION_TRACE("JOLV_exit_qdk");
    int status = 0;
    JOLV_TRACED_CALL(status, QDK_exit_module(true));
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(bool JOLV_set_qdk_bypass(bool on)) {
    JOLV_FUNCTION_TRACE("JOLV_set_qdk_bypass");
    int status = 0;
    logical bypass = false;
    JOLV_TRACED_CALL(status, QDK_ask_bypass(&bypass));
    // The result is a plain yes or no, so a failed query counts as "bypass off" and leads on to
    // the administrator check.
    bool result = status == 0 && bypass;
    if (!result) {
        logical is_sa = false;
        JOLV_TRACED_CALL(status, KDB_is_user_sa(&is_sa));
        // A failed query counts as "not an administrator".
        bool administrator = status == 0 && is_sa;
        if (administrator && on) {
            JOLV_TRACED_CALL(status, QDK_set_bypass(true));
            result = status == 0;  // on only when the platform switched it on
        } else {
            JOLV_TRACED_CALL(status, QDK_set_bypass(on));
        }
    }
    JOLV_FUNCTION_EXIT();
    return result;
} JOLV_TOOLKIT_END(false)

JOLV_TOOLKIT_DOOR(int JOLV_ask_login(char user_id[URG_user_id_size_c + 1], char group_name[URG_group_name_size_c + 1],
                   char role_name[URG_role_name_size_c + 1])) {
    JOLV_FUNCTION_TRACE("JOLV_ask_login");
    // All three buffers are emptied first, so they hold terminated text however far the queries
    // get. If the group query fails, for example, the user id is filled while group and role stay
    // empty.
    jolv::copy_bounded(user_id, URG_user_id_size_c + 1, "");
    jolv::copy_bounded(group_name, URG_group_name_size_c + 1, "");
    jolv::copy_bounded(role_name, URG_role_name_size_c + 1, "");
    jolv::HpaText id;
    jolv::HpaText group;
    tag_t group_tag = NULLTAG;
    tag_t role = NULLTAG;
    int status = 0;
    JOLV_TRACED_CALL(status, KDB_get_user_id(&id.slot()));
    if (status == 0) {
        jolv::copy_bounded(user_id, URG_user_id_size_c + 1, id.get());
        JOLV_TRACED_CALL(status, KDB_ask_group(&group.slot(), &group_tag));
    }
    if (status == 0) {
        jolv::copy_bounded(group_name, URG_group_name_size_c + 1, group.get());
        JOLV_TRACED_CALL(status, URG_ask_current_role(&role));
    }
    if (status == 0) {
        // The role name is written straight into the caller's buffer, which therefore needs its
        // full declared size; the other two names pass through a bounded copy.
        JOLV_TRACED_CALL(status, URG_ask_role_name(role, role_name));
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
