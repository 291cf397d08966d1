// DGN: an initial error with two text parameters.
#include "store.hpp"

#include <velmora/dgn.h>

#include <string>

using namespace vstub;

extern "C" {

int DGN_store_initial_error_s2(int severity, int code, const char* text1, const char* text2) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    push_error(severity, code, std::string(text1 ? text1 : "") + "\n" + (text2 ? text2 : ""));
    return 0;
} VL_CALL_STATUS

}  // extern "C"
