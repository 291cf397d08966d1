// The naming exits' rules: platform preferences converted into sections of the
// preference profile JOLV_ConvertedBaseIniSettings, once per process and exit, or
// at every call while the local preference cache is disabled.
#pragma once
#include <string>

// The rule preferences of the method actions on items and their attributes.
#define JOLV_PREF_NAMEVIAITEMPROP "JOLV_ItemProp2ItemName"
#define JOLV_PREF_NAMEVIAREVPROP "JOLV_RevProp2ItemName"
#define JOLV_PREF_MAPATTRVIALOV "JOLV_MAP_ATTRS"
#define JOLV_PREF_MAPATTRNULLS "JOLV_MAP_NULL_VALUES"

namespace jolv {
namespace ue {

// The profile section of the naming rules, named like its platform preference.
constexpr const char* kNumberGenerator = "JOLV_NumberGenerator";
// The profile section of the id validation.
constexpr const char* kNumberValidator = "JOLV_NumberValidator";
// The profile sections of the names of new and of copied datasets.
constexpr const char* kDataSetNames = "JOLV_DataSetNames";
constexpr const char* kCopyDataSetNames = "JOLV_CopyDataSetNames";

// Converts each section's preference (when it has values) into the profile, the first without and
// every further one with the force flag, when *converted is false or the cache is disabled; sets it when
// every section's preference was read (else the next call converts them again).
void convert_sections(bool* converted, const char* const* sections, int count);

// A value of the naming rules' section; the key is handed whole to the profile reader (which
// compares its first 100 characters), the value is at most 1024 characters.
std::string rule_text(const std::string& key, const std::string& fallback, const char* section = kNumberGenerator);
int rule_int(const std::string& key, int fallback, const char* section = kNumberGenerator);

}  // namespace ue
}  // namespace jolv
