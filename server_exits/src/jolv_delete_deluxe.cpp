// JOLV_DeleteDeluxe: the delete check with file backup for clients, before they delete objects.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_se.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/uax.h>

#include "jolv_delete_backup.hpp"
#include "service_frame.hpp"

namespace {
// A folder that still has entries; a CAD dataset whose revision is used in a structure.
// Decision D-DB-001: the server exits' refusal codes.
constexpr DeleteRefusals kRefusals{jolv::code::kSeDeleteFolderHasEntries, jolv::code::kSeDeleteCadInStructure};
}  // namespace

JOLV_SERVICE_DOOR(int JOLV_DeleteDeluxe(void* return_value)) {
    JOLV_FUNCTION_TRACE("JOLV_DeleteDeluxe");
    jolv_se::store_int(return_value, 0);
    int status = 0;
    int count = 0;
    // Decision D-SE-100: the objects' block is held by an owner, freed also when the check unwinds
    jolv::HpaBlock<tag_t> objects;
    JOLV_TRACED_CALL(status, UAX_get_tag_array_argument(&count, &objects.slot()));
    if (status == 0) JOLV_TRACED_CALL(status, delete_deluxe_check(count, objects.get(), kRefusals));
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_SERVICE_END
