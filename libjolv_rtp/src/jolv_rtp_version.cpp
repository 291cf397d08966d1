// Version block of the runtime-property library.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_rtp.h>

namespace {
// One line per property family with its version, closed by null.
const char* const kFamilyLines[] = {
    "   RTP Dynamic JOLV Property Extended (V10.1.5.1)\n",
    "   RTP Deep Relation                  (V10.1.4.5)\n",
    "   RTP ItemNameDesc                   (V10.1.1.0)\n",
    "   RTP LatestRevWithStatus            (V10.1.1.0)\n",
    "   RTP LatestItemRevStatus            (V10.1.1.0)\n",
    "   RTP LatestRevision                 (V10.1.1.0)\n",
    "   RTP MultiCADDateFormatting         (V10.1.1.0)\n",
    "   RTP MultiColumnSplit               (V10.1.1.0)\n",
    "   RTP ResultingQuantity              (V10.1.1.0)\n",
    "   RTP ResultingUnitOfMeasurement     (V10.1.1.0)\n",
    "   RTP StatusMapping                  (V10.1.4.0)\n",
    "   RTP Weight                         (V10.1.1.0)\n",
    "   RTP RevisionMasterFormToBOMLine    (V10.1.1.0)\n",
    "   RTP ItemMasterFormToBOMLine        (V10.1.1.0)\n",
    "   RTP PreviousRevisionPropToRevision (V10.1.1.0)\n",
    "   RTP Dynamic JOLV Property          (V10.1.4.1)\n",
    "   RTP ProjectFolders                 (V10.1.1.0)\n",
    "   RTP Primaries                      (V10.1.1.7)\n",
    nullptr};
}  // namespace

// Prints the library's heading and then the family lines, on the first call in the process only;
// later calls return without output.
JOLV_TOOLKIT_DOOR(void JOLV_Version(void)) {
    static bool printed = false;
    if (printed) return;
    // Set before the first print, so the block is not started a second time even if printing ends
    // early.
    printed = true;
    // __DATE__ and __TIME__ are fixed when this source file is compiled, so rebuilding other files
    // alone leaves the printed stamp unchanged.
    JOLV_PRINT_VERINFO("JOLV Runtime Property                 (V10.1.5.1) %s %s\n", __DATE__, __TIME__);
    // The loop has no count and stops at the closing nullptr, so a new family line must go before
    // it. Passing the text through "%s" keeps a percent sign in it from being read as a format.
    for (const char* const* line = kFamilyLines; *line; ++line) JOLV_PRINT_VERINFO("%s", *line);
    JOLV_PRINT_VERINFO("\n");
} JOLV_TOOLKIT_END_VOID
