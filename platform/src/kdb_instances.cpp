// KDB, instance part: the instances of a class, new instances, attribute values
// by attribute id, saving, deleting and refreshing instances of any class.
#include "object_model.hpp"

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/prv.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

// The instances of a list, each valid (else the failure, pushed).
int all_valid(int count, const tag_t* instances, std::vector<Object*>* out) {
    // A count of 0 passes even with a null array, so an empty list is good input: nothing is added
    // to out and the loops of the callers do nothing.
    if (count < 0 || (count > 0 && !instances)) return fail(kInvalidArgument);
    for (int i = 0; i < count; ++i) {
        int rc = 0;
        // Stops at the first tag that fails, so out may then be filled in part; the callers return
        // at once and drop it. A tag given twice gives two equal pointers.
        Object* o = loadable_or_fail(instances[i], &rc);
        if (!o) return rc;
        out->push_back(o);
    }
    return 0;
}

// The attribute's value of a loadable instance (*value unset when the attribute holds none).
int read_attr(tag_t instance, tag_t attr_id, Value::Kind kind, Value* value) {
    int rc = 0;
    Object* o = loadable_or_fail(instance, &rc);
    if (!o) return rc;
    const AttrDef* a = attribute_of(*o, attr_id);
    if (!a) return fail(KDB_attr_not_found);
    std::optional<Value> v = read_value(*o, a->name);
    // Success with *value untouched. The callers pass a fresh Value, whose vector is still empty,
    // and report that as null.
    if (!v) return 0;
    // A value of kind None passes whatever kind was asked. An Int attribute read through
    // KDB_ask_attr_string ends here.
    if (v->kind != kind && v->kind != Value::None) return fail(PRV_wrong_value_type);
    *value = *v;
    return 0;
}

int write_attr(int count, const tag_t* instances, tag_t attr_id, const Value& value) {
    std::vector<Object*> objects;
    if (int rc = all_valid(count, instances, &objects)) return rc;
    // The whole list is checked before the first write. With check and write in one loop, a denied
    // third instance would leave the first two already changed.
    for (Object* o : objects) {
        if (!attribute_of(*o, attr_id)) return fail(KDB_attr_not_found);
        if (int denied = check_change_allowed(*o)) return denied;
    }
    // The attribute is looked up again for the object at hand, because the instances of one call
    // may be of different classes.
    for (Object* o : objects)
        if (int rc = write_value(*o, attribute_of(*o, attr_id)->name, value)) return rc;
    return 0;
}

void set_flags(bool null, bool empty, logical* is_null, logical* is_empty) {
    // Either pointer may be null when the caller does not want that flag.
    if (is_null) *is_null = null;
    if (is_empty) *is_empty = empty;
}

}  // namespace

extern "C" {

int KDB_instances_of_class(tag_t class_id, logical loaded_only, int* count, tag_t** instances) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !instances) return fail(kInvalidArgument);
    *count = 0;
    *instances = nullptr;
    const ClassDef* c = class_of_tag(class_id);
    if (!c) return fail(KDB_class_not_found);
    std::vector<tag_t> listed;
    // Instances not yet saved are left out, whatever loaded_only says.
    for (const Object* o : objects_of_class(c->name))
        if (o->saved && (!loaded_only || o->loaded)) listed.push_back(o->tag);
    return hand_out_tags(listed, count, instances) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int KDB_create_instance(tag_t class_id, tag_t* instance) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!instance) return fail(kInvalidArgument);
    *instance = NULLTAG;
    const ClassDef* c = class_of_tag(class_id);
    if (!c) return fail(KDB_class_not_found);
    auto type = store().types.find(c->name);
    // The new instance gets a type when one named like the class exists and belongs to that same
    // class; otherwise the type name is passed as empty.
    bool own_type = type != store().types.end() && type->second.class_name == c->name;
    *instance = create_object(c->name, own_type ? c->name : std::string()).tag;
    return 0;
} VL_CALL_STATUS

int KDB_ask_attr_string(tag_t instance, tag_t attr_id, char** value, logical* is_null, logical* is_empty) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value) return fail(kInvalidArgument);
    *value = nullptr;
    // Set before reading, so a failure and an attribute without value both leave null = true,
    // empty = false.
    set_flags(true, false, is_null, is_empty);
    Value v;
    if (int rc = read_attr(instance, attr_id, Value::String, &v)) return rc;
    if (v.strings.empty()) return 0;
    *value = hpa_strdup(v.strings[0]);
    if (!*value) return fail(kNoMemory);
    // For a list the first string counts. A stored "" gives null = false, empty = true and a copy
    // of "", while an attribute without strings has returned above with a null pointer.
    set_flags(false, v.strings[0].empty(), is_null, is_empty);
    return 0;
} VL_CALL_STATUS

int KDB_ask_attr_int(tag_t instance, tag_t attr_id, int* value, logical* is_null, logical* is_empty) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value) return fail(kInvalidArgument);
    *value = 0;
    set_flags(true, false, is_null, is_empty);
    Value v;
    if (int rc = read_attr(instance, attr_id, Value::Int, &v)) return rc;
    // The 0 already in *value is then told from a stored 0 by is_null alone.
    if (v.ints.empty()) return 0;
    *value = v.ints[0];
    set_flags(false, false, is_null, is_empty);
    return 0;
} VL_CALL_STATUS

int KDB_set_attr_string(int count, const tag_t* instances, tag_t attr_id, const char* value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    Value v;
    v.kind = Value::String;
    // A null text gives a String value with no entry, "" one with a single empty entry;
    // KDB_ask_attr_string tells the two apart as null and empty.
    if (value) v.strings = {value};
    return write_attr(count, instances, attr_id, v);
} VL_CALL_STATUS

int KDB_set_attr_int(int count, const tag_t* instances, tag_t attr_id, int value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return write_attr(count, instances, attr_id, Value::of_int(value));
} VL_CALL_STATUS

int KDB_save_instances(int count, const tag_t* instances, logical keep_lock) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    std::vector<Object*> objects;
    if (int rc = all_valid(count, instances, &objects)) return rc;
    // One denied instance stops the call before any is marked saved or has its lock changed.
    for (Object* o : objects)
        if (int denied = check_change_allowed(*o)) return denied;
    for (Object* o : objects) {
        // Copies the current properties as the saved state; props itself stays as it is.
        o->saved_props = o->props;
        o->saved = true;
        if (keep_lock) lock_for_this_session(*o);
        else release_this_sessions_lock(*o);
    }
    return 0;
} VL_CALL_STATUS

int KDB_delete_instances(int count, const tag_t* instances) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    std::vector<Object*> objects;
    if (int rc = all_valid(count, instances, &objects)) return rc;
    for (Object* o : objects)
        if (int denied = check_change_allowed(*o)) return denied;
    for (Object* o : objects) {
        // The instance is marked, not taken out of the store, so the lock has to be given back
        // here by hand.
        release_this_sessions_lock(*o);
        o->deleted = true;
    }
    return 0;
} VL_CALL_STATUS

int KDB_refresh_instances_any_class(int count, const tag_t* instances, int lock_mode) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // KDB_load_instances_any_class also comes through here for the modify lock, so a change in
    // this call changes loading too.
    return refresh_objects(count, instances, lock_mode);
} VL_CALL_STATUS

}  // extern "C"
