// GRD: whether this session may write an object, for the stand-in's own modules.
#pragma once
#include "store.hpp"

namespace vstub {

// The session's application bypass (GRD__set_application_bypass).
bool application_bypass_on();

// The session may write the object: a new object not yet saved, one its user owns (or one with no owner, as
// the objects of the test controls), one on which its user, group or role holds WRITE, or any object while the
// session bypass or the application bypass is on.
bool may_write(const Object& o);

}  // namespace vstub
