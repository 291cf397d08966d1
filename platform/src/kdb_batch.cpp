// KDB, the end of a batch process's session: is someone logged in, log-out, and the module exit that
// writes the batch site back.
#include "session.hpp"
#include "site_file.hpp"

#include <velmora/kdb.h>

using namespace vstub;

extern "C" {

int KDB_is_running(logical* running) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!running) return fail(33080);
    *running = store().session.user != 0;
    return 0;
} VL_CALL_STATUS

int KDB_logout(logical flag) VL_CALL {
    (void)flag;
    if (int rc = enter(__func__)) return rc;
    log_out();
    return 0;
} VL_CALL_STATUS

int KDB_exit_module(void) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return site::write_back_batch_site();
} VL_CALL_STATUS

}  // extern "C"
