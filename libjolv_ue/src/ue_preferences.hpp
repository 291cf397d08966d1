// The naming exits' rules: platform preferences converted into sections of the
// preference profile JOLV_ConvertedBaseIniSettings, once per process and exit, or
// at every call while the local preference cache is disabled.
#pragma once

namespace jolv {
namespace ue {

// The profile section of the naming rules, named like its platform preference.
constexpr const char* kNumberGenerator = "JOLV_NumberGenerator";

// Converts each section's preference (when it has values) into the profile, the first without and
// every further one with the force flag, when *converted is false or the cache is disabled; sets it.
void convert_sections(bool* converted, const char* const* sections, int count);

}  // namespace ue
}  // namespace jolv
