// The delete check and the file backup before deletion: the two method actions of the delete message.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>
#include <jolv/jolv_ue_actions.h>

#include <velmora/hks.h>

#include <cstdarg>

#include "jolv_delete_backup.hpp"
#include "message_arguments.hpp"

namespace {

// A folder that still has entries; a CAD dataset whose revision is used in a structure.
// Decision D-DB-015: the user exits' refusal codes, not the server exits' ones.
constexpr DeleteRefusals kRefusals{jolv::code::kUeDeleteFolderHasEntries, jolv::code::kUeDeleteCadInStructure};

// The object to be deleted (first in the message's arguments) through the check in the mode.
int check_deleted_object(va_list args, int mode) {
    tag_t object = jolv::ue::first_object(args);
    int status = 0;
    JOLV_TRACED_CALL(status, delete_deluxe_check(1, &object, mode, kRefusals));
    return status;
}

}  // namespace

JOLV_METHOD_ACTION_DOOR(int JOLV_UE_DelDeluxePreCondition(HKS_message_s* /*message*/, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_UE_DelDeluxePreCondition");
    int status = check_deleted_object(args, DelDeluxeCheck);
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_METHOD_ACTION_END

JOLV_METHOD_ACTION_DOOR(int JOLV_UE_DelDeluxePreAction(HKS_message_s* /*message*/, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_UE_DelDeluxePreAction");
    int status = check_deleted_object(args, DelDeluxeBackup);
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_METHOD_ACTION_END
