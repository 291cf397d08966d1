// ART: the names of items and item revisions, written as property writes are.
#include "object_model.hpp"

#include <velmora/art.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

// "object_name" of an object of the class; a saved object needs this session's lock.
int set_name_of(tag_t object, const char* name, const char* class_name) {
    if (!name) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = loadable_or_fail(object, &rc);
    if (!o) return rc;
    if (!class_is_a(o->class_name, class_name)) return fail(kInvalidArgument);
    return write_value(*o, "object_name", Value::of_string(name));
}

}  // namespace

extern "C" {

int ART_set_name(tag_t item, const char* name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return set_name_of(item, name, kItem);
} VL_CALL_STATUS

int ART_set_rev_name(tag_t revision, const char* name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return set_name_of(revision, name, kItemRevision);
} VL_CALL_STATUS

}  // extern "C"
