/* Test control of the stand-in server: a watcher told of every call the host makes into the site
 * library (a door), just before and just after the library's function runs, in the host's own call.
 * The tests' allocation sweep watches the doors so; a host without a watcher calls straight through. */
#ifndef VELMORA_VLHOST_DOORS_H
#define VELMORA_VLHOST_DOORS_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* The kind of a door: "register" (libjolv_register_callbacks), "registration exit" (an exit of
 * VLH_run_registration_exits), "property callbacks", "exit", "action", "rule", "method", "service";
 * the name: the entry point, exit, handler, service, or "TYPE[.PROP] MESSAGE" of a method. The status
 * is the function's answer (a rule handler's decision). */
typedef void (*VLH_door_enter_t)(const char* kind, const char* name);
typedef void (*VLH_door_leave_t)(const char* kind, const char* name, int status);
/* Sets the watcher (null for none). */
VL_API void VLH_watch_doors(VLH_door_enter_t enter, VLH_door_leave_t leave);
VL_EXTERN_C_END
#endif
