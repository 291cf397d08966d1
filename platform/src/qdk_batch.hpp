// QDK's automatic log-in of a batch process without a user set up by the test control.
#pragma once

namespace vstub {
// Logs in the user of -u= (else VL_USER) in the group of -g= with the password of the file -pf= (else
// VL_PASSWORD_FILE) names; 0 or the pushed refusal.
int log_in_from_password_file();
}  // namespace vstub
