// The typed default values as each library that builds them calls them: its own copy, never the
// export of another library loaded in the same process.
#pragma once
#include <velmora/base.h>

namespace jolv {
namespace copyrev {

int set_form_value_by_type(tag_t destination, tag_t source, const char* fields, const char* kind, bool onlyIfEmpty);

}  // namespace copyrev
}  // namespace jolv
