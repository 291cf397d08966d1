// Log-in of batch programs, log-out, the platform's bypass and the logged-in user's names.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/urg.h>

// Logs in from "-u=", "-p=" and "-g=" (automatically without both user and password), initializes the
// modules of a batch program and, when asked, switches on the preserve-modification mode.
// 0 when all of it succeeded, else the status of the step that failed.
JOLV_C_API int JOLV_startup_qdk(bool preserve_modification);
// Logs out and ends the platform's modules.
JOLV_C_API int JOLV_exit_qdk(void);
// True when the bypass is on afterwards: it was on already, or it was switched on for a system administrator.
JOLV_C_API bool JOLV_set_qdk_bypass(bool on);
// The logged-in user's id, the current group's name and the current role's name, in buffers of the
// caller; a step that failed leaves its buffer and the later ones empty.
JOLV_C_API int JOLV_ask_login(char user_id[URG_user_id_size_c + 1], char group_name[URG_group_name_size_c + 1],
                              char role_name[URG_role_name_size_c + 1]);
