// Version block of the runtime-property library.
#include <jolv/jolv_log.h>
#include <jolv/jolv_rtp.h>

namespace {
// One line per property family with its version, closed by null.
const char* const kFamilyLines[] = {nullptr};
}  // namespace

void JOLV_Version(void) {
    static bool printed = false;
    if (printed) return;
    printed = true;
    JOLV_PRINT_VERINFO("JOLV Runtime Property                 (V10.1.5.1) %s %s\n", __DATE__, __TIME__);
    for (const char* const* line = kFamilyLines; *line; ++line) JOLV_PRINT_VERINFO("%s", *line);
    JOLV_PRINT_VERINFO("\n");
}
