/* Test control of the stand-in: the publication service's default site and its records. */
#ifndef VELMORA_TESTING_PUBLICATION_H
#define VELMORA_TESTING_PUBLICATION_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* The default publication site NDE_ask_default_pbx answers (0 after a reset: none). */
VL_API void VT_set_default_pbx(int site_id);
/* Whether the object is published at the site, and how many objects were published in all. */
VL_API bool VT_is_published(tag_t object, int site_id);
VL_API int VT_publication_count(void);
/* Publishes the object at the site as if an earlier run had done it (no call is counted). */
VL_API void VT_publish(tag_t object, int site_id);
/* The record at the index, in the order of publishing; false past the last one. */
VL_API bool VT_publication(int index, tag_t* object, int* site_id);
/* How often the object was published at the site (its record's publications, VT_publish included); 0 when
 * it has no record there. */
VL_API int VT_times_published(tag_t object, int site_id);
VL_EXTERN_C_END
#endif
