// The trace lines of these operations name the source unit they belong to.
#pragma once
#include <jolv/jolv_traced_call.h>

#undef JOLV_FILE
#define JOLV_FILE "jolv_wkftool.cpp"
