// QDK: command-line arguments, log-in and log-out, module set-up, bypass,
// the version string, named-value arguments and the platform's date text.
#include "dates.hpp"
#include "qdk_batch.hpp"
#include "session.hpp"
#include "site_file.hpp"

#include <velmora/qdk.h>

#include <cstring>

using namespace vstub;

extern "C" {

// The result points into the stored command line, so the caller must not free it, and it ends when
// the command line is filled again.
const char* QDK_ask_cli_argument(const char* option) VL_CALL {
    if (enter(__func__) || !option || !*option) return nullptr;
    const size_t n = std::strlen(option);
    for (const std::string& arg : store().command_line)
        if (arg.compare(0, n, option) == 0) return arg.c_str() + n;
    return nullptr;
} VL_CALL_VALUE(nullptr)

int QDK_init_module(const char* user, const char* password, const char* group) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    UserDef* u = user ? find_user_by_id(user) : nullptr;
    // An unknown user and a wrong password share one code, so the caller can't tell which it was.
    if (!u || !password_matches(*u, password)) return fail(515140);
    if (int rc = log_in(*u, group ? group : "")) return fail(rc);
    return 0;
} VL_CALL_STATUS

int QDK_auto_login(void) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // A user set in the store is logged in without a password; otherwise the command line or
    // environment and the password file decide. That function has already passed its code through
    // fail, so it is returned as it is.
    if (store().auto_login_user.empty()) return log_in_from_password_file();
    UserDef* u = find_user_by_id(store().auto_login_user);
    if (!u) return fail(515143);
    if (int rc = log_in(*u, "")) return fail(rc);
    return 0;
} VL_CALL_STATUS

int QDK_initialize_text_services(int mode) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (mode != QDK_batch_text_mode) return fail(33080);
    store().session.text_services = true;
    return 0;
} VL_CALL_STATUS

int QDK_set_journalling(logical on) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    store().session.journalling = on;
    return 0;
} VL_CALL_STATUS

int QDK_exit_module(logical flag) VL_CALL {
    (void)flag;
    if (int rc = enter(__func__)) return rc;
    log_out();
    // Runs after the log-out, and its code becomes the result, so a failed write-back is reported
    // although the session has already ended.
    return site::write_back_batch_site();
} VL_CALL_STATUS

int QDK_ask_bypass(logical* on) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!on) return fail(33080);
    if (!logged_in_user()) return fail(515142);
    *on = store().session.bypass;
    return 0;
} VL_CALL_STATUS

int QDK_set_bypass(logical on) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    UserDef* u = logged_in_user();
    if (!u) return fail(515142);
    // Only switching the bypass on needs the sa flag; a logged-in user without it can still switch
    // it off.
    if (on && !u->sa) return fail(515145);
    store().session.bypass = on;
    return 0;
} VL_CALL_STATUS

int QDK_ask_version_string(char** text) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!text) return fail(33080);
    *text = hpa_strdup(store().platform_version);
    return *text ? 0 : fail(2002);
} VL_CALL_STATUS

int QDK_ask_argument_named_value(const char* text, char** name, char** value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!text || !name || !value) return fail(33080);
    *name = nullptr;
    *value = nullptr;
    std::string t(text);
    if (!t.empty() && t[0] == '-') t.erase(0, 1);
    // The split is at the first equals sign, after at most one leading dash is dropped: "-key=a=b"
    // gives "key" and "a=b". "-key" gives "key" and a null value, while "-key=" gives "key" and an
    // empty value.
    const size_t eq = t.find('=');
    *name = hpa_strdup(t.substr(0, eq));
    if (eq != std::string::npos) *value = hpa_strdup(t.substr(eq + 1));
    // A null value is a failure only if the text had an equals sign. Both results are then freed
    // and cleared, so the caller is not left with half a pair or a dangling pointer.
    if (!*name || (eq != std::string::npos && !*value)) {
        HPA_free(*name);
        HPA_free(*value);
        *name = *value = nullptr;
        return fail(2002);
    }
    return 0;
} VL_CALL_STATUS

int QDK_string_to_date(const char* text, date_s* date) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!date) return fail(33080);
    // Parsed into a local first, so a text that can't be read or is no valid date leaves the
    // caller's date untouched.
    date_s d{};
    if (!parse_date(text, kPlatformDateFormat, &d) || !date_is_valid(d)) return fail(33092);
    *date = d;
    return 0;
} VL_CALL_STATUS

}  // extern "C"
