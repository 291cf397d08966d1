// Version block of the server-exits library.
#include <jolv/jolv_log.h>
#include <jolv/jolv_se.h>

namespace {
// One line per user service with its version, closed by null.
const char* const kServiceLines[] = {nullptr};
}  // namespace

void JOLV_Version(void) {
    static bool printed = false;
    if (printed) return;
    printed = true;
    JOLV_PRINT_VERINFO("JOLV Server Exits                   (V10.1.5.1)  %s %s\n", __DATE__, __TIME__);
    for (const char* const* line = kServiceLines; *line; ++line) JOLV_PRINT_VERINFO("%s", *line);
    JOLV_PRINT_VERINFO("\n");
}
