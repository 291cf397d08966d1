// Version block of the workflow handler library.
#include <jolv/jolv_log.h>
#include <jolv/jolv_wkf.h>

namespace {
// One line per handler with its version, each list closed by null.
const char* const kActionHandlerLines[] = {
    "   JOLV-AH-storeSignoffData            (V11.2.1.3)\n",
    nullptr};  // registration names JOLV-AH-...
const char* const kRuleHandlerLines[] = {nullptr};    // registration names JOLV-RH-...
const char* const kPackHandlerLine = "   JOLV-AH-PackAndResequenceBom    (V11.2.1.2)\n";  // the BOM handler

void print_lines(const char* const* lines) {
    for (; *lines; ++lines) JOLV_PRINT_VERINFO("%s", *lines);
}
}  // namespace

void JOLV_Version(void) {
    static bool printed = false;
    if (printed) return;
    printed = true;
    JOLV_PRINT_VERINFO("JOLV Workflow Handlers             (V11.2.2.1)  %s %s\n", __DATE__, __TIME__);
    print_lines(kActionHandlerLines);
    JOLV_PRINT_VERINFO("\n");
    print_lines(kRuleHandlerLines);
    JOLV_PRINT_VERINFO("\n");
    if (kPackHandlerLine) JOLV_PRINT_VERINFO("%s", kPackHandlerLine);
    JOLV_PRINT_VERINFO("\n");
}
