// VL string helpers. They report no status, so no failure can be injected into them.
#include "ascii_case.hpp"

#include <velmora/vl.h>

extern "C" {

int vl_strcasecmp(const char* a, const char* b) { return vstub::ascii_compare(a ? a : "", b ? b : ""); }

}  // extern "C"
