// PRV: the creation date, modification date and last modifier of an object.
#include "object_model.hpp"

#include <velmora/prv.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

// The first element of a property the object may lack; without a value the element stays as given.
int ask_first(tag_t object, const char* prop, Value::Kind kind, Value* out) {
    int rc = 0;
    Object* o = loadable_or_fail(object, &rc);
    if (!o) return rc;
    std::optional<Value> v = read_value(*o, prop);
    if (!v || v->kind == Value::None) return 0;
    if (v->kind != kind) return fail(PRV_wrong_value_type);
    *out = *v;
    return 0;
}

int ask_date(tag_t object, const char* prop, date_s* date) {
    if (!date) return fail(kInvalidArgument);
    *date = date_s{};
    Value v;
    if (int rc = ask_first(object, prop, Value::Date, &v)) return rc;
    if (!v.dates.empty()) *date = v.dates[0];
    return 0;
}

}  // namespace

extern "C" {

int PRV_ask_creation_date(tag_t object, date_s* date) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return ask_date(object, "creation_date", date);
} VL_CALL_STATUS

int PRV_ask_modified_date(tag_t object, date_s* date) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return ask_date(object, "last_mod_date", date);
} VL_CALL_STATUS

int PRV_ask_last_modifier(tag_t object, tag_t* user) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!user) return fail(kInvalidArgument);
    *user = NULLTAG;
    Value v;
    if (int rc = ask_first(object, "last_mod_user", Value::Tag, &v)) return rc;
    if (!v.tags.empty()) *user = v.tags[0];
    return 0;
} VL_CALL_STATUS

}  // extern "C"
