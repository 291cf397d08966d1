// The enquiry of the project folders property.
#pragma once
#include <velmora/base.h>

namespace jolv {
namespace rtp {

// The saved workspace objects of the type whose project_list holds the project, without the first
// excludeCount tags of excluded (HPA array of the caller, null when none); the first failing status.
// The enquiry is deleted on every path once it was made.
int GetMatchingObjectsInProject(tag_t project, const char* typeName, int* count, tag_t** objects, int excludeCount,
                                const tag_t* excluded);

}  // namespace rtp
}  // namespace jolv
