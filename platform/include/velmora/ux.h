/* UX: the platform's own user exits that site code calls. */
#ifndef VELMORA_UX_H
#define VELMORA_UX_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* A new file path "<stem>_<n>.<extension>" that does not exist yet, in a directory of the platform
 * private to the process (mode 0700, removed when the process ends); the file type (e.g. "TEXT") and
 * the flag are accepted as the platform takes them. The path is HPA; the caller creates the file. */
VL_API int UX_new_file_name(const char* stem, const char* file_type, const char* extension, int flag, char** path);
/* The name a copied dataset gets, asked of the exit function bound to UX_copied_dataset_name
 * (XTN_register_exit) with a decision variable and the arguments; the name (HPA, the caller's) comes
 * back only when the exit handled the call (decision not 0, result 0); without a bound function, or
 * when the exit leaves it to the platform (42), no name and 0; another failure of the exit is the
 * status. *modifiable says whether the user may change the name. */
VL_API int UX_copied_dataset_name(tag_t old_owner, tag_t dataset, tag_t relation_type, tag_t new_owner, char** name,
                                  logical* modifiable);
VL_EXTERN_C_END

#endif
