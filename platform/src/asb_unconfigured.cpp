// ASB: the window's setting for lines that the rule does not configure.
#include "structure.hpp"

#include <velmora/asb.h>

using namespace vstub;
using namespace vstub::structure;

extern "C" {

int ASB_window_hide_unconfigured(tag_t window) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    Object* w = object_of_class(window, kWindowClass);
    if (!w) return fail(ASB_not_a_window);
    w->props["hide_unconfigured"] = Value::of_logical(true);
    return 0;
} VL_CALL_STATUS

}  // extern "C"
