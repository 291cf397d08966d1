// The parsed object-path rows of a handler call (jolv_object_path_rows.hpp of the engine).
#pragma once
#include <jolv/jolv_fct_dyn_prop.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/vl.h>

#include <string>
#include <vector>

#include "jolv_object_path_rows.hpp"

using jolv::objpath::ObjectPathRows;
