// The project folders property: the objects of the configured types in the object's project.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/hks.h>

// Object-array getter (PPY_ask_value_tags): the workspace objects of the types JOLV_PROJ_FOLDERS names for
// the property, in the project of the object's project_list that JOLV_PROJ_MATCHER chooses, the object itself
// left out; always 0.
JOLV_C_API int JOLV_RTP_ProjectFolders(HKS_message_t* m, va_list args);
