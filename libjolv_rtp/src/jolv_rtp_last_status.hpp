// The last release status of an object, shared by the latest-status properties.
#pragma once
#include <velmora/base.h>
#include <velmora/elm.h>

namespace jolv {
namespace rtp {

// The name of the last entry of the object's release-status list (HPA, null when the list is empty
// or a call failed) and the list's length; the status of the last call made.
int LastStatusName(tag_t object, char** name, int* statusCount);

// The item's latest revision (*revision; *found when that call succeeded) and, once found, its description,
// its revision field logged as "Object-Revision is %s \n"; the status of the last call made.
int DescribeLatestRevision(tag_t item, tag_t* revision, ELM_description_t* description, bool* found);

}  // namespace rtp
}  // namespace jolv
