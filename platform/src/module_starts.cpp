// Module start and end calls of a batch program that have nothing to set up in the stand-in.
#include "store.hpp"

#include <velmora/knd.h>
#include <velmora/prv.h>
#include <velmora/stu.h>

using namespace vstub;

extern "C" {

int STU_init_module(void) VL_CALL { return enter(__func__); } VL_CALL_STATUS

int KND_init_module(void) VL_CALL { return enter(__func__); } VL_CALL_STATUS

int PRV_exit_module(void) VL_CALL { return enter(__func__); } VL_CALL_STATUS

}  // extern "C"
