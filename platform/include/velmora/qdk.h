/* QDK: toolkit start and session: command-line arguments, log-in and log-out,
 * module set-up, bypass, version, named-value arguments and date texts. */
#ifndef VELMORA_QDK_H
#define VELMORA_QDK_H
#include <velmora/base.h>

#define QDK_batch_text_mode 0

VL_EXTERN_C_BEGIN
/* Value after the option (e.g. "-u=") on the program's command line, or null; owned by the platform. */
VL_API const char* QDK_ask_cli_argument(const char* option);
/* Logs in when the password is the user's; a null or empty group takes the user's default group. */
VL_API int QDK_init_module(const char* user, const char* password, const char* group);
/* Logs in the user set up for the automatic log-in, in the default group. */
VL_API int QDK_auto_login(void);
VL_API int QDK_initialize_text_services(int mode);
VL_API int QDK_set_journalling(logical on);
/* Logs out and ends the modules. */
VL_API int QDK_exit_module(logical flag);
VL_API int QDK_ask_bypass(logical* on);
/* Switching the bypass on needs a logged-in system administrator. */
VL_API int QDK_set_bypass(logical on);
/* The running platform version as an HPA text. */
VL_API int QDK_ask_version_string(char** text);
/* Splits "-name=value": name without one leading "-", value after the first "="
 * (null without "=", empty after a trailing "="); both HPA texts. */
VL_API int QDK_ask_argument_named_value(const char* text, char** name, char** value);
/* Parses the platform's date text "YYYY-MM-DD hh:mm:ss". */
VL_API int QDK_string_to_date(const char* text, date_s* date);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The platform's date text "YYYY-MM-DD hh:mm:ss" of a date as an HPA text; the
 * null date gives the empty text, a date that does not exist fails with 33092. */
VL_API int QDK_date_to_string(date_s date, char** text);
VL_EXTERN_C_END

#endif

/* ---- batch start ---- */
VL_EXTERN_C_BEGIN
/* Starts the platform for a batch process: the arguments (after the program name) become the command
 * line of QDK_ask_cli_argument and, when VL_SITE names a file, the store is seeded from it and written
 * back when the process leaves (QDK_exit_module, KDB_exit_module). Throws ZLK::Error::Exception when the
 * platform cannot start (the site file cannot be read). */
VL_API int QDK__initialise_vl(int argc, char** argv);
VL_EXTERN_C_END
/* QDK_auto_login without a user set up by the test control logs in the user of -u= (else VL_USER) in the
 * group of -g= (else the default group) with the password on the first line of the file -pf= (else
 * VL_PASSWORD_FILE) names; a file that others than its owner may read is refused with 515148. */
