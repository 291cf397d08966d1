// Version block of the server-exits library.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_se.h>

namespace {
struct VersionLine {
    const char* entry;
    const char* version;
};
// One line per user service and exported entry, in this order.
const VersionLine kServiceLines[] = {
    {"JOLV_SrvCallCRIFromVantix", "V10.1.1.0"},
    {"JOLV_SrvCallCRJFromVantix", "V10.1.3.7"},
    {"JOLV_SrvCallDispatcherFromVantix", "V10.1.3.6"},
    {"JOLV_CopyAttr", "V10.1.1.0"},
    {"JOLV_DeleteDeluxe", "V10.1.3.1"},
    {"JOLV_ZTR_PackAndResequenceBom", "V10.1.1.0"},
    {"JOLV_SrvCallGetEnv", "V10.1.1.0"},
    {"JOLV_SrvCall", "V10.1.1.0"},
    {"JOLV_BatchReName", "V10.1.3.3"},
    {"JOLV_ReNameItem", "V10.1.3.4"},
    {"JOLV_ReNameItemExtended", "V10.1.1.0"},
    {"JOLV_HandlerReName", "V10.1.4.2"},
    {"JOLV_StatusManager", "V10.1.1.1"},
};
}  // namespace

// Prints the library's header line and then the table's lines, at the first call in the process
// only; later calls return without output.
JOLV_TOOLKIT_DOOR(void JOLV_Version(void)) {
    static bool printed = false;
    if (printed) return;
    // Set before the first print, so a block that breaks off partway is not started again by a
    // later call.
    printed = true;
    // The date and time are those of this file's own compilation, so rebuilding other sources
    // alone leaves them unchanged.
    JOLV_PRINT_VERINFO("JOLV Server Exits                   (V10.1.5.1)  %s %s\n", __DATE__, __TIME__);
    // Names are padded to 33 columns: the longest, JOLV_SrvCallDispatcherFromVantix, has 32
    // characters, and a name over 33 would push its version out of line.
    for (const VersionLine& line : kServiceLines) JOLV_PRINT_VERINFO("   %-33s(%s)\n", line.entry, line.version);
    JOLV_PRINT_VERINFO("\n");
} JOLV_TOOLKIT_END_VOID
