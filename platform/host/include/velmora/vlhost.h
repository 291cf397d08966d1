/* The stand-in server process: loads the site customization library, calls its
 * registration entry point, and calls back what it registered, handing over
 * the platform's messages and variable argument lists as the platform does.
 * Tests, the demo and vlserver use it; no suite library links it. */
#ifndef VELMORA_VLHOST_H
#define VELMORA_VLHOST_H
#include <velmora/base.h>
#include <velmora/testing_registry.h>

#include <stdio.h>

/* Nothing of that name is registered (or the library has no entry point). */
#define VLH_NOT_REGISTERED (-1)

VL_EXTERN_C_BEGIN
/* Loads "<name>.so" (the name as it is when it ends in ".so" or holds a "/")
 * through the loader's search; null when it cannot be loaded. The library stays loaded. */
VL_API void* VLH_load_library(const char* name);
/* Calls the library's libjolv_register_callbacks; VLH_NOT_REGISTERED when it has none. */
VL_API int VLH_register_callbacks(void* library);

/* The platform's registration exits after start-up, in its order: UX_preinit_module,
 * UX_init_module, UX_register_properties (then every property callback),
 * UX_add_canned_methods, RSV_register_methods. Exits not bound are passed over;
 * the first failing status ends it. */
VL_API int VLH_run_registration_exits(void);

/* Calls the function bound to the exit now with the decision and the exit's
 * arguments (32-bit values and pointers, in the exit's order). */
VL_API int VLH_call_exit(const char* exit_name, int* decision, ...);
VL_API int VLH_call_action_handler(const char* name, WKF_action_message_t message);
/* The handler's decision; WKF_nogo and VLH_NOT_REGISTERED in *status when there is none. */
VL_API WKF_decision_t VLH_call_rule_handler(const char* name, WKF_rule_message_t message, int* status);
/* Runs the message on the object: the canned pre-conditions and pre actions bound to the message of the
 * type or an ancestor type (by the names their functions were registered under), the method's pre actions,
 * its function (for "delete" without a method of its own: the platform's delete, VT_delete_method), its post
 * actions and the canned post actions, each with the message's arguments; the first failure ends it. */
VL_API int VLH_call_method(const char* type_name, const char* prop_name, const char* message_name, tag_t object, ...);
/* Calls every registered property-registration callback with the type's tag; the first failure ends it. */
VL_API int VLH_call_property_callbacks(void);
/* Calls the service with the result slot and the arguments queued for it
 * (velmora/testing_services.h), which its UAX reads take in order; the queue is
 * emptied when the call is over, whether the service read everything or not. */
VL_API int VLH_call_service(const char* name, void* return_value);

/* Writes every registration, in call order, one line each. */
VL_API void VLH_list_registrations(FILE* out);
VL_EXTERN_C_END
#endif
