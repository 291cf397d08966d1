// CKO: start of the reservation module.
#include "store.hpp"

#include <velmora/cko.h>

extern "C" int CKO_init_module(void) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    return 0;
} VL_CALL_STATUS
