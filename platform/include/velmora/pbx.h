/* PBX: the publication service (object directory): whether an object is published at a publication
 * site, and publishing it there. */
#ifndef VELMORA_PBX_H
#define VELMORA_PBX_H
#include <velmora/base.h>

/* The directory has no record of the object at the site. */
#define PBX_no_such_record 100004

typedef struct PBX_description_s PBX_description_t;

VL_EXTERN_C_BEGIN
/* The description of the object's record at the site (freed with PBX_free_description_object); an
 * object not published there fails with PBX_no_such_record (severity error). */
VL_API int PBX_describe_object(tag_t object, int site_id, PBX_description_t** description);
VL_API int PBX_free_description_object(PBX_description_t* description);
/* Publishes the object (an item) at the site; publishing it again keeps its one record there and renews it. */
VL_API int PBX_publish_object(tag_t object, int site_id);
VL_EXTERN_C_END
#endif
