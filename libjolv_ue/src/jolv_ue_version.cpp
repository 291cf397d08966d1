// Version block of the user-exits library.
#include <jolv/jolv_log.h>
#include <jolv/jolv_ue.h>

namespace {
// One line per exported method action and exit function with its version, closed by null.
const char* const kEntryLines[] = {nullptr};
}  // namespace

void JOLV_Version(void) {
    static bool printed = false;
    if (printed) return;
    printed = true;
    JOLV_PRINT_VERINFO("JOLV Custom Actions                (V11.2.2.1)  %s %s\n", __DATE__, __TIME__);
    for (const char* const* line = kEntryLines; *line; ++line) JOLV_PRINT_VERINFO("%s", *line);
}
