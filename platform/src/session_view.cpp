// Placeholder for the session's user and group until the session module lands.
#include "directory.hpp"

namespace vstub {
tag_t session_user() { return 0; }
tag_t session_group() { return 0; }
}  // namespace vstub
