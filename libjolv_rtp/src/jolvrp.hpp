// The workers of the master-form and previous-revision properties, for the tests.
#pragma once
#include <velmora/base.h>

#include <string>

namespace jolv {
namespace rtp {

// The revision before the given one in its item's list of all revisions, 0 for the first; the
// status of the first failing call.
int _JOLV_GetPrevRev(tag_t revision, tag_t* previous);

// The field a property name names: the name without the prefix where the prefix leads it, else the whole name.
std::string FieldOfProperty(const char* propName, const char* prefix);

}  // namespace rtp
}  // namespace jolv
