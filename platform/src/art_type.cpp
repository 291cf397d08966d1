// ART: the item's type name into a buffer.
#include "object_model.hpp"

#include <velmora/art.h>

using namespace vstub;
using namespace vstub::objects;

// Copies an item's type name into the caller's buffer, bounded by ART_type_size; the buffer is
// emptied before the tag is checked, so a rejected tag leaves an empty text.
extern "C" int ART_ask_type(tag_t item, char type[ART_type_size + 1]) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!type) return fail(kInvalidArgument);
    type[0] = '\0';
    int rc = 0;
    Object* o = loadable_or_fail(item, &rc);
    if (!o) return rc;
    if (!class_is_a(o->class_name, kItem)) return fail(kInvalidArgument);
    copy_bounded(type, o->type_name, ART_type_size);
    return 0;
} VL_CALL_STATUS
