// Objects with release statuses for the status-condition and filter tests, on the
// standard model (status types Released, Approved, Obsolete, Frozen).
#pragma once
#include <velmora/testing.h>

#include <initializer_list>

#include "objects_fixture.hpp"

namespace jolvtest {

class StatusObjectsTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        VT_define_type("MyItemRevision", "ItemRevision", "ItemRevision");
    }
    // A workspace object of the type with the release statuses, the last one latest.
    static tag_t object_with_statuses(std::initializer_list<const char*> statuses, const char* name = "part1",
                                      const char* type = "ItemRevision") {
        tag_t obj = VT_create_workspace_object(type, name);
        for (const char* status : statuses) VT_add_release_status(obj, status, date_s{2016, 6, 3, 9, 5, 0});
        return obj;
    }
};

}  // namespace jolvtest
