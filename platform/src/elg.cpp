// ELG: the system log of a batch process, and the platform's start-up exception, which writes itself there.
#include "store.hpp"

#include <velmora/elg.h>
#include <velmora/exceptions.hpp>
#include <velmora/vl.h>

#include <cstdarg>

using namespace vstub;

extern "C" {

// Writes formatted text to the system log, for C callers and for the platform's exception class.
// ELG_lprintf passes its arguments as a va_list to print_syslog and returns that result, while the
// fault context and Exception::record go through VL_write_syslog. The log status is simply kept in
// the shared store.
int ELG_lprintf(const char* format, ...) VL_CALL {
    va_list args;
    va_start(args, format);
    int rc = print_syslog(__func__, format, args);
    va_end(args);
    return rc;
} VL_CALL_STATUS

int ELG_save_context(const ELG_exception_record_t* record) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!record) return fail(33080);
    return VL_write_syslog("Fault context: signal %d at address %p\n", record->code, record->address);
} VL_CALL_STATUS

int ELG_set_log_file_status(int status) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    store().syslog_status = status;
    return 0;
} VL_CALL_STATUS

}  // extern "C"

namespace ZLK::Error {

void Exception::record(const char* file, int line, int flags) const {
    // A null file is printed as empty text, because %s needs a valid pointer.
    VL_write_syslog("ZLK::Error::Exception: %s (caught at %s:%d, flags %d)\n", text_.c_str(), file ? file : "", line,
                    flags);
}

// Nothing is done on close; the cast marks the parameter as deliberately unused.
void Exception::close(int flags) const { (void)flags; }

}  // namespace ZLK::Error
