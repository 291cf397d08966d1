// Configuration shared by several property families: the section JOLV_RunTimeProperties of the
// preference profile, the per-property preference JOLV_RTP_CONF_<property>_<type> and the
// registration-time arguments of a property.
#pragma once
#include <velmora/hks.h>

#include <string>

namespace jolv {
namespace rtp {

constexpr const char* kRuntimePropertiesSection = "JOLV_RunTimeProperties";

// Converts JOLV_RunTimeProperties when the family's flag says it has not been yet in this process,
// and at every call while the local preference cache is disabled; sets the flag. True when it converted.
bool LoadRuntimeProperties(bool* loaded);

// "JOLV_RTP_CONF_<property>_<type name>".
std::string ConfPreferenceName(const char* property, const char* typeName);

// The registration-time arguments of the property: their number, and one entry as a text (null when
// it is no string) or as an integer (false when it is none). Entries are counted from 0.
int ArgumentCount(const HKS_message_t* m);
const char* StringArgument(const HKS_message_t* m, int index);
bool IntArgument(const HKS_message_t* m, int index, int* value);

}  // namespace rtp
}  // namespace jolv
