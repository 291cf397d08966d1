// Version block of the user-exits library.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_ue.h>

namespace {
// One line per exported method action and exit function with its version, closed by null.
const char* const kEntryLines[] = {
    "   JOLV_CopyRev                    (V11.2.1.0)\n",
    "   JOLV_CreateItemFromRev          (V11.2.2.1)\n",
    "   JOLV_CreateRev                  (V11.2.2.1)\n",
    "   JOLV_UE_PrjCreate               (V11.2.1.0)\n",
    "   JOLV_UE_MapAttrViaLOV           (V11.2.1.0)\n",
    "   JOLV_UE_PostCreateFromRev       (V11.2.1.0)\n",
    "   JOLV_UE_PostCreateRev           (V11.2.2.1)\n",
    "   JOLV_UE_PostCopyRev             (V11.2.1.0)\n",
    "   JOLV_UE_ItemProp2ItemName       (V11.2.1.0)\n",
    "   JOLV_UE_IRevProp2ItemName       (V11.2.1.0)\n",
    "   JOLV_pre_copy_revision          (V11.2.1.0)\n",
    "   JOLV_new_item_id                (V11.2.1.0)\n",
    "   JOLV_new_revision_id            (V11.2.1.1)\n",
    "   JOLV_new_dataset_name           (V11.2.1.0)\n",
    "   JOLV_copied_dataset_name        (V11.2.1.0)\n",
    "   JOLV_validate_dataset_name      (V11.2.1.0)\n",
    "   JOLV_copied_datasets_details    (V11.2.1.0)\n",
    "   JOLV_create_item                (V11.2.1.0)\n",
    "   JOLV_create_revision            (V11.2.1.0)\n",
    "   JOLV_validate_item_rev_id       (V11.2.1.0)\n",
    "   JOLV_ask_new_seqno              (V11.2.1.0)\n",
    "   JOLV_ask_seq_numbers            (V11.2.1.0)\n",
    "   JOLV_UE_CurrentStatePostAction  (V11.2.2.1)\n",
    "   JOLV_UE_DelDeluxePreAction      (V11.2.1.0)\n",
    "   JOLV_UE_DelDeluxePreCondition   (V11.2.1.0)\n",
    nullptr,
};
}  // namespace

// Prints the heading and then the table rows the first time it is called; the function-local flag
// turns each later call into an immediate return.
JOLV_TOOLKIT_DOOR(void JOLV_Version(void)) {
    static bool printed = false;
    if (printed) return;
    // Set before the first print, so a print that is cut short is not repeated by the next call.
    printed = true;
    // The date and time are filled in when this source file is compiled, so they tell the age of
    // this object only, not that of the other sources in the library.
    JOLV_PRINT_VERINFO("JOLV Custom Actions                (V11.2.2.1)  %s %s\n", __DATE__, __TIME__);
    // No row count is kept: the loop stops at the null entry, so a new row must go above it. The
    // row is passed as an argument to "%s", so a percent sign in it would print as it stands.
    for (const char* const* line = kEntryLines; *line; ++line) JOLV_PRINT_VERINFO("%s", *line);
} JOLV_TOOLKIT_END_VOID
