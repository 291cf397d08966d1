// The pack-and-resequence service (JOLV_ZTR_PackAndResequenceBom): the structure editor's selected BOM
// lines handed to the pack-and-resequence operation, whose log dataset the client gets back.
#include <jolv/jolv_bom_handlers.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_se.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/uax.h>

#include "service_frame.hpp"

#undef JOLV_FILE
#define JOLV_FILE "jolv_srv_pack"

namespace {

// What the client sent: top line, lines (an HPA array, freed with the object), level and sort.
struct PackArguments {
    tag_t top = NULLTAG;
    int count = 0;
    jolv::HpaBlock<tag_t> lines;
    int level = 0;
    int sort = 0;

    PackArguments() = default;
    PackArguments(const PackArguments&) = delete;
    PackArguments& operator=(const PackArguments&) = delete;
};

// In their order; the short form reports the first read that fails and ends the reading with its status.
int read_arguments(PackArguments* args) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, UAX_get_tag_argument(&args->top));
    JOLV_TRACED_CALL_SHORT(status, UAX_get_tag_array_argument(&args->count, args->lines.out()));
    JOLV_TRACED_CALL_SHORT(status, UAX_get_int_argument(&args->level));
    JOLV_TRACED_CALL_SHORT(status, UAX_get_int_argument(&args->sort));
    return status;
}

}  // namespace

// The operation reports its own failures; once it ran the service answers 0 and the slot holds the log
// dataset it stored (0 for none).
JOLV_SERVICE_DOOR(int JOLV_ZTR_PackAndResequenceBom(void* return_value)) {
    JOLV_FUNCTION_TRACE("JOLV_ZTR_PackAndResequenceBom");
    PackArguments args;
    int status = read_arguments(&args);
    if (status == 0) {
        tag_t dataset = NULLTAG;
        JOLV_ZTR_PackAndResequenceBom2(args.top, args.count, args.lines.get(), args.level, args.sort, &dataset);
        jolv_se::store_int(return_value, static_cast<int>(dataset));
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_SERVICE_END
