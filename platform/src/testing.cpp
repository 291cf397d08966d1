// Test control of the stand-in (velmora/testing.h).
#include "hpa_internal.hpp"
#include "store.hpp"

#include <velmora/testing.h>

using namespace vstub;

namespace {
// A null text becomes the empty string, since building a std::string from null is undefined. Null
// and "" therefore address the same map entry wherever the result is used as a key.
std::string str(const char* s) { return s ? std::string(s) : std::string(); }
// The value goes into both the current and the saved properties, so a test value looks stored
// rather than like a pending edit. A tag that finds no object is ignored, and value_changes then
// stays as it was.
void set_prop(tag_t obj, const char* prop, Value v) {
    if (Object* o = find_object(obj)) {
        o->props[str(prop)] = v;
        o->saved_props[str(prop)] = v;
        ++store().value_changes;
    }
}
}  // namespace

extern "C" {

void VT_reset(void) { reset_all(); }

// nth counts from now, while the stored number is absolute: after 3 calls of the function, nth 2
// is stored as 5. Entries add up, so one function can have several planned failures. The last
// member is what sets this apart from VT_fail_from.
void VT_fail_call(const char* function, long nth, int status) {
    Store& s = store();
    long base = s.call_counts[str(function)];
    s.failures[str(function)].push_back({base + nth, status, false});
}

void VT_fail_from(const char* function, long nth, int status) {
    Store& s = store();
    long base = s.call_counts[str(function)];
    s.failures[str(function)].push_back({base + nth, status, true});
}

// Drops the failures planned per function and the one planned over all calls. Call counts, hooks
// and the name of the last failed call stay.
void VT_clear_failures(void) {
    store().failures.clear();
    store().any_call_failure = {0, 0, false};
}

// Plans a failure by position among all failable calls: with 10 made so far, nth 3 is stored as
// 13. Zero or a negative nth stores 0, the same value VT_clear_failures writes. The record of the
// earlier failure is emptied, so VT_nth_call_failed returns null until a new name is recorded.
void VT_fail_nth_call(long nth, int status) {
    Store& s = store();
    s.any_call_failure = {nth > 0 ? s.failable_calls + nth : 0, status, false};
    s.any_call_failed.clear();
    s.any_call_failed_occurrence = 0;
}

// The pointer refers to the store's own string, so copy the text before the next VT_fail_nth_call
// clears it.
const char* VT_nth_call_failed(void) {
    const std::string& name = store().any_call_failed;
    return name.empty() ? nullptr : name.c_str();
}

long VT_nth_call_failed_occurrence(void) { return store().any_call_failed_occurrence; }

long VT_failable_call_count(void) { return store().failable_calls; }

long VT_call_count(const char* function) {
    auto& c = store().call_counts;
    // Looked up with find, because the index operator would add an entry for a function that was
    // never called.
    auto it = c.find(str(function));
    return it == c.end() ? 0 : it->second;
}

// Like the planned failures, the hook is stored under an absolute call number. A null hook or an
// nth below 1 is ignored. Only the pointer data is handed on, so what it points to must outlive
// the hook.
void VT_before_call(const char* function, long nth, VT_call_hook_t hook, void* data) {
    if (!hook || nth < 1) return;
    Store& s = store();
    s.call_hooks.push_back({str(function), s.call_counts[str(function)] + nth, hook, data});
}

// Hooks and planned failures hold absolute call numbers worked out from the counts. They must go
// together with the counts, or one stored for call 5 would be measured against a count that starts
// again at zero.
void VT_reset_call_counts(void) {
    store().call_hooks.clear();
    store().call_counts.clear();
    store().call_count_slots = {};
    store().failures.clear();
    store().failable_calls = 0;
    store().any_call_failure = {0, 0, false};
}

long VT_live_hpa_blocks(void) { return static_cast<long>(hpa_live_blocks()); }

void VT_set_clock(long long epoch_ms) { store().clock_ms = epoch_ms; store().clock_set = true; }
void VT_advance_clock(long long ms) { store().clock_ms += ms; store().clock_set = true; }
// Only the flag is dropped and clock_ms keeps its value, so a later VT_advance_clock adds to that
// value and sets the flag again.
void VT_use_real_clock(void) { store().clock_set = false; }

// A null array stores a preference with no values, which differs from VT_remove_preference, where
// the entry itself goes.
void VT_set_preference(const char* name, int count, const char* const* values) {
    std::vector<std::optional<std::string>> v;
    for (int i = 0; values && i < count; ++i) {
        // A null element is kept as an absent value, distinct from an empty string.
        if (values[i]) v.emplace_back(values[i]);
        else v.emplace_back(std::nullopt);
    }
    store().preferences[str(name)] = v;
}

void VT_remove_preference(const char* name) { store().preferences.erase(str(name)); }

int VT_error_count(void) { return static_cast<int>(store().errors.size()); }
int VT_error_code(int i) {
    auto& e = store().errors;
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    return i >= 0 && static_cast<size_t>(i) < e.size() ? e[static_cast<size_t>(i)].code : 0;
}
const char* VT_error_text(int i) {
    auto& e = store().errors;
    return i >= 0 && static_cast<size_t>(i) < e.size() ? e[static_cast<size_t>(i)].text.c_str() : nullptr;
}
int VT_error_severity(int i) {
    auto& e = store().errors;
    return i >= 0 && static_cast<size_t>(i) < e.size() ? e[static_cast<size_t>(i)].severity : 0;
}

tag_t VT_define_class(const char* name, const char* parent) {
    ClassDef& c = store().classes[str(name)];
    c.name = str(name);
    c.parent = str(parent);
    // The tag is made once. Defining a known name again updates its parent but keeps the tag, so
    // tags held by tests stay usable.
    if (!c.tag) {
        c.tag = new_tag();
        store().class_of_tag[c.tag] = c.name;
    }
    return c.tag;
}

tag_t VT_define_type(const char* name, const char* parent, const char* class_name) {
    TypeDef& t = store().types[str(name)];
    t.name = str(name);
    t.parent = str(parent);
    t.class_name = str(class_name);
    if (!t.tag) {
        t.tag = new_tag();
        store().type_of_tag[t.tag] = t.name;
    }
    return t.tag;
}

tag_t VT_create_object(const char* class_name, const char* type_name) {
    Object& o = create_object(str(class_name), str(type_name));
    o.saved = true;
    return o.tag;
}

void VT_set_prop_string(tag_t obj, const char* prop, const char* value) { set_prop(obj, prop, Value::of_string(str(value))); }
void VT_set_prop_strings(tag_t obj, const char* prop, int count, const char* const* values) {
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i) v.push_back(str(values[i]));
    set_prop(obj, prop, Value::of_strings(v));
}
void VT_set_prop_int(tag_t obj, const char* prop, int value) { set_prop(obj, prop, Value::of_int(value)); }
void VT_set_prop_double(tag_t obj, const char* prop, double value) { set_prop(obj, prop, Value::of_double(value)); }
void VT_set_prop_logical(tag_t obj, const char* prop, bool value) { set_prop(obj, prop, Value::of_logical(value)); }
void VT_set_prop_date(tag_t obj, const char* prop, date_s value) { set_prop(obj, prop, Value::of_date(value)); }
void VT_set_prop_tag(tag_t obj, const char* prop, tag_t value) { set_prop(obj, prop, Value::of_tag(value)); }
void VT_set_prop_tags(tag_t obj, const char* prop, int count, const tag_t* values) {
    set_prop(obj, prop, Value::of_tags(std::vector<tag_t>(values, values + count)));
}

// Reads the current value, not the saved one. Null stands for an unknown object, a missing
// property, a value that is not a string, or an empty list; for a list the first string is
// returned.
const char* VT_get_prop_string(tag_t obj, const char* prop) {
    Object* o = find_object(obj);
    if (!o) return nullptr;
    auto it = o->props.find(str(prop));
    if (it == o->props.end() || it->second.kind != Value::String || it->second.strings.empty()) return nullptr;
    return it->second.strings[0].c_str();
}

int VT_get_prop_tags(tag_t obj, const char* prop, const tag_t** values) {
    Object* o = find_object(obj);
    if (!o) return 0;
    auto it = o->props.find(str(prop));
    if (it == o->props.end() || it->second.kind != Value::Tag) return 0;
    // Points into the object's own vector, so it holds only until that property changes. When 0 is
    // returned for a missing object or property, or for another kind, *values is left untouched.
    if (values) *values = it->second.tags.data();
    return static_cast<int>(it->second.tags.size());
}

bool VT_object_exists(tag_t obj) { return find_object(obj) != nullptr; }

}  // extern "C"
