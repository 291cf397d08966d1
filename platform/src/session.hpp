// The logged-in session shared by QDK, KDB and the test control.
#pragma once
#include "store.hpp"

#include <string>

namespace vstub {
// Digest under which a user's password is kept (the password itself is never stored).
std::string password_digest(const std::string& user_id, const std::string& password);
// The persistent id of a tag (the form KDB_tag_to_uid hands out).
std::string uid_of(tag_t tag);
bool password_matches(const UserDef& user, const char* password);
// Logs the user in, in the named group (empty: the default group); 0 or the code of the refusal.
int log_in(UserDef& user, const std::string& group);
void log_out();
}  // namespace vstub
