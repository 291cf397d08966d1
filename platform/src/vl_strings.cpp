// VL string helpers. They report no status, so no failure can be injected into them.
#include <velmora/vl.h>

#include <strings.h>

extern "C" {

int vl_strcasecmp(const char* a, const char* b) { return strcasecmp(a ? a : "", b ? b : ""); }

}  // extern "C"
