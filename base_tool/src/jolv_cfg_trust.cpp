// Whether the configuration directory fell back to the temporary directory.
#include <jolv/jolv_ini.h>

#include <jolv/jolv_guard.h>

#include "env.hpp"

JOLV_BASE_TOOL_DOOR(bool JOLV_CfgPathIsTemporary(void)) {
    static const bool temporary = [] {
        JOLV_GetCfgPath();  // the directory is fixed at the same moment
        return !jolv::env_is_set("JOLV_CONFIG") && !jolv::env_is_set("JOLV_LOCAL");
    }();
    return temporary;
} JOLV_BASE_TOOL_END(true)
