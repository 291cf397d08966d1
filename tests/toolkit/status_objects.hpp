// Seeding of objects with release statuses for the status and filter tests.
#pragma once
#include <velmora/testing.h>

#include <initializer_list>
#include <string>

namespace jolvtest {

// The status types the tests name; "Frozen" exists but no object carries it.
inline void define_status_types() {
    for (const char* name : {"Released", "Obsolete", "Frozen"}) VT_define_status_type(name);
}

// An item revision with the given name, type and release statuses (the last one latest).
inline tag_t object_with_statuses(std::initializer_list<const char*> statuses, const char* name = "part1",
                                  const char* type = "ItemRevision") {
    tag_t obj = VT_create_object("ItemRevision", type);
    VT_set_prop_string(obj, "object_name", name);
    VT_set_prop_string(obj, "object_type", type);
    for (const char* status : statuses) VT_add_release_status(obj, status);
    return obj;
}

}  // namespace jolvtest
