// Relation rules of the site: (primary type, relation type, secondary type) combinations the platform
// refuses to relate, as a test configures them (VT_refuse_relation).
#pragma once
#include "store.hpp"

namespace vstub {
// True when a rule refuses the relation (types compared with their ancestors).
bool relation_refused(const Object& primary, const Object& secondary, tag_t relation_type);
}  // namespace vstub
