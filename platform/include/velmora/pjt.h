/* PJT: projects. A project is an object of class VL_project. */
#ifndef VELMORA_PJT_H
#define VELMORA_PJT_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* The users who author in the project (HPA; null and 0 when none). */
VL_API int PJT_ask_author_members(tag_t project, int* count, tag_t** users);
VL_EXTERN_C_END

#endif
