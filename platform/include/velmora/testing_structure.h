/* Test control of the stand-in: BOM windows and lines, views, occurrences, revision rules. */
#ifndef VELMORA_TESTING_STRUCTURE_H
#define VELMORA_TESTING_STRUCTURE_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
VL_EXTERN_C_END

#endif
