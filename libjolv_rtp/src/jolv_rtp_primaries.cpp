// Object-list properties: the object-path engine's objects for the property's rows, handed to the
// platform as they are. Each getter keeps its own parsed rows for the process (released after every
// call while the local preference cache is disabled).
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rtp_primaries.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>

#include "jolv_rtp_frame.hpp"
#include "jolv_rtp_object_rows.hpp"

namespace {

jolv::rtp::ObjectPathRows g_primaries;
jolv::rtp::ObjectPathRows g_deepRelation;

// The objects into the outputs (none: count 0 and no array); the engine's status is only traced.
void list_objects(jolv::rtp::ObjectPathRows* rows, bool primaries, HKS_message_t* m,
                  jolv::rtp::TagArrayOutput out) {
    int count = 0;
    jolv::HpaBlock<tag_t> objects;
    jolv::HpaBlock<int> numbers;
    int status = rows->Find(primaries, m->object_tag, m->prop_name, &count, &objects.slot(), &numbers.slot());
    if (status != 0) JOLV_TRACE("ProcessAndReturnObjects: status %d\n", status);
    if (count != 0 && out.count && out.tags) {
        *out.count = count;
        *out.tags = objects.release();
    }
    if (JOLV_IsLocPrefCacheDisabled()) rows->Release();
}

}  // namespace

JOLV_PROPERTY_DOOR(int JOLV_RTP_primaries(HKS_message_t* m, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_primaries");
    list_objects(&g_primaries, true, m, jolv::rtp::TagArrayOutputs(args));
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_RTP_deep_relation(HKS_message_t* m, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_deep_relation");
    list_objects(&g_deepRelation, false, m, jolv::rtp::TagArrayOutputs(args));
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_PROPERTY_END
