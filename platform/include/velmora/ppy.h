/* PPY: the properties of objects as objects of their own. */
#ifndef VELMORA_PPY_H
#define VELMORA_PPY_H
#include <velmora/base.h>

/* The property is not found. */
#define PPY_not_found 38015

VL_EXTERN_C_BEGIN
/* The object a property tag belongs to (515146 for a tag that is no property; test control: VT_property_tag). */
VL_API int PPY_ask_owning_object(tag_t property, tag_t* owner);
VL_EXTERN_C_END

#endif
