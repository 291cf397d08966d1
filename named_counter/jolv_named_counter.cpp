// Named counters: search, creation with duplicate detection, the draw under the
// modify lock, and the id formats.
#include "jolv_named_counter.hpp"

#include <jolv/jolv_format_fields.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

// One platform call through the call-check wrapper in the caller's form. Unlike
// JOLV_TRACED_CALL_SHORT it does not return from the function: the core ends its
// steps itself after a failure, so that it can still give up a lock it took.
#define COUNTER_CALL(rules, status, call)                                                           \
    do {                                                                                            \
        long long jolv_start_ = (rules).short_form ? ::jolv::wrap::short_enter(#call, JOLV_FILE, __LINE__) \
                                                   : ::jolv::wrap::long_enter(#call, JOLV_FILE, __LINE__);  \
        (status) = (call);                                                                          \
        if ((rules).short_form) ::jolv::wrap::short_leave((status), jolv_start_, #call, JOLV_FILE, __LINE__); \
        else ::jolv::wrap::long_leave((status), jolv_start_, #call, JOLV_FILE, __LINE__);           \
    } while (0)

namespace jolv {
namespace counter {
namespace {

constexpr const char* kCounterClass = "RombNextId";

using jolv::HpaText;

// The class and attribute handles and every instance listed.
struct Listing {
    tag_t class_id = NULLTAG;
    tag_t name_attr = NULLTAG;
    tag_t next_id_attr = NULLTAG;
    std::vector<tag_t> instances;
};

bool same_name(const Rules& rules, const char* a, const char* b) {
    return rules.any_case ? jolv::iequals(a, b) : std::strcmp(a, b) == 0;
}

int list_counters(const Rules& rules, Listing* listing) {
    int status = 0;
    COUNTER_CALL(rules, status, KDB_class_id_of_class(kCounterClass, &listing->class_id));
    if (status) return status;
    int count = 0;
    jolv::HpaBlock<tag_t> instances;  // freed also when the copying unwinds
    COUNTER_CALL(rules, status, KDB_instances_of_class(listing->class_id, false, &count, instances.out()));
    if (status) return status;
    if (instances) listing->instances.assign(instances.get(), instances.get() + count);
    COUNTER_CALL(rules, status, KDB_attr_id_of_attr(kCounterClass, "name", &listing->name_attr));
    if (status) return status;
    COUNTER_CALL(rules, status, KDB_attr_id_of_attr(kCounterClass, "next_id", &listing->next_id_attr));
    return status;
}

// The first instance listed whose name is set and equals the name (0 when none).
int first_named(const Rules& rules, const Listing& listing, const char* name, tag_t* found) {
    *found = NULLTAG;
    for (tag_t instance : listing.instances) {
        int status = 0;
        COUNTER_CALL(rules, status, KDB_refresh_instances_any_class(1, &instance, KDB_no_lock));
        if (status) return status;
        HpaText value;
        logical is_null = false, is_empty = false;
        COUNTER_CALL(rules, status,
                     KDB_ask_attr_string(instance, listing.name_attr, &value.slot(), &is_null, &is_empty));
        if (status) return status;
        if (!is_null && !is_empty && value.get() && same_name(rules, value.get(), name)) {
            *found = instance;
            return 0;
        }
    }
    return 0;
}

int search(const Rules& rules, const char* name, Listing* listing, tag_t* found) {
    *found = NULLTAG;
    if (int status = list_counters(rules, listing)) return status;
    if (rules.search_trace) JOLV_TRACE("Search for counter:%s\n", name);
    return first_named(rules, *listing, name, found);
}

// A new counter of the name with next_id 1, saved and still locked by this session.
int create(const Rules& rules, const Listing& listing, const char* name, tag_t* created) {
    int status = 0;
    COUNTER_CALL(rules, status, KDB_create_instance(listing.class_id, created));
    if (!status) COUNTER_CALL(rules, status, KDB_set_attr_string(1, created, listing.name_attr, name));
    if (!status) COUNTER_CALL(rules, status, KDB_set_attr_int(1, created, listing.next_id_attr, 1));
    if (!status) COUNTER_CALL(rules, status, KDB_save_instances(1, created, true));
    return status;
}

// Another session may have made a counter of the name since the search: the search again decides
// which one serves, and a new counter that is not the first of its name is deleted unused.
// The new counter's lock is the holder's until the search has decided: given back here, or by the holder when
// the search unwinds.
int settle(const Rules& rules, const char* name, tag_t created, tag_t* serving, jolv::ObjectLock* lock) {
    Listing listing;
    tag_t found = NULLTAG;
    int status = search(rules, name, &listing, &found);
    bool other_first = status == 0 && found != NULLTAG && found != created;
    if (other_first) COUNTER_CALL(rules, status, KDB_delete_instances(1, &created));
    if (!other_first || status) KDB_refresh_instances_any_class(1, &created, KDB_no_lock);  // the lock, if held
    lock->given_back();  // deleted, or unlocked just now
    if (status == 0) *serving = other_first ? found : created;
    return status;
}

// The modify lock: tried at once up to the rules' number of attempts, the last through the wrapper.
int take_lock(const Rules& rules, tag_t instance) {
    for (int attempt = 1; attempt < rules.lock_attempts; ++attempt)
        if (KDB_refresh_instances_any_class(1, &instance, KDB_modify_lock) == 0) return 0;
    int status = 0;
    COUNTER_CALL(rules, status, KDB_refresh_instances_any_class(1, &instance, KDB_modify_lock));
    return status;
}

int give_up_lock(const Rules& rules, tag_t instance) {
    if (!rules.unlock_checked) {
        KDB_refresh_instances_any_class(1, &instance, KDB_no_lock);
        return 0;
    }
    int status = 0;
    COUNTER_CALL(rules, status, KDB_refresh_instances_any_class(1, &instance, KDB_no_lock));
    return status;
}

// What a format holds: whether it is valid and whether it takes a text before the number.
struct FormatShape {
    bool valid = false;
    bool has_text = false;
};

FormatShape shape_of(const char* format, bool text_first) {
    FormatShape shape;
    if (!format) return shape;
    int numbers = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        if (*p == 's' && text_first && !shape.has_text && numbers == 0) {
            shape.has_text = true;
            continue;
        }
        if (*p == '0') ++p;
        const char* width = p;
        if (!jolv::read_format_field(&p) || p - width > 3 || *p != 'd') return FormatShape{};
        ++numbers;
    }
    shape.valid = numbers == 1;
    return shape;
}

}  // namespace

int find_or_create(const Rules& rules, const char* name, Counter* out) {
    *out = Counter{};
    if (!name || !*name) return 1;
    Listing listing;
    tag_t found = NULLTAG;
    int status = search(rules, name, &listing, &found);
    out->next_id_attr = listing.next_id_attr;
    if (status) return status;
    if (found == NULLTAG) {
        JOLV_WARNING("SeedCounter not found; Build new SeedCounter:%s\n", name);
        tag_t created = NULLTAG;
        // Decision D-NC-563: the new counter's lock is held from its making and given back on every path, also
        // when a step after the making fails or the search that settles it unwinds
        jolv::ObjectLock lock(&created);
        if (!status) status = create(rules, listing, name, &created);
        if (!status) status = settle(rules, name, created, &found, &lock);
    }
    if (!status) out->instance = found;
    return status;
}

namespace {

// The counter's lock given back when the draw ends: by give_back() on its way out, else when the draw unwinds.
class DrawLock {
public:
    DrawLock(const Rules& rules, tag_t instance) : rules_(rules), instance_(instance) {}
    ~DrawLock() {
        if (held_) give_up_lock(rules_, instance_);
    }
    DrawLock(const DrawLock&) = delete;
    DrawLock& operator=(const DrawLock&) = delete;
    int give_back() {
        held_ = false;
        return give_up_lock(rules_, instance_);
    }

private:
    const Rules& rules_;
    tag_t instance_;
    bool held_ = true;
};

}  // namespace

int draw(const Rules& rules, const Counter& counter, int* number) {
    *number = -1;
    tag_t instance = counter.instance;
    // Decision D-WKF-204: the counter's lock is given back also when the draw unwinds
    DrawLock lock(rules, instance);
    int status = take_lock(rules, instance);
    int drawn = -1;
    logical is_null = false, is_empty = false;
    if (!status) COUNTER_CALL(rules, status, KDB_ask_attr_int(instance, counter.next_id_attr, &drawn, &is_null, &is_empty));
    if (!status) *number = drawn;
    if (!status && drawn == INT_MAX) {
        JOLV_ERROR("Counter %u cannot hand out a number after %d\n", instance, drawn);
        status = 1;
    }
    if (!status) COUNTER_CALL(rules, status, KDB_set_attr_int(1, &instance, counter.next_id_attr, drawn + 1));
    if (!status) COUNTER_CALL(rules, status, KDB_save_instances(1, &instance, true));
    int unlocked = lock.give_back();
    return status ? status : unlocked;
}

bool format_is_valid(const char* format, bool text_first) { return shape_of(format, text_first).valid; }

bool format_id(const char* format, bool text_first, const char* text, int number, char* out, size_t limit) {
    if (!out) return false;
    out[0] = '\0';
    FormatShape shape = shape_of(format, text_first);
    // Decision D-NC-006: only a format of one "%d" (and one "%s" before it in append mode) reaches snprintf.
    if (!shape.valid) return false;
    int written = shape.has_text ? std::snprintf(out, limit + 1, format, text ? text : "", number)
                                 : std::snprintf(out, limit + 1, format, number);
    // Decision D-NC-006: an id longer than the caller's limit is refused, never cut.
    if (written < 0 || static_cast<size_t>(written) > limit) {
        out[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace counter
}  // namespace jolv
