// The last release status of an object, shared by the latest-status properties.
#pragma once
#include <velmora/base.h>

namespace jolv {
namespace rtp {

// The name of the last entry of the object's release-status list (HPA, null when the list is empty
// or a call failed) and the list's length; the status of the last call made.
int LastStatusName(tag_t object, char** name, int* statusCount);

}  // namespace rtp
}  // namespace jolv
