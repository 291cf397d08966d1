// The world of the tests of the delete check service of the server exits: every log line kept, the standard
// model, the service "delete_deluxe" registered and jdoe logged in; the derived test defines the dataset
// types it deletes (define_file_types).
#pragma once
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>

#include <initializer_list>

#include "service_fixture.hpp"

namespace jolvtest {

class DeleteServiceTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        log_all();
        VT_define_standard_model();
        ASSERT_EQ(register_services({{"delete_deluxe", "JOLV_DeleteDeluxe", {"UAX_TAG_ARRAY_TYPE"}, "UAX_INT_TYPE"}}), 0)
            << log();
        VT_add_user("jdoe", nullptr, nullptr, false, "Eng");
        ASSERT_TRUE(VT_login("jdoe", "Eng"));
    }
    // Dataset types that keep their files under the reference "file".
    static void define_file_types(std::initializer_list<const char*> types) {
        const char* refs[] = {"file"};
        for (const char* type : types) VT_define_dataset_type(type, nullptr, 0, 1, refs);
    }
};

}  // namespace jolvtest
