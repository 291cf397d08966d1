#include "store.hpp"
#include "hpa_internal.hpp"

#include <velmora/dgn.h>
#include <velmora/hpa.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <unordered_map>

namespace vstub {

Value Value::of_string(const std::string& s) { Value v; v.kind = String; v.strings = {s}; return v; }
Value Value::of_int(int i) { Value v; v.kind = Int; v.ints = {i}; return v; }
Value Value::of_double(double d) { Value v; v.kind = Double; v.doubles = {d}; return v; }
Value Value::of_logical(bool b) { Value v; v.kind = Logical; v.logicals = {b}; return v; }
Value Value::of_date(const date_s& d) { Value v; v.kind = Date; v.dates = {d}; return v; }
Value Value::of_tag(tag_t t) { Value v; v.kind = Tag; v.tags = {t}; return v; }
Value Value::of_tags(const std::vector<tag_t>& t) { Value v; v.kind = Tag; v.is_list = true; v.tags = t; return v; }
Value Value::of_strings(const std::vector<std::string>& s) {
    Value v; v.kind = String; v.is_list = true; v.strings = s; return v;
}

size_t Value::size() const {
    switch (kind) {
        case String: return strings.size();
        case Int: return ints.size();
        case Double: return doubles.size();
        case Logical: return logicals.size();
        case Date: return dates.size();
        case Tag: return tags.size();
        default: return 0;
    }
}

static unsigned long g_current_call = 1;  // the platform call going on

static std::vector<std::function<void()>>& reset_hooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

Store& store() {
    static Store* instance = new Store();  // lives for the process, like the platform
    return *instance;
}

// A reset drops every instance but keeps the schema with its tags, and never
// hands out a tag again.
void reset_all() {
    Store& s = store();
    Store fresh;
    fresh.next_tag = s.next_tag;
    fresh.classes = std::move(s.classes);
    fresh.types = std::move(s.types);
    fresh.class_of_tag = std::move(s.class_of_tag);
    fresh.type_of_tag = std::move(s.type_of_tag);
    fresh.slot_base = s.next_tag + 1;
    s = std::move(fresh);
    hpa_start_counting_anew();
    for (auto& fn : reset_hooks()) fn();
}

void on_reset(std::function<void()> fn) { reset_hooks().push_back(std::move(fn)); }

// The call's counter, made on its first call.
static long& call_count_of(const char* function) {
    Store& s = store();
    auto& slot = s.call_count_slots[(reinterpret_cast<uintptr_t>(function) >> 3) % s.call_count_slots.size()];
    if (slot.name == function) return *slot.count;
    auto it = s.call_counts.find(function);
    if (it == s.call_counts.end()) it = s.call_counts.emplace(function, 0).first;
    slot = {function, &it->second};
    return it->second;
}

// Every platform function counts its call here, the ones that give something back too (HPA_free,
// VL_free_strings, ASB_close_window): like the platform's, none of them throws, so a counter or a record
// that finds no memory is left out (decision D-PF-166).
void count_call(const char* function) noexcept {
    ++g_current_call;
    try {
        ++call_count_of(function);
        if (store().recording) store().record.push_back(function);
    } catch (...) {
    }
}

void record_argument(const std::string& argument) {
    if (store().recording && !store().record.empty()) store().record.back() += "(" + argument + ")";
}

int fail(int code) {
    push_error(DGN_severity_error, code);
    return code;
}

// Decision D-PF-220: an exported call that runs out of memory answers HPA_ERR_NO_MEMORY with its entry
// on the error stack, as the platform does; no exception leaves the call
int unwound_call(const char* function) noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora stand-in: %s: exception: %s\n", function, e.what());
    } catch (...) {
        std::fprintf(stderr, "velmora stand-in: %s: exception: unknown\n", function);
    }
    try {
        push_error(DGN_severity_error, HPA_ERR_NO_MEMORY);
    } catch (...) {  // not even the entry found memory: the answer alone tells it
    }
    return HPA_ERR_NO_MEMORY;
}

// Runs (once) the hooks set for this call of the function; a hook may itself call the platform.
static void run_call_hooks(const char* function, long n) {
    for (size_t i = 0; i < store().call_hooks.size();) {
        Store::CallHook h = store().call_hooks[i];
        if (h.nth != n || h.function != function) {
            ++i;
            continue;
        }
        store().call_hooks.erase(store().call_hooks.begin() + static_cast<long>(i));
        // Decision D-PF-222: what a test's hook throws leaves the call as thrown, past the call's guard
        run_callback([&h] { h.hook(h.data); });
    }
}

int enter(const char* function) {
    Store& s = store();
    ++g_current_call;
    long n = 0;
    // Decision D-PF-182: the entry's bookkeeping throws nothing, as count_call's (a counter or record without
    // memory is left out); a failure set for the call's occurrence still finds it once the counter is made.
    try {
        n = ++call_count_of(function);
        if (s.recording) s.record.push_back(function);
    } catch (...) {
    }
    if (n != 0 && !s.call_hooks.empty()) run_call_hooks(function, n);
    if (++s.failable_calls == s.any_call_failure.nth) {
        s.any_call_failed = function;
        s.any_call_failed_occurrence = n;
        push_error(DGN_severity_error, s.any_call_failure.status);
        return s.any_call_failure.status;
    }
    if (s.failures.empty()) return 0;
    auto it = s.failures.find(function);
    if (it == s.failures.end()) return 0;
    for (const auto& f : it->second) {
        if (f.nth == n || (f.every && n >= f.nth)) {
            push_error(DGN_severity_error, f.status);
            return f.status;
        }
    }
    return 0;
}

void push_error(int severity, int code, const std::string& text) {
    store().errors.push_back({severity, code, text.empty() ? error_text(code) : text});
}

tag_t new_tag() { return ++store().next_tag; }

namespace {

void take_slot(Store& s, Object& o) {
    if (o.tag < s.slot_base) return;  // never: the tags of a reset's objects follow it
    size_t slot = o.tag - s.slot_base;
    if (slot >= s.object_slots.size()) s.object_slots.resize(std::max(slot + 1, 2 * s.object_slots.size()), nullptr);
    s.object_slots[slot] = &o;
}
}  // namespace

unsigned long current_call() { return g_current_call; }

void note_values_change(tag_t owner, unsigned long& noted) {
    if (noted == g_current_call) return;
    noted = g_current_call;
    store().changed_owners.push_back(owner);
}

void erase_object(tag_t tag) {
    Store& s = store();
    if (tag >= s.slot_base && tag - s.slot_base < s.object_slots.size()) s.object_slots[tag - s.slot_base] = nullptr;
    s.objects.erase(tag);
}

Object* stored_object(tag_t tag) {
    Store& s = store();
    if (tag >= s.slot_base && tag - s.slot_base < s.object_slots.size()) return s.object_slots[tag - s.slot_base];
    auto it = s.objects.find(tag);  // a tag outside the slots: looked up in the store itself
    return it == s.objects.end() ? nullptr : &it->second;
}

Object* find_object(tag_t tag) {
    Object* o = stored_object(tag);
    return o && !o->deleted ? o : nullptr;
}

namespace {
// Decision D-PF-600: an object whose making runs out of memory is not left in the store: the class's list
// and the slots grow, and the object is built whole, before it goes in; nothing after that can fail
Object& store_new_object(tag_t tag, const std::string& class_name, const std::string& type_name) {
    Store& s = store();
    std::vector<tag_t>& of_class = s.tags_of_class[class_name];
    of_class.reserve(of_class.size() + 1);
    if (tag >= s.slot_base) {
        const size_t slot = tag - s.slot_base;
        if (slot >= s.object_slots.size())
            s.object_slots.resize(std::max(slot + 1, 2 * s.object_slots.size()), nullptr);
    }
    Object made;
    made.tag = tag;
    made.class_name = class_name;
    made.type_name = type_name;
    Object& o = s.objects[tag];
    o = std::move(made);
    o.props.set_owner(tag);
    take_slot(s, o);
    of_class.insert(std::upper_bound(of_class.begin(), of_class.end(), tag), tag);
    return o;
}
}  // namespace

Object& create_object_at(tag_t tag, const std::string& class_name) {
    return store_new_object(tag, class_name, class_name);
}

Object& create_object(const std::string& class_name, const std::string& type_name) {
    return store_new_object(new_tag(), class_name, type_name);
}

bool class_is_a(const std::string& class_name, const std::string& ancestor) {
    std::string c = class_name;
    for (int guard = 0; !c.empty() && guard < 64; ++guard) {
        if (c == ancestor) return true;
        auto it = store().classes.find(c);
        if (it == store().classes.end()) return false;
        c = it->second.parent;
    }
    return false;
}

bool type_is_a(const std::string& type_name, const std::string& ancestor) {
    std::string t = type_name;
    for (int guard = 0; !t.empty() && guard < 64; ++guard) {
        if (t == ancestor) return true;
        auto it = store().types.find(t);
        if (it == store().types.end()) return false;
        t = it->second.parent;
    }
    return false;
}

tag_t class_tag(const std::string& class_name) {
    auto it = store().classes.find(class_name);
    return it == store().classes.end() ? 0 : it->second.tag;
}

tag_t type_tag(const std::string& type_name) {
    auto it = store().types.find(type_name);
    return it == store().types.end() ? 0 : it->second.tag;
}

void* result_alloc(size_t bytes) {
    Store& s = store();
    const long calls = s.failable_calls;
    const Store::Failure any = s.any_call_failure;
    s.any_call_failure.nth = 0;
    void* out = HPA_alloc(bytes);
    s.failable_calls = calls;
    s.any_call_failure = any;
    return out;
}

char* hpa_strdup(const std::string& s) {
    char* out = static_cast<char*>(result_alloc(s.size() + 1));
    if (out) std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

char** hpa_packed_strings(const std::vector<std::string>& v) {
    size_t bytes = sizeof(char*) * (v.size() + 1);
    for (const auto& s : v) bytes += s.size() + 1;
    char** out = static_cast<char**>(result_alloc(bytes));
    if (!out) return nullptr;
    char* text = reinterpret_cast<char*>(out + v.size() + 1);
    for (size_t i = 0; i < v.size(); ++i) {
        out[i] = text;
        std::memcpy(text, v[i].c_str(), v[i].size() + 1);
        text += v[i].size() + 1;
    }
    out[v.size()] = nullptr;
    return out;
}

char** hpa_packed_strings(const std::vector<std::optional<std::string>>& v) {
    size_t bytes = sizeof(char*) * (v.size() + 1);
    for (const auto& s : v) bytes += s ? s->size() + 1 : 0;
    char** out = static_cast<char**>(result_alloc(bytes));
    if (!out) return nullptr;
    char* text = reinterpret_cast<char*>(out + v.size() + 1);
    for (size_t i = 0; i < v.size(); ++i) {
        out[i] = nullptr;
        if (!v[i]) continue;
        out[i] = text;
        std::memcpy(text, v[i]->c_str(), v[i]->size() + 1);
        text += v[i]->size() + 1;
    }
    out[v.size()] = nullptr;
    return out;
}

template <class T, class Pred> static T* find_in(std::vector<T>& v, Pred pred) {
    for (auto& e : v)
        if (pred(e)) return &e;
    return nullptr;
}

// Where each user stands in the list, by tag (the first user of a tag), for the users up to `indexed`.
// Users are only appended (VT_add_user) and all go at a reset, which empties the index too.
struct UserPlaces {
    std::unordered_map<tag_t, size_t> at;
    size_t indexed = 0;
};

UserDef* find_user(tag_t tag) {
    if (!tag) return nullptr;
    static auto* places = [] {
        auto* p = new UserPlaces();
        on_reset([p] { *p = UserPlaces(); });
        return p;
    }();
    std::vector<UserDef>& users = store().users;
    if (places->indexed > users.size()) *places = UserPlaces();  // a list shorter than indexed: index anew
    for (; places->indexed < users.size(); ++places->indexed) places->at.emplace(users[places->indexed].tag, places->indexed);
    auto known = places->at.find(tag);
    if (known != places->at.end() && users[known->second].tag == tag) return &users[known->second];
    if (known == places->at.end()) return nullptr;
    *places = UserPlaces();  // an entry that no longer holds: the scan answers
    return find_in(users, [&](const UserDef& u) { return u.tag == tag; });
}
UserDef* find_user_by_id(const std::string& id) {
    return find_in(store().users, [&](const UserDef& u) { return u.id == id; });
}
GroupDef* find_group(tag_t tag) {
    return tag ? find_in(store().groups, [&](const GroupDef& g) { return g.tag == tag; }) : nullptr;
}
GroupDef* find_group_by_name(const std::string& name) {
    return find_in(store().groups, [&](const GroupDef& g) { return g.name == name; });
}
RoleDef* find_role(tag_t tag) {
    return tag ? find_in(store().roles, [&](const RoleDef& r) { return r.tag == tag; }) : nullptr;
}
RoleDef* find_role_by_name(const std::string& name) {
    return find_in(store().roles, [&](const RoleDef& r) { return r.name == name; });
}
UserDef* logged_in_user() { return find_user(store().session.user); }

long long now_ms() {
    if (store().clock_set) return store().clock_ms;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace vstub
