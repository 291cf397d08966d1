// Version block of the workflow handler library.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_wkf.h>

namespace {
// One line per handler with its version, each list closed by null.
const char* const kActionHandlerLines[] = {  // registration names JOLV-AH-...
    "   JOLV-AH-attachPartfamilyMembers     (V11.2.1.2)\n",
    "   JOLV-AH-attachPrimaryRelatedObjects (V11.2.1.2)\n",
    "   JOLV-AH-attach-related-objects      (V11.2.1.2)\n",
    "   JOLV-AH-createDispatcherRequest     (V11.2.1.2)\n",
    "   JOLV-AH-createForm                  (V11.2.1.2)\n",
    "   JOLV-AH-createJobFile               (V11.2.1.2)\n",
    "   JOLV-AH-createSnapshot              (V11.2.1.2)\n",
    "   JOLV-AH-cutRelation                 (V11.2.1.2)\n",
    "   JOLV-AH-deleteDataset               (V11.2.1.2)\n",
    "   JOLV-AH-deleteLogDatasets           (V11.2.1.2)\n",
    "   JOLV-AH-deleteObject                (V11.2.1.2)\n",
    "   JOLV-AH-outputDiagnostics           (V11.2.1.2)\n",
    "   JOLV-AH-releasePrevItemRev          (V11.2.1.2)\n",
    "   JOLV-AH-removeTargetsWithStatus     (V11.2.1.2)\n",
    "   JOLV-AH-remove-bvr                  (V11.2.1.2)\n",
    "   JOLV-AH-move-bvr                    (V11.2.1.2)\n",
    "   JOLV-AH-moveAttachments             (V11.2.1.2)\n",
    "   JOLV-AH-renameItem                  (V11.2.1.2)\n",
    "   JOLV-AH-sendMail                    (V11.2.1.2)\n",
    "   JOLV-AH-setBomPrecise               (V11.2.1.2)\n",
    "   JOLV-AH-storeSignoffData            (V11.2.1.3)\n",
    "   JOLV-AH-xmlExport                   (V11.2.1.2)\n",
    nullptr};
// Each entry is a complete output line with its own indent, padding and newline, since print_lines
// adds nothing. The null must stay last: the loop has no count and stops only there.
const char* const kRuleHandlerLines[] = {  // registration names JOLV-RH-...
    "   JOLV-RH-checkApprover           (V11.2.1.2)\n",
    "   JOLV-RH-checkBomChildStatusList (V11.2.1.2)\n",
    "   JOLV-RH-checkBomPrecise         (V11.2.1.2)\n",
    "   JOLV-RH-checkBomPrecision       (V11.2.1.2)\n",
    "   JOLV-RH-checkForm               (V11.2.1.2)\n",
    "   JOLV-RH-checkObject             (V11.2.1.2)\n",
    "   JOLV-RH-checkSignoff            (V11.2.1.2)\n",
    "   JOLV-RH-checkErpStatus          (V11.2.1.2)\n",
    "   JOLV-RH-checkStatus             (V11.2.1.2)\n",
    "   JOLV-RH-publishItemOfRev        (V11.2.1.2)\n",
    "   JOLV-RH-runActionHandler        (V11.2.1.2)\n",
    "   JOLV-RH-MultiCheck              (V11.2.1.2)\n",
    nullptr};
// A single line instead of a null-closed list, so JOLV_Version prints it directly. Its padding
// puts the version in the same column as in the rule handler lines.
const char* const kPackHandlerLine = "   JOLV-AH-PackAndResequenceBom    (V11.2.1.2)\n";  // the pack-and-resequence handler

void print_lines(const char* const* lines) {
    // The line is passed as an argument of "%s", not as the format, so a percent sign in a handler
    // line would be printed as it stands.
    for (; *lines; ++lines) JOLV_PRINT_VERINFO("%s", *lines);
}
}  // namespace

JOLV_TOOLKIT_DOOR(void JOLV_Version(void)) {
    // The flag lives as long as the process and is not reset, so repeated calls print nothing
    // more. It is set before the first line goes out, so a printout that breaks off is not started
    // again.
    static bool printed = false;
    if (printed) return;
    printed = true;
    // The date and time are those of compiling this source file; rebuilding only other sources of
    // the library leaves them as they were.
    JOLV_PRINT_VERINFO("JOLV Workflow Handlers             (V11.2.2.1)  %s %s\n", __DATE__, __TIME__);
    print_lines(kActionHandlerLines);
    JOLV_PRINT_VERINFO("\n");
    print_lines(kRuleHandlerLines);
    JOLV_PRINT_VERINFO("\n");
    // A null pointer here would drop the line, while the blank line after it is still printed.
    if (kPackHandlerLine) JOLV_PRINT_VERINFO("%s", kPackHandlerLine);
    JOLV_PRINT_VERINFO("\n");
} JOLV_TOOLKIT_END_VOID
