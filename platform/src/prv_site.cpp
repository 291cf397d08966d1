// PRV: tag values read through the platform's second tag call.
#include "object_model.hpp"

#include <velmora/knd.h>
#include <velmora/prv.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

int PRV_get_value_tag(tag_t object, const char* property, tag_t* value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value || !property) return fail(kInvalidArgument);
    *value = NULLTAG;
    int rc = 0;
    Object* o = loadable_or_fail(object, &rc);
    if (!o) return rc;
    std::optional<Value> v = read_value(*o, property);
    if (!v) return fail(KND_property_not_found);
    // None passes beside Tag: a property without a value is a success, and NULLTAG stays when
    // there are no tags. Only a property that can't be read at all is reported as not found. Of
    // several tags the first is given.
    if (v->kind != Value::Tag && v->kind != Value::None) return fail(PRV_wrong_value_type);
    if (!v->tags.empty()) *value = v->tags[0];
    return 0;
} VL_CALL_STATUS

}  // extern "C"
