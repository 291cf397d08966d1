// Whether the configuration directory fell back to the temporary directory.
#include <jolv/jolv_ini.h>

#include "env.hpp"

bool JOLV_CfgPathIsTemporary(void) {
    static const bool temporary = [] {
        JOLV_GetCfgPath();  // the directory is fixed at the same moment
        return !jolv::env_is_set("JOLV_CONFIG") && !jolv::env_is_set("JOLV_LOCAL");
    }();
    return temporary;
}
