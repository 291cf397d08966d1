/* Test control of the stand-in: users, groups, roles, the logged-in session, command line, versions, system log. */
#ifndef VELMORA_TESTING_SESSION_H
#define VELMORA_TESTING_SESSION_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
VL_EXTERN_C_END

#endif
