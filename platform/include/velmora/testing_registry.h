/* Test control of the stand-in: registered handlers, exits, methods, properties and services, and calling them back. */
#ifndef VELMORA_TESTING_REGISTRY_H
#define VELMORA_TESTING_REGISTRY_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
VL_EXTERN_C_END

#endif
