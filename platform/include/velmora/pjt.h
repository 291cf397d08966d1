/* PJT: projects. A project is an object of class VL_project. */
#ifndef VELMORA_PJT_H
#define VELMORA_PJT_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* The users who author in the project (HPA; null and 0 when none). */
VL_API int PJT_ask_author_members(tag_t project, int* count, tag_t** users);
VL_EXTERN_C_END

/* The tag names no project. */
#define PJT_invalid_project 97001
/* A project of that id exists already. */
#define PJT_duplicate_id 97002
VL_EXTERN_C_BEGIN
/* The saved project of the id; 0 and project 0 when there is none. */
VL_API int PJT_find(const char* project_id, tag_t* project);
/* A new, saved project (not locked, not active) with its id (not empty), name and description. */
VL_API int PJT_create_project(const char* project_id, const char* name, const char* description, tag_t* project);
/* These two change the project: a saved project needs this session's modify lock (PRV_refresh). */
VL_API int PJT_activate_project(tag_t project, logical active);
/* The project's team: its members, its privileged member and its team administrators. */
VL_API int PJT_assign_team(tag_t project, int member_count, const tag_t* members, tag_t privileged_member,
                           int administrator_count, const tag_t* administrators);
/* Adds each project to each object's "project_list" (once); the platform stores it, no lock needed. */
VL_API int PJT_assign_objects(int project_count, const tag_t* projects, int object_count, const tag_t* objects);
VL_EXTERN_C_END
#define PJT_id_size 64
VL_EXTERN_C_BEGIN
/* The project's id (its "project_id") into a buffer of PJT_id_size + 1; PJT_invalid_project for an object
 * that is no project. */
VL_API int PJT_ask_id(tag_t project, char* id);
VL_EXTERN_C_END
#endif
