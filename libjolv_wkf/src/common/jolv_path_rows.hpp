// The parsed object-path rows of a handler call (jolv_object_path_rows.hpp of the engine) and the handler
// argument list of GetArgumentsFromPrefAndWorkflow released as its owner must.
#pragma once
#include <jolv/jolv_fct_dyn_prop.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/vl.h>

#include <string>
#include <vector>

#include "jolv_object_path_rows.hpp"

using jolv::objpath::ObjectPathRows;

// Releases what GetArgumentsFromPrefAndWorkflow handed out.
inline void FreeHandlerArguments(int count, char** list) {
    if (list && count > 0 && list[0]) {
        VL_free_strings(list);
    } else {
        HPA_free(list);
    }
}
