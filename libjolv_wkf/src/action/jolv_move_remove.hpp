// The worker behind the move and remove handlers, and the property filter it chooses attachments by.
#pragma once
#include <velmora/base.h>
#include <velmora/wkf.h>

#include <string>
#include <vector>

namespace jolv {
namespace ah {

// Reads the handler's arguments, chooses the root task's target (or reference) attachments and
// removes them, or, with move, swaps them between targets and references in one step.
int MoveOrRemoveAttachments(const WKF_action_message_t& msg, bool move, bool viewsOnly);

// Compares the object's properties with the filter: the n-th attribute name with the n-th filter value
// (exclude: the property must differ; regex: the value is a pattern), while the pairs before matched.
// Without attribute names everything matches; attribute names without values match nothing. Special
// values "_none_" (empty property) and "_any_" (any non-empty one), without regard to case, except for
// patterns. A failing property call ends the comparison without a match and is returned.
int CheckFilterValues(tag_t object, const std::vector<std::string>& attributes, const std::vector<std::string>& values,
                      const std::vector<bool>& exclude, const std::vector<bool>& regex, bool* match);

}  // namespace ah
}  // namespace jolv
