// KDB: list appends, dates and null values by attribute id, and the referencers of an instance.
#include "grd_access.hpp"
#include "object_model.hpp"

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/prv.h>

#include <set>

using namespace vstub;
using namespace vstub::objects;

namespace {

// The attribute's name on the object: the id's own attribute, else one of that name of the object's class.
const std::string* attr_name_on(const Object& o, tag_t attr_id) {
    // The id may come from a class the object does not belong to. The loop then takes that
    // attribute's name and looks for one of the same name on the object's class or an ancestor.
    // The result points into the attribute table or is null when neither way finds one.
    if (const AttrDef* a = attribute_of(o, attr_id)) return &a->name;
    for (const AttrDef& named : attributes()) {
        if (named.id != attr_id) continue;
        for (const AttrDef& own : attributes())
            if (own.name == named.name && class_is_a(o.class_name, own.class_name)) return &own.name;
    }
    return nullptr;
}

// Every instance valid, loadable, changeable by this session and one it may write (or under a bypass), with the
// attribute; else the failure.
int changeable_with(int count, const tag_t* instances, tag_t attr_id, std::vector<std::pair<Object*, std::string>>* out) {
    // Zero instances succeed with an empty list, so the calls built on this then do nothing and
    // return 0.
    if (count < 0 || (count > 0 && !instances)) return fail(kInvalidArgument);
    for (int i = 0; i < count; ++i) {
        int rc = 0;
        Object* o = loadable_or_fail(instances[i], &rc);
        if (!o) return rc;
        const std::string* name = attr_name_on(*o, attr_id);
        if (!name) return fail(KDB_attr_not_found);
        if (int denied = check_change_allowed(*o)) return denied;
        if (!may_write(*o)) return fail(KDB_no_write_access);
        // Targets are only collected here and written by the caller afterwards, so one refused
        // instance stops the call before any object has changed. The name is copied, so the target
        // does not depend on the attribute table.
        out->push_back({o, *name});
    }
    return 0;
}

// The property definition of the object's type decides the kind; the fallback serves attributes
// without one.
Value::Kind kind_of(const Object& o, const std::string& attr, Value::Kind fallback) {
    const PropDef* d = find_property(o.type_name, attr);
    return d ? d->kind : fallback;
}

// An empty vector gives a null array and still counts as success, so false means that a non-empty
// array could not be allocated.
template <class T> bool hand_out(const std::vector<T>& v, T** out) {
    *out = nullptr;
    if (v.empty()) return true;
    *out = hpa_array(v);
    return *out != nullptr;
}

}  // namespace

extern "C" {

int KDB_append_attr_tags(int n_instances, const tag_t* instances, tag_t attr_id, int count, const tag_t* values) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (count < 0 || (count > 0 && !values)) return fail(kInvalidArgument);
    std::vector<std::pair<Object*, std::string>> targets;
    if (int rc = changeable_with(n_instances, instances, attr_id, &targets)) return rc;
    for (auto& t : targets) {
        // The list is read inside the loop, once the targets before it are written, and the new
        // values go behind the present ones: 7, 8 with 9 appended becomes 7, 8, 9. Duplicates are
        // not filtered out here.
        std::vector<tag_t> list = tag_list(*t.first, t.second);
        list.insert(list.end(), values, values + count);
        // A failing write ends the call at once; targets handled earlier are not rolled back here.
        if (int rc = write_value(*t.first, t.second, Value::of_tags(list))) return rc;
    }
    return 0;
} VL_CALL_STATUS

int KDB_set_attr_date(int n_instances, const tag_t* instances, tag_t attr_id, date_s value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    std::vector<std::pair<Object*, std::string>> targets;
    if (int rc = changeable_with(n_instances, instances, attr_id, &targets)) return rc;
    for (auto& t : targets)
        if (int rc = write_value(*t.first, t.second, Value::of_date(value))) return rc;
    return 0;
} VL_CALL_STATUS

int KDB_set_attr_null(int n_instances, const tag_t* instances, tag_t attr_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    std::vector<std::pair<Object*, std::string>> targets;
    if (int rc = changeable_with(n_instances, instances, attr_id, &targets)) return rc;
    for (auto& t : targets) {
        Value none;
        // A null value still carries the kind of its property, and Value::None only where the type
        // defines no such property.
        none.kind = kind_of(*t.first, t.second, Value::None);
        if (int rc = write_value(*t.first, t.second, none)) return rc;
    }
    return 0;
} VL_CALL_STATUS

int KDB_referencers_of_instance(tag_t instance, int /*levels*/, int where, int* n_instances, tag_t** instances,
                                int** instance_levels, int** instance_where, int* n_classes, tag_t** classes,
                                int** class_levels, int** class_where) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // All eight outputs are required, because each is cleared next. An invalid instance or a lack
    // of memory thus leaves zero counts and null arrays.
    if (!n_instances || !instances || !instance_levels || !instance_where || !n_classes || !classes ||
        !class_levels || !class_where)
        return fail(kInvalidArgument);
    *n_instances = *n_classes = 0;
    *instances = *classes = nullptr;
    *instance_levels = *instance_where = *class_levels = *class_where = nullptr;
    if (!find_object(instance)) return fail(KDB_invalid_tag);
    std::vector<tag_t> found, found_classes;
    std::set<std::string> class_names;
    for (const Object* o : objects_referring_to(instance)) {
        found.push_back(o->tag);
        // insert reports true only for a new name, so each class is listed once, in the order
        // first met. Referencers of classes A, A and B give three instances and two classes.
        if (class_names.insert(o->class_name).second) found_classes.push_back(class_tag(o->class_name));
    }
    // Only direct referencers are gathered, so every level is 1 whatever depth was asked for. The
    // where argument is not used as a filter; it is repeated for each entry. The arrays run
    // parallel: entry i of each describes the same instance or class.
    std::vector<int> levels(found.size(), 1), wheres(found.size(), where);
    std::vector<int> c_levels(found_classes.size(), 1), c_wheres(found_classes.size(), where);
    // The chain stops at the first failed allocation, and the outputs not reached are still null
    // from the clearing above.
    if (!hand_out(found, instances) || !hand_out(levels, instance_levels) || !hand_out(wheres, instance_where) ||
        !hand_out(found_classes, classes) || !hand_out(c_levels, class_levels) || !hand_out(c_wheres, class_where)) {
        // Frees whatever was allocated before the failure; HPA_free ignores the null ones.
        for (void* p : {static_cast<void*>(*instances), static_cast<void*>(*instance_levels),
                        static_cast<void*>(*instance_where), static_cast<void*>(*classes),
                        static_cast<void*>(*class_levels), static_cast<void*>(*class_where)})
            HPA_free(p);
        *instances = *classes = nullptr;
        *instance_levels = *instance_where = *class_levels = *class_where = nullptr;
        return fail(kNoMemory);
    }
    *n_instances = static_cast<int>(found.size());
    *n_classes = static_cast<int>(found_classes.size());
    // The counts are set only once all six arrays are ready. The caller then owns the arrays and
    // releases each with HPA_free.
    return 0;
} VL_CALL_STATUS

}  // extern "C"
