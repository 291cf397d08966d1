/* ELG: the system log of a batch process (the file VL_write_syslog appends to). */
#ifndef VELMORA_ELG_H
#define VELMORA_ELG_H
#include <velmora/base.h>

/* What a hardware fault left: the signal and the address it happened at. */
typedef struct ELG_exception_record_s {
    int code;
    const void* address;
} ELG_exception_record_t;

VL_EXTERN_C_BEGIN
/* Appends the formatted text to the system log. */
VL_API int ELG_lprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
/* Writes the fault's context (signal and address) to the system log. */
VL_API int ELG_save_context(const ELG_exception_record_t* record);
/* The status of the system-log file (1: kept after the process ends). */
VL_API int ELG_set_log_file_status(int status);
VL_EXTERN_C_END

#endif
