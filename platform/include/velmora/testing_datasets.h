/* Test control of the stand-in: dataset types, tools, datasets, named references, files. */
#ifndef VELMORA_TESTING_DATASETS_H
#define VELMORA_TESTING_DATASETS_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
VL_EXTERN_C_END

#endif
