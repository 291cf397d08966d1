// Module start and end calls of a batch program that have nothing to set up in the stand-in.
#include "store.hpp"

#include <velmora/knd.h>
#include <velmora/prv.h>
#include <velmora/stu.h>

using namespace vstub;

extern "C" {

int STU_init_module(void) { return enter(__func__); }

int KND_init_module(void) { return enter(__func__); }

int PRV_exit_module(void) { return enter(__func__); }

}  // extern "C"
