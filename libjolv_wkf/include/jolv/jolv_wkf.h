// The workflow handler library.
#pragma once
#include <jolv/jolv_export.h>

// Logs the library's version block at level 7 on the first call of the process;
// later calls do nothing. Found by name by the custom entry library.
JOLV_C_API void JOLV_Version(void);
