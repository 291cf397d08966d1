/* XCH: export sessions. A session writes the objects it is given into one XML file by a transfer mode;
 * transfer modes are workspace objects of the type "TransferMode", named by their object name. */
#ifndef VELMORA_XCH_H
#define VELMORA_XCH_H
#include <velmora/base.h>

#define XCH_not_a_session 47001
#define XCH_no_file 47002
#define XCH_no_transfer_mode 47003
#define XCH_cannot_write_file 47004

VL_EXTERN_C_BEGIN
VL_API int XCH_create_session(tag_t* session);
VL_API int XCH_delete_session(tag_t session);
/* Every transfer mode of the site (HPA array, null when there is none). */
VL_API int XCH_extent_transfer_modes(int* count, tag_t** modes);
VL_API int XCH_session_set_file(tag_t session, const char* path);
VL_API int XCH_session_set_transfer_mode(tag_t session, tag_t mode);
/* Writes the file: the mode and each object (a BOM window by its top line and view revision, a revision
 * rule by its name). The file's folder must exist; an existing file is replaced. */
VL_API int XCH_session_export_objects(tag_t session, int count, const tag_t* objects);
VL_EXTERN_C_END
#endif
