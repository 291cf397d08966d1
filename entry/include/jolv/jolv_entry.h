// The custom entry library: the site customization library the platform loads.
#pragma once
#include <jolv/jolv_export.h>

// Registers every user service configured in libsvhooks.ini; the status of the
// last registration attempted, 0 when none was.
JOLV_C_API int JOLV_register_methods(void);
