// Ini files with a process-wide cache of parsed files, the configuration
// directory and the readability check for files.
#pragma once
#include <jolv/jolv_export.h>

// A file is missing, not a regular file, or not readable.
#define JOLV_ERR_FILE_NOT_READABLE 919301

JOLV_C_API int JOLV_GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                            char* out, unsigned len, const char* iniPath);
JOLV_C_API int JOLV_GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                                         const char* iniPath);
// The configuration directory, fixed at the first call; owned by the library.
JOLV_C_API const char* JOLV_GetCfgPath(void);
JOLV_C_API int JOLV_CheckFileRead(const char* path);
// True when the configuration directory is the temporary directory (neither
// JOLV_CONFIG nor JOLV_LOCAL set), which any local user can write: nothing that
// can make the server load code is read from it. Fixed at the first call.
JOLV_C_API bool JOLV_CfgPathIsTemporary(void);
