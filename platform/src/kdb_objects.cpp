// KDB, object part: classes and their attributes, instances, their state and
// locks, and sites.
#include "object_model.hpp"
#include "urg_members.hpp"

#include <velmora/hpa.h>
#include <velmora/kdb.h>

#include <algorithm>

using namespace vstub;
using namespace vstub::objects;

namespace {

// Answers questions about classes, attributes, instances, locks and sites from the shared store,
// and removes values from list attributes. The entry points first call enter, then check their
// output pointers, then turn a tag into a ClassDef or an Object and read from it. Unknown tags
// mostly end in a pushed failure, but some queries answer them as a plain "no" or leave them out.
// Arrays and texts handed to the caller are fresh allocations, so a call that makes two of them
// frees the first when the second fails.
template <class T> void erase_range(std::vector<T>& v, size_t index, size_t count) {
    // An index at or past the end removes nothing, which lets erase_values run over the vectors
    // that the value's kind leaves empty.
    if (index >= v.size()) return;
    // Clips the range to the vector: with 5 values, index 3 and count 4, end is min(5, 7) = 5 and
    // positions 3 and 4 go.
    size_t end = std::min(v.size(), index + count);
    v.erase(v.begin() + static_cast<long>(index), v.begin() + static_cast<long>(end));
}

// Removes count values from position index of a list value of any kind.
void erase_values(Value& v, size_t index, size_t count) {
    // The kind is not looked at; a vector that has no entry at index stays as it is. A new vector
    // in Value needs its line here, or its values could not be removed.
    erase_range(v.strings, index, count);
    erase_range(v.ints, index, count);
    erase_range(v.doubles, index, count);
    erase_range(v.logicals, index, count);
    erase_range(v.dates, index, count);
    erase_range(v.tags, index, count);
}

std::vector<tag_t> ancestors_of(const ClassDef& c) {
    // The result starts with the direct parent and goes up, without the class itself. For C under
    // B under A it is B, A.
    std::vector<tag_t> out;
    std::string parent = c.parent;
    // The walk ends at a class without parent, at a parent name that is not in the store, or after
    // 64 steps, so parents that form a circle cannot hang it.
    for (int guard = 0; !parent.empty() && guard < 64; ++guard) {
        auto it = store().classes.find(parent);
        if (it == store().classes.end()) break;
        out.push_back(it->second.tag);
        parent = it->second.parent;
    }
    return out;
}

}  // namespace

extern "C" {

int KDB_class_id_of_class(const char* class_name, tag_t* class_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!class_name || !class_id) return fail(kInvalidArgument);
    *class_id = class_tag(class_name);
    // class_tag gives the null tag for an unknown name, so *class_id is already cleared when this
    // fails.
    return *class_id ? 0 : fail(KDB_class_not_found);
} VL_CALL_STATUS

int KDB_class_of_instance(tag_t object, tag_t* class_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!class_id) return fail(kInvalidArgument);
    *class_id = NULLTAG;
    // Users, groups and group members are kept apart from the objects; they are instances of "User",
    // "Group" and "GroupMember".
    if (!find_object(object) && (find_user(object) || find_group(object) || is_group_member_tag(object))) {
        *class_id = class_tag(find_user(object) ? "User" : find_group(object) ? "Group" : "GroupMember");
        // The tag is known here, but its class must also be in the store to have a tag of its own.
        return *class_id ? 0 : fail(KDB_class_not_found);
    }
    int rc = 0;
    Object* o = object_or_fail(object, &rc);
    if (!o) return rc;
    *class_id = class_tag(o->class_name);
    return *class_id ? 0 : fail(KDB_class_not_found);
} VL_CALL_STATUS

int KDB_name_of_class(tag_t class_id, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(kInvalidArgument);
    *name = nullptr;
    const ClassDef* c = class_of_tag(class_id);
    if (!c) return fail(KDB_class_not_found);
    *name = hpa_strdup(c->name);
    return *name ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int KDB_is_descendant(tag_t ancestor, tag_t class_id, bool* answer) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!answer) return fail(kInvalidArgument);
    *answer = false;
    const ClassDef* a = class_of_tag(ancestor);
    const ClassDef* c = class_of_tag(class_id);
    // Both tags must be classes; an unknown one is a failure, not the answer "no".
    if (!a || !c) return fail(KDB_class_not_found);
    *answer = c->name != a->name && class_is_a(c->name, a->name);
    return 0;
} VL_CALL_STATUS

int KDB_describe_class(tag_t class_id, int /*flags*/, void* /*reserved*/, char** app_name, int* descriptor,
                       int* attr_count, tag_t** attr_ids) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // All four outputs are required and stay untouched when one is missing.
    if (!app_name || !descriptor || !attr_count || !attr_ids) return fail(kInvalidArgument);
    *app_name = nullptr;
    *descriptor = 0;
    const ClassDef* c = class_of_tag(class_id);
    if (!c) {
        *attr_count = 0;
        *attr_ids = nullptr;
        return fail(KDB_class_not_found);
    }
    std::vector<tag_t> own;
    // Takes the attributes declared by the class itself. Inherited ones are left out, unlike in
    // KDB_attr_id_of_attr, which also finds those of the ancestors.
    for (const AttrDef& a : attributes())
        if (a.class_name == c->name) own.push_back(a.id);
    if (!hand_out_tags(own, attr_count, attr_ids)) return fail(kNoMemory);
    *app_name = hpa_strdup(c->name);
    if (!*app_name) {
        // The ids were already handed out, so they are freed and cleared before the failure; the
        // caller would otherwise get an array from a failed call. The descriptor, set last, is the
        // number of ancestors: 2 for C under B under A.
        HPA_free(*attr_ids);
        *attr_ids = nullptr;
        *attr_count = 0;
        return fail(kNoMemory);
    }
    *descriptor = static_cast<int>(ancestors_of(*c).size());
    return 0;
} VL_CALL_STATUS

int KDB_superclasses_of_class(tag_t class_id, int* count, tag_t** parents) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !parents) return fail(kInvalidArgument);
    *count = 0;
    *parents = nullptr;
    const ClassDef* c = class_of_tag(class_id);
    if (!c) return fail(KDB_class_not_found);
    // Gives the whole chain up to the root, nearest parent first, not just the direct parent.
    return hand_out_tags(ancestors_of(*c), count, parents) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int KDB_attr_id_of_attr(const char* class_name, const char* attr_name, tag_t* attr_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!class_name || !attr_name || !attr_id) return fail(kInvalidArgument);
    *attr_id = NULLTAG;
    // Checked first so that a wrong class name is not reported as a missing attribute.
    if (!class_tag(class_name)) return fail(KDB_class_not_found);
    // An attribute matches when its declaring class is the given class or one above it. If two of
    // these declare the same name, the first in attributes() wins, not the nearest.
    for (const AttrDef& a : attributes())
        if (a.name == attr_name && class_is_a(class_name, a.class_name)) {
            *attr_id = a.id;
            return 0;
        }
    return fail(KDB_attr_not_found);
} VL_CALL_STATUS

bool KDB_is_tag_valid(tag_t tag) VL_CALL {
    // The return type has no room for a status, so a failing enter reads as "not valid". Tags of
    // users, groups and group members also give false, as they are kept apart from the objects.
    if (enter(__func__)) return false;
    return find_object(tag) != nullptr;
} VL_CALL_VALUE(false)

int KDB_instance_exists(tag_t tag, bool* exists) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!exists) return fail(kInvalidArgument);
    // An unknown tag is no failure here: like an object not yet saved, it gives success with
    // false.
    const Object* o = find_object(tag);
    *exists = o && o->saved;
    return 0;
} VL_CALL_STATUS

int KDB_ask_instance_state(tag_t object, int* state) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!state) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = object_or_fail(object, &rc);
    // The order of the tests counts: an unsaved object is new even if this session holds its lock,
    // and a lock shows as "loaded for modify" just for an object that is loaded.
    if (!o) return rc;
    *state = !o->saved                            ? KDB_inst_is_new
             : !o->loaded                         ? KDB_inst_is_not_loaded
             : o->lock == LockHolder::ThisSession ? KDB_inst_is_loaded_for_modify
                                                  : KDB_inst_is_loaded;
    return 0;
} VL_CALL_STATUS

int KDB_ask_instance_lock(tag_t object, int* lock) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!lock) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = object_or_fail(object, &rc);
    // A lock of another session is answered as KDB_read_lock, so that value does not mean that
    // this session holds a lock.
    if (!o) return rc;
    *lock = o->lock == LockHolder::ThisSession    ? KDB_modify_lock
            : o->lock == LockHolder::OtherSession ? KDB_read_lock
                                                  : KDB_no_lock;
    return 0;
} VL_CALL_STATUS

int KDB_who_locked_instance(tag_t object, char** user_id, date_s* when, char** node) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!user_id || !when || !node) return fail(kInvalidArgument);
    *user_id = *node = nullptr;
    *when = date_s{};
    int rc = 0;
    Object* o = object_or_fail(object, &rc);
    if (!o) return rc;
    LockRecord who;
    auto it = lock_records().find(object);
    // A record counts just while the object is locked; a leftover one is ignored. Without lock or
    // record the default LockRecord is copied out, and the call still succeeds.
    if (o->lock != LockHolder::None && it != lock_records().end()) who = it->second;
    *user_id = hpa_strdup(who.user_id);
    *node = hpa_strdup(who.node);
    if (!*user_id || !*node) {
        HPA_free(*user_id);
        HPA_free(*node);
        *user_id = *node = nullptr;
        return fail(kNoMemory);
    }
    *when = who.since;
    return 0;
} VL_CALL_STATUS

int KDB_refresh_instances(int count, const tag_t* objects, tag_t /*class_id*/, int lock_mode) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return refresh_objects(count, objects, lock_mode);
} VL_CALL_STATUS

int KDB_load_instances_possible(int count, const tag_t* objects, int* loadable_count, tag_t** loadable) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (count < 0 || (count > 0 && !objects) || !loadable_count || !loadable) return fail(kInvalidArgument);
    *loadable_count = 0;
    *loadable = nullptr;
    // One array of the greatest size filled in place: filters ask this for every object they see.
    tag_t* ok = nullptr;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Object* o = find_object(objects[i]);
        // Unknown tags and stubs are skipped without failure. With 5 tags, 2 of them stubs, the
        // count is 3 in an array with room for 5.
        if (!o || o->stub) continue;
        // Allocated at the first hit, so a call that finds nothing returns a null array and owes
        // the caller no memory.
        if (!ok) ok = static_cast<tag_t*>(result_alloc(sizeof(tag_t) * static_cast<size_t>(count)));
        if (!ok) return fail(kNoMemory);
        ok[n++] = objects[i];
    }
    *loadable_count = n;
    *loadable = ok;
    return 0;
} VL_CALL_STATUS

int KDB_site_id(int* site_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!site_id) return fail(kInvalidArgument);
    *site_id = local_site_id();
    return 0;
} VL_CALL_STATUS

int KDB_lookup_imc(int site_id, tag_t* site) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!site) return fail(kInvalidArgument);
    // An unknown site gives the null tag with success, so the caller has to test the tag.
    auto it = site_objects().find(site_id);
    *site = it == site_objects().end() ? NULLTAG : it->second;
    return 0;
} VL_CALL_STATUS

int KDB_location_of_instance(tag_t object, tag_t* owning_site) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!owning_site) return fail(kInvalidArgument);
    *owning_site = NULLTAG;
    int rc = 0;
    Object* o = object_or_fail(object, &rc);
    if (!o) return rc;
    // An owning site of 0 leaves the null tag, again with success. Otherwise site_object gets the
    // id and a name made from it, such as "site 7".
    if (o->owning_site != 0) *owning_site = site_object(o->owning_site, "site " + std::to_string(o->owning_site));
    return 0;
} VL_CALL_STATUS

int KDB_ask_index_of_tag(tag_t object, tag_t attr_id, tag_t value, int* index) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!index) return fail(kInvalidArgument);
    *index = -1;
    int rc = 0;
    Object* o = loadable_or_fail(object, &rc);
    if (!o) return rc;
    const AttrDef* a = attribute_of(*o, attr_id);
    if (!a) return fail(KDB_attr_not_found);
    std::vector<tag_t> values = tag_list(*o, a->name);
    // The first match counts: 20 in the list 10, 20, 20 gives 1. A value not in the list leaves -1
    // with success.
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == value) {
            *index = static_cast<int>(i);
            break;
        }
    return 0;
} VL_CALL_STATUS

int KDB_remove_from_attr(int n_objects, const tag_t* objects, tag_t attr_id, int index, int count) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (n_objects < 0 || (n_objects > 0 && !objects) || index < 0 || count < 0) return fail(kInvalidArgument);
    for (int i = 0; i < n_objects; ++i) {
        int rc = 0;
        Object* o = loadable_or_fail(objects[i], &rc);
        if (!o) return rc;
        const AttrDef* a = attribute_of(*o, attr_id);
        if (!a) return fail(KDB_attr_not_found);
        std::optional<Value> values = read_value(*o, a->name);
        // Adding as size_t keeps two large ints from overflowing. With 5 values, index 3 and count
        // 2 give 5 and pass, count 3 gives 6 and fails. An attribute without value fails even for
        // count 0.
        if (!values || static_cast<size_t>(index) + static_cast<size_t>(count) > values->size())
            return fail(kInvalidArgument);
        // This changes a local copy; the object gets the shorter list through write_value, which
        // may refuse it.
        erase_values(*values, static_cast<size_t>(index), static_cast<size_t>(count));
        if (int denied = write_value(*o, a->name, *values)) return denied;
    }
    return 0;
} VL_CALL_STATUS

}  // extern "C"
