/* UX: the platform's own user exits that site code calls. */
#ifndef VELMORA_UX_H
#define VELMORA_UX_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* A new file path "<stem>_<n>.<extension>" that does not exist yet, in a directory of the platform
 * private to the process (mode 0700, removed when the process ends); the file type (e.g. "TEXT") and
 * the flag are accepted as the platform takes them. The path is HPA; the caller creates the file. */
VL_API int UX_new_file_name(const char* stem, const char* file_type, const char* extension, int flag, char** path);
VL_EXTERN_C_END

#endif
