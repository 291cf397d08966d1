/* DGN: the error stack and the texts of error codes. */
#ifndef VELMORA_DGN_H
#define VELMORA_DGN_H
#include <velmora/base.h>

#define DGN_severity_information 1
#define DGN_severity_warning 2
#define DGN_severity_error 3
#define DGN_severity_user_error 4

VL_EXTERN_C_BEGIN
/* Arrays and texts belong to the platform and stay valid until the stack changes; oldest entry first. */
VL_API int DGN_ask_errors(int* count, const int** severities, const int** codes, const char*** texts);
/* Text of a code (every code has one); the text is an HPA block for the caller. */
VL_API int DGN_ask_error_text(int code, char** text);
VL_API int DGN_store_error(int severity, int code);
VL_API int DGN_store_error_s1(int severity, int code, const char* text);
VL_API int DGN_store_initial_error_s1(int severity, int code, const char* text);
/* Removes the newest entry that carries the code; code 0 removes the newest entry, whatever its code. */
VL_API int DGN_clear_last_error(int code);
/* Clears the entries above the newest protect mark (the whole stack without one). */
VL_API int DGN_clear_errors(void);
VL_API int DGN_set_protect_mark(int* mark);
VL_API int DGN_clear_protect_mark(int mark);
/* Path of the platform's system log file; the text belongs to the platform. */
VL_API int DGN_ask_system_log(const char** path);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* An initial error with two text parameters; the entry's text holds both, joined by a line end. */
VL_API int DGN_store_initial_error_s2(int severity, int code, const char* text1, const char* text2);
VL_EXTERN_C_END
#endif
