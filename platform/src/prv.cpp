// PRV: typed property values, display values, and the life cycle of objects
// (load, lock, refresh, save, delete).
#include "dsk_model.hpp"
#include "object_model.hpp"
#include "wkf_jobs.hpp"

#include <velmora/hpa.h>

#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/prv.h>

#include <algorithm>
#include <new>

using namespace vstub;
using namespace vstub::objects;

namespace vstub {
namespace objects {

// A new object stays locked by the session that created it once it is saved,
// until a refresh or an unload gives the lock up. A saved dataset saved with a
// new version keeps its tag as the newest version; its previous state goes behind it.
int save_instance(Object& o, bool new_version) {
    // Both PRV_save and PRV_save_with_extensions come through here, so objects of this class are
    // refused on either path.
    if (o.class_name == kCreateInput) return fail(kInvalidArgument);
    if (int denied = check_change_allowed(o)) return denied;
    // Remembered now because the saved flag is set at the end, while the version and lock
    // decisions depend on the state before the save.
    bool was_new = !o.saved;
    // Must run while saved_props still holds the last saved values, since the move below discards
    // them. A first save has no earlier state to keep.
    if (new_version && !was_new && class_is_a(o.class_name, dsk::kDatasetClass)) dsk::keep_previous_version(o);
    // Decision D-PF-210: the saved values are copied whole before they take the place of the old ones, and
    // a save without memory answers HPA_ERR_NO_MEMORY with the object as it was
    PropMap saved;
    try {
        saved = o.props;
        // Only a first save takes the lock; saving an object that was saved before leaves its lock
        // as it is.
        if (was_new) lock_for_this_session(o);
    } catch (const std::bad_alloc&) {
        return fail(kNoMemory);
    }
    // By now the copy is complete, so the old saved values can be given up.
    o.saved_props = std::move(saved);
    o.saved = true;
    return 0;
}

}  // namespace objects
}  // namespace vstub

namespace {

// The value of a property of a loadable object, of the wanted kind (None: any).
// A text property set to no value at all (not even the empty text): its read hands out null.
bool holds_no_text(tag_t object, const char* prop) {
    const Object* o = find_object(object);
    if (!o) return false;
    auto it = o->props.find(prop);
    // A list of strings holding one empty text is a value; no strings at all is what counts here.
    // A missing property or one of another kind answers false.
    return it != o->props.end() && it->second.kind == Value::String && it->second.strings.empty();
}

// Fills *out only on success. Callers pass the kind they can hand out, or None when they look at
// the value whatever its kind.
int read(tag_t object, const char* prop, Value::Kind wanted, Value* out) {
    if (!prop) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = loadable_or_fail(object, &rc);
    if (!o) return rc;
    std::optional<Value> v = read_value(*o, prop);
    if (!v) return fail(KND_property_not_found);
    // A stored value of kind None passes for any wanted kind, and the caller then falls back on
    // its default where no element is found. A stored Double asked for as Int is refused.
    if (wanted != Value::None && v->kind != wanted && v->kind != Value::None) return fail(PRV_wrong_value_type);
    *out = *v;
    return 0;
}

// Shared by the typed setters, which differ just in the Value they build. What write_value answers
// goes back to the caller unchanged, refusals included.
int write(tag_t object, const char* prop, Value v) {
    if (!prop) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = object_or_fail(object, &rc);
    if (!o) return rc;
    return write_value(*o, prop, std::move(v));
}

// Reads a single value of the given kind. The elements function picks the matching vector of the
// Value, and none is written to *out before the read, so a failed read still leaves the caller a
// defined result.
template <class T> int first_of(tag_t object, const char* prop, Value::Kind kind, T* out,
                                const std::vector<T>& (*elements)(const Value&), T none) {
    if (!out) return fail(kInvalidArgument);
    *out = none;
    Value v;
    if (int rc = read(object, prop, kind, &v)) return rc;
    const std::vector<T>& e = elements(v);
    // A list gives its first element: 7, 8, 9 reads as 7. An empty value leaves none in place and
    // is a success.
    if (!e.empty()) *out = e[0];
    return 0;
}

// The definition of the property on the object's type, or null.
const PropDef* declared(tag_t object, const char* prop) {
    // Looked up by the object's type name, not its class name. Callers must be ready for null and
    // then rely on the value itself.
    const Object* o = find_object(object);
    return o ? find_property(o->type_name, prop) : nullptr;
}

const std::vector<int>& ints_of(const Value& v) { return v.ints; }
const std::vector<double>& doubles_of(const Value& v) { return v.doubles; }
const std::vector<date_s>& dates_of(const Value& v) { return v.dates; }
const std::vector<tag_t>& tags_of(const Value& v) { return v.tags; }

// An object that something still refers to stays (its revision anchor and what its deletion clears
// itself aside); the newest version of a dataset goes with its older versions, so these count too.
int check_unreferenced(const Object& o) {
    // The tags that would be deleted together. A reference from one of them to another must not
    // block the deletion.
    std::vector<tag_t> going{o.tag};
    // The newest version of a dataset takes its older versions along, so holders of those are
    // looked at as well. An older version deleted by itself stands alone in the list.
    if (class_is_a(o.class_name, dsk::kDatasetClass) && !dsk::is_older_version(o.tag)) going = dsk::versions_of(o);
    for (tag_t t : going) {
        const Object* version = find_object(t);
        const Object* holder = version ? first_holder_against_deletion(*version) : nullptr;
        // Say versions 11, 10 and 9 go together. If the holder reported for 10 is 11, the deletion
        // goes on; if it is a folder 40, it is refused.
        if (holder && std::find(going.begin(), going.end(), holder->tag) == going.end())
            return fail(KDB_instance_referenced);
    }
    return 0;
}

// Saves the object first and then walks down through its unsaved extensions. A failure stops the
// walk, and what was saved before it stays saved.
int save_with_extensions(Object& o) {
    if (int rc = save_instance(o, true)) return rc;
    // Loops over a copy of the list, so a change to the extensions during the nested saves cannot
    // upset the iteration.
    for (tag_t t : std::vector<tag_t>(extensions_of(o.tag))) {
        Object* e = find_object(t);
        // An extension already saved is skipped along with whatever hangs below it. As each object
        // is marked saved before its extensions are visited, a ring of extensions also ends here.
        if (!e || e->saved) continue;
        if (int rc = save_with_extensions(*e)) return rc;
    }
    return 0;
}

}  // namespace

extern "C" {

int PRV_ask_value_string(tag_t object, const char* property, char** value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value) return fail(kInvalidArgument);
    *value = nullptr;
    Value v;
    if (int rc = read(object, property, Value::String, &v)) return rc;
    // Null with status 0 tells the caller that the text is set to no value. A value of kind None
    // without strings goes on and comes out as empty text.
    if (holds_no_text(object, property)) return 0;
    *value = hpa_strdup(v.strings.empty() ? std::string() : v.strings[0]);
    return *value ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int PRV_ask_value_strings(tag_t object, const char* property, int* count, char*** values) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !values) return fail(kInvalidArgument);
    *count = 0;
    *values = nullptr;
    Value v;
    if (int rc = read(object, property, Value::String, &v)) return rc;
    // An empty list is a success and keeps the zero count and null pointer set above.
    if (v.strings.empty()) return 0;
    *values = hpa_packed_strings(v.strings);
    // The count is set after this test, so a failed allocation never reports strings that are not
    // there.
    if (!*values) return fail(kNoMemory);
    *count = static_cast<int>(v.strings.size());
    return 0;
} VL_CALL_STATUS

int PRV_ask_value_int(tag_t object, const char* property, int* value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return first_of(object, property, Value::Int, value, ints_of, 0);
} VL_CALL_STATUS

int PRV_ask_value_double(tag_t object, const char* property, double* value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return first_of(object, property, Value::Double, value, doubles_of, 0.0);
} VL_CALL_STATUS

int PRV_ask_value_logical(tag_t object, const char* property, bool* value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value) return fail(kInvalidArgument);
    *value = false;
    Value v;
    if (int rc = read(object, property, Value::Logical, &v)) return rc;
    // Like first_of, hands out the first element, and false when there is none.
    if (!v.logicals.empty()) *value = v.logicals[0];
    return 0;
} VL_CALL_STATUS

int PRV_ask_value_date(tag_t object, const char* property, date_s* value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // A property without a date gives a value-initialized date_s with status 0.
    return first_of(object, property, Value::Date, value, dates_of, date_s{});
} VL_CALL_STATUS

int PRV_ask_value_tag(tag_t object, const char* property, tag_t* value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return first_of(object, property, Value::Tag, value, tags_of, NULLTAG);
} VL_CALL_STATUS

int PRV_ask_value_tags(tag_t object, const char* property, int* count, tag_t** values) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !values) return fail(kInvalidArgument);
    *count = 0;
    *values = nullptr;
    Value v;
    if (int rc = read(object, property, Value::Tag, &v)) return rc;
    return hand_out_tags(v.tags, count, values) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int PRV_ask_value_type(tag_t object, const char* property, int* value_type, char** type_name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value_type || !type_name) return fail(kInvalidArgument);
    *type_name = nullptr;
    Value v;
    if (int rc = read(object, property, Value::None, &v)) return rc;
    // names.at throws for a code that has no row, so a type code newly used in a property
    // definition or by value_type_of_kind needs a row here as well.
    static const std::map<int, const char*> names = {
        {PRV_date, "Date"},     {PRV_double, "double"}, {PRV_int, "int"},
        {PRV_logical, "logical"}, {PRV_string, "string"}, {PRV_tag, "tag"},
        {PRV_untyped_reference, "untyped_reference"}, {PPY_typed_relation, "typed_relation"},
        {PPY_untyped_relation, "untyped_relation"}};
    // A declared type wins over the kind of the stored value, as one kind can stand for several
    // types. A tag declared as PPY_typed_relation reports "typed_relation"; without a declared
    // type the code comes from the kind.
    const PropDef* d = declared(object, property);
    *value_type = d && d->value_type ? d->value_type : value_type_of_kind(v.kind);
    *type_name = hpa_strdup(names.at(*value_type));
    return *type_name ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int PRV_ask_max_num_elements(tag_t object, const char* property, int* max) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!max) return fail(kInvalidArgument);
    Value v;
    if (int rc = read(object, property, Value::None, &v)) return rc;
    // A single value answers 1 whatever its definition says. A list declared with 5 elements
    // answers 5, and a list with no definition or a negative maximum answers -1.
    const PropDef* d = declared(object, property);
    *max = !v.is_list ? 1 : d && d->max_elements >= 0 ? d->max_elements : -1;
    return 0;
} VL_CALL_STATUS

int PRV_UIF_ask_value(tag_t object, const char* property, char** display) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!display) return fail(kInvalidArgument);
    *display = nullptr;
    Value v;
    if (int rc = read(object, property, Value::None, &v)) return rc;
    // A name found by status_display_name takes the place of the text made from the value. The
    // read above comes first, so a missing object or property fails before this.
    const std::string* shown = status_display_name(object, property);
    *display = hpa_strdup(shown ? *shown : display_text(v));
    return *display ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int PRV_set_value_string(tag_t object, const char* property, const char* value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // Null is refused, so this call can store empty text but cannot set a property to no value.
    if (!value) return fail(kInvalidArgument);
    return write(object, property, Value::of_string(value));
} VL_CALL_STATUS

int PRV_set_value_int(tag_t object, const char* property, int value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return write(object, property, Value::of_int(value));
} VL_CALL_STATUS

int PRV_set_value_logical(tag_t object, const char* property, bool value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return write(object, property, Value::of_logical(value));
} VL_CALL_STATUS

int PRV_set_value_date(tag_t object, const char* property, date_s value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return write(object, property, Value::of_date(value));
} VL_CALL_STATUS

int PRV_set_value_tag(tag_t object, const char* property, tag_t value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return write(object, property, Value::of_tag(value));
} VL_CALL_STATUS

int PRV_set_value_tags(tag_t object, const char* property, int count, const tag_t* values) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // A count of zero is allowed even with a null array and writes an empty list.
    if (count < 0 || (count > 0 && !values)) return fail(kInvalidArgument);
    return write(object, property, Value::of_tags(std::vector<tag_t>(values, values + count)));
} VL_CALL_STATUS

int PRV_UIF_set_value(tag_t object, const char* property, const char* display) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!property || !display) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = object_or_fail(object, &rc);
    if (!o) return rc;
    // The present value is read for its kind and whether it is a list, since the display text
    // alone does not tell how to parse it.
    std::optional<Value> current = read_value(*o, property);
    if (!current) return fail(KND_property_not_found);
    Value v;
    // A property that has no kind yet is taken as text, so "12" is stored there as a string and
    // not as a number.
    Value::Kind kind = current->kind == Value::None ? Value::String : current->kind;
    if (!parse_display(display, kind, current->is_list, &v)) return fail(PRV_wrong_value_type);
    return write_value(*o, property, std::move(v));
} VL_CALL_STATUS

int PRV_ask_owner(tag_t object, tag_t* user) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // An object that lacks the property fails with KND_property_not_found, while one with an empty
    // value answers NULLTAG and 0.
    return first_of(object, "owning_user", Value::Tag, user, tags_of, NULLTAG);
} VL_CALL_STATUS

int PRV_ask_group(tag_t object, tag_t* group) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return first_of(object, "owning_group", Value::Tag, group, tags_of, NULLTAG);
} VL_CALL_STATUS

int PRV_init_module(void) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return 0;
} VL_CALL_STATUS

int PRV_load(tag_t object) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    // The object itself is not needed: rc stays 0 unless the call reports a failure through it.
    loadable_or_fail(object, &rc);
    return rc;
} VL_CALL_STATUS

int PRV_unload(tag_t object) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* o = object_or_fail(object, &rc);
    if (!o) return rc;
    // An object never saved has no saved values to return to. Going on would empty it, so it stays
    // loaded and locked as it was.
    if (!o->saved) return 0;
    // Changes made since the last save are dropped here, and the lock goes with them.
    o->props = o->saved_props;
    ++store().value_changes;
    release_this_sessions_lock(*o);
    o->loaded = false;
    return 0;
} VL_CALL_STATUS

int PRV_lock(tag_t object) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* o = loadable_or_fail(object, &rc);
    if (!o) return rc;
    // A lock this session already holds is no obstacle, so locking twice succeeds.
    if (o->lock == LockHolder::OtherSession) return fail(KDB_locked_by_other);
    lock_for_this_session(*o);
    return 0;
} VL_CALL_STATUS

int PRV_refresh(tag_t object, bool lock) VL_CALL {
    // Decision D-PF-191: no memory answers HPA_ERR_NO_MEMORY; an unlocking refresh unlocks all the same
    Object* o = nullptr;
    // The object pointer is declared outside the try block so that the handler knows whether an
    // object was found before memory ran out.
    try {
        if (int rc = enter(__func__)) return rc;
        record_argument(lock ? "1" : "0");
        int rc = 0;
        o = loadable_or_fail(object, &rc);
        if (!o) return rc;
        // Tested before the values are replaced, so a refresh refused for the lock keeps the
        // unsaved changes.
        if (lock && o->lock == LockHolder::OtherSession) return fail(KDB_locked_by_other);
        if (o->saved) {
            // Copied first and moved after, so running out of memory during the copy leaves the
            // current values whole. An object never saved skips this and keeps its values.
            PropMap reloaded = o->saved_props;
            o->props = std::move(reloaded);
        }
        ++store().value_changes;
        if (lock) lock_for_this_session(*o);
    } catch (const std::bad_alloc&) {
        // With lock set, the handler leaves the lock as it finds it; without it, the caller
        // expects to be rid of the lock even when the values could not be reloaded.
        if (o && !lock) release_this_sessions_lock(*o);
        return fail(HPA_ERR_NO_MEMORY);
    }
    if (!lock) release_this_sessions_lock(*o);
    return 0;
} VL_CALL_STATUS

int PRV_save(tag_t object) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* o = loadable_or_fail(object, &rc);
    if (!o) return rc;
    // Passing true makes each save of an already saved dataset keep its previous state as an older
    // version.
    return save_instance(*o, true);
} VL_CALL_STATUS

int PRV_save_with_extensions(tag_t object) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* o = loadable_or_fail(object, &rc);
    if (!o) return rc;
    return save_with_extensions(*o);
} VL_CALL_STATUS

int PRV_delete(tag_t object) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* o = object_or_fail(object, &rc);
    if (!o) return rc;
    // Both checks come before the first change, so a refused deletion leaves the object, its lock
    // and its versions as they were.
    if (int denied = check_change_allowed(*o)) return denied;
    if (int kept = check_unreferenced(*o)) return kept;
    release_this_sessions_lock(*o);
    if (class_is_a(o->class_name, dsk::kDatasetClass)) dsk::delete_version(*o);
    // The object stays in the store under its tag and is only marked, so code that walks the store
    // must test this flag, as OCC_where_used_all does.
    o->deleted = true;
    // Compares the exact class name, so objects of a class derived from kJobClass do not take this
    // step.
    if (o->class_name == wkf::kJobClass) wkf::drop_deleted_job(object);
    return 0;
} VL_CALL_STATUS

}  // extern "C"
