// KDB, attribute part: the persistent layer's own reads and writes of instances,
// beside the property layer: refresh without a class, attribute writes and saves.
#include "object_model.hpp"

#include <velmora/kdb.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

// A saved instance changes only under this session's lock; a new one needs none.
int check_writable(const Object& o) {
    if (o.stub) return fail(KDB_not_loadable);
    if (o.lock == LockHolder::OtherSession) return fail(KDB_locked_by_other);
    if (o.saved && o.lock != LockHolder::ThisSession) return fail(KDB_not_locked_for_change);
    return 0;
}

// Checks every instance first, so that a refused one leaves all unchanged.
int check_attribute_write(int count, const tag_t* objects, tag_t attr_id, std::vector<const AttrDef*>* defs) {
    if (count < 0 || (count > 0 && !objects)) return fail(kInvalidArgument);
    for (int i = 0; i < count; ++i) {
        int rc = 0;
        Object* o = object_or_fail(objects[i], &rc);
        if (!o) return rc;
        const AttrDef* a = attribute_of(*o, attr_id);
        if (!a) return fail(KDB_attr_not_found);
        if (int denied = check_writable(*o)) return denied;
        defs->push_back(a);
    }
    return 0;
}

}  // namespace

extern "C" {

int KDB_refresh_instances_any_class(int count, const tag_t* objects, int lock_mode) {
    if (int rc = enter(__func__)) return rc;
    return refresh_instances(count, objects, lock_mode);
}

int KDB_set_attr_string(int count, const tag_t* objects, tag_t attr_id, const char* value) {
    if (int rc = enter(__func__)) return rc;
    if (!value) return fail(kInvalidArgument);
    std::vector<const AttrDef*> defs;
    if (int rc = check_attribute_write(count, objects, attr_id, &defs)) return rc;
    for (int i = 0; i < count; ++i) {
        Object* o = find_object(objects[i]);
        Value v = Value::of_string(value);
        auto existing = o->props.find(defs[i]->name);
        v.is_list = existing != o->props.end() && existing->second.is_list;
        o->props[defs[i]->name] = v;
        o->loaded = true;
    }
    return 0;
}

int KDB_save_instances(int count, const tag_t* objects, bool /*reserved*/) {
    if (int rc = enter(__func__)) return rc;
    if (count < 0 || (count > 0 && !objects)) return fail(kInvalidArgument);
    for (int i = 0; i < count; ++i) {
        int rc = 0;
        Object* o = object_or_fail(objects[i], &rc);
        if (!o) return rc;
        if (int denied = check_writable(*o)) return denied;
    }
    for (int i = 0; i < count; ++i) {
        Object* o = find_object(objects[i]);
        bool was_new = !o->saved;
        o->saved_props = o->props;
        o->saved = true;
        if (was_new) lock_for_this_session(*o);
    }
    return 0;
}

}  // extern "C"
