// Configuration shared by several property families.
#include "jolv_rtp_settings.hpp"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_preference_sections.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>

#include "jolv_rtp_frame.hpp"

namespace jolv {
namespace rtp {

bool LoadRuntimeProperties(bool* loaded) {
    // The flag alone does not skip the work: with the local preference cache disabled, the section
    // is converted again even when *loaded is true.
    if (*loaded && !JOLV_IsLocPrefCacheDisabled()) return false;
    // Decision D-TK-568: loaded once only when the preference was read
    // settings: JOLV_RunTimeProperties
    *loaded = jolv::convert_preference_section(kRuntimePropertiesSection, false);
    // True reports that a conversion was tried, not that it succeeded; after a failed one *loaded
    // is false, so the next call tries again.
    return true;
}

std::string ConfPreferenceName(const char* property, const char* typeName) {
    // A null part becomes empty but its underscore stays: property "W" with a null type gives
    // "JOLV_RTP_CONF_W_".
    return std::string(kConfPreferencePrefix) + "_" + (property ? property : "") + "_" + (typeName ? typeName : "");
}

int ArgumentCount(const HKS_message_t* m) { return m && m->user_args ? m->user_args->count : 0; }

namespace {
const VL_argument_t* argument(const HKS_message_t* m, int index) {
    // ArgumentCount gives 0 for a null message or list, so this test must come before user_args is
    // dereferenced.
    if (index < 0 || index >= ArgumentCount(m) || !m->user_args->entries) return nullptr;
    return &m->user_args->entries[index];
}
}  // namespace

const char* StringArgument(const HKS_message_t* m, int index) {
    const VL_argument_t* a = argument(m, index);
    return a && a->type == KDB_string ? a->val_union.str_value : nullptr;
}

bool IntArgument(const HKS_message_t* m, int index, int* value) {
    const VL_argument_t* a = argument(m, index);
    // On false *value is left untouched, so the caller sets its own default first.
    if (!a || a->type != KDB_int) return false;
    *value = a->val_union.int_value;
    return true;
}

}  // namespace rtp
}  // namespace jolv
