// Test module without a version block of its own.
#include <jolv/jolv_export.h>

JOLV_C_API int jt_b_function(void) { return 0; }
