// What the dataset-naming members share inside the library.
#pragma once
#include <velmora/base.h>

namespace jolv {
namespace ue {

// The case setting of the rule keys with suffix ".case" (section JOLV_DataSetNames) applied to the name
// in place; an invalid value is an error line under `who` and leaves the name.
int apply_case_setting(const char* who, tag_t owner, const char* dt, const char* rt, const char* dr, char* name);

}  // namespace ue
}  // namespace jolv
