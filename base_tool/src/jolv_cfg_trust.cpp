// Whether the configuration directory fell back to the temporary directory.
#include <jolv/jolv_ini.h>

#include <jolv/jolv_guard.h>

#include "env.hpp"

bool JOLV_CfgPathIsTemporary(void) JOLV_GUARD {
    static const bool temporary = [] {
        JOLV_GetCfgPath();  // the directory is fixed at the same moment
        return !jolv::env_is_set("JOLV_CONFIG") && !jolv::env_is_set("JOLV_LOCAL");
    }();
    return temporary;
} JOLV_GUARD_LOGGED_VALUE(true)
