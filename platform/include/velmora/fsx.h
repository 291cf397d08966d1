/* FSX: the storage volumes of the site: name, node, machine kind, a path per kind and the users and
 * groups that may use the volume. The stand-in records changes in the store and touches no directory. */
#ifndef VELMORA_FSX_H
#define VELMORA_FSX_H
#include <velmora/base.h>

#define FSX_machine_windows 0
#define FSX_machine_vms 1
#define FSX_machine_unix 2
#define FSX_machine_kinds 3

#define FSX_invalid_volume 515190
#define FSX_invalid_accessor 515191

VL_EXTERN_C_BEGIN
/* Every volume, in the order they were made (HPA, null when none). */
VL_API int FSX_extent(int* count, tag_t** volumes);
VL_API int FSX_ask_name(tag_t volume, char** name);        /* HPA */
VL_API int FSX_ask_node_name(tag_t volume, char** node);   /* HPA */
VL_API int FSX_ask_machine_type(tag_t volume, int* kind);
/* The volume's path for the machine kind (0, 1 or 2; another fails with 33080); HPA. */
VL_API int FSX_ask_path(tag_t volume, int kind, char** path);
/* The users and groups that may use the volume, in the order they were granted (HPA, null when none). */
VL_API int FSX_ask_access_list(tag_t volume, int* count, tag_t** accessors);
/* The volume of that name; 0 and volume 0 when there is none. */
VL_API int FSX_find(const char* name, tag_t* volume);
/* Changes the volume's name, node, paths (indexed by machine kind) and machine kind; needs a session. */
VL_API int FSX_modifyEx(tag_t volume, const char* name, const char* node, char* paths[FSX_machine_kinds], int kind);
/* Moves the volume to the node and paths (the files would move along); needs a session. */
VL_API int FSX_moveEx(tag_t volume, const char* node, char* paths[FSX_machine_kinds], int kind);
/* Lets a user or group use the volume (granted once); revoking one without access is no failure. */
VL_API int FSX_grant_access(tag_t volume, tag_t accessor);
VL_API int FSX_revoke_access(tag_t volume, tag_t accessor);
VL_EXTERN_C_END

#endif
