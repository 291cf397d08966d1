// Named counters (RombNextId) for tests: made as another session would have saved
// them, read back, and listed by name.
#pragma once
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jolvtest {

// A saved counter; a null name leaves the name without value.
inline tag_t make_counter(const char* name, int next_id) {
    tag_t c = VT_create_object("RombNextId", "RombNextId");
    if (name) VT_set_prop_string(c, "name", name);
    VT_set_prop_int(c, "next_id", next_id);
    return c;
}

inline int next_id_of(tag_t counter) {
    int value = -100;
    EXPECT_EQ(PRV_ask_value_int(counter, "next_id", &value), 0);
    return value;
}

// The saved counters whose name is exactly the text, in listing order.
inline std::vector<tag_t> counters_named(const std::string& name) {
    tag_t cls = NULLTAG;
    EXPECT_EQ(KDB_class_id_of_class("RombNextId", &cls), 0);
    int n = 0;
    tag_t* all = nullptr;
    EXPECT_EQ(KDB_instances_of_class(cls, false, &n, &all), 0);
    std::vector<tag_t> out;
    for (int i = 0; i < n; ++i) {
        const char* v = VT_get_prop_string(all[i], "name");
        if (v && name == v) out.push_back(all[i]);
    }
    HPA_free(all);
    return out;
}

}  // namespace jolvtest
