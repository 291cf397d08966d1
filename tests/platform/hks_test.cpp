#include <velmora/hks.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_registry.h>
#include <velmora/vl.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

int no_op(HKS_message_t*, va_list) { return 0; }

// A list of one string argument, every part an HPA block, as the suite hands it over.
VL_argument_list_s* string_argument_list(const char* value) {
    auto* list = static_cast<VL_argument_list_s*>(HPA_alloc(sizeof(VL_argument_list_s)));
    list->position = 0;
    list->count = 1;
    list->entries = static_cast<VL_argument_t*>(HPA_alloc(sizeof(VL_argument_t)));
    std::memset(list->entries, 0, sizeof(VL_argument_t));
    list->entries[0].type = KDB_string;
    list->entries[0].val_union.str_value = static_cast<char*>(HPA_alloc(std::strlen(value) + 1));
    std::strcpy(list->entries[0].val_union.str_value, value);
    return list;
}

// A property's getter and setter are registered with one and the same argument list;
// the platform keeps it and releases it once.
TEST(Methods, ArgumentListSharedByTwoMethodsIsReleasedOnce) {
    VT_reset();
    VT_define_standard_model();
    VL_argument_list_s* shared = string_argument_list("value");
    HKS_method_t ask = HKS_NULL_METHOD, set = HKS_NULL_METHOD;
    ASSERT_EQ(HKS_register_prop_method("Item", "p", "PPY_ask_value_string", no_op, shared, &ask), 0);
    ASSERT_EQ(HKS_register_prop_method("Item", "p", "PPY_set_value_string", no_op, shared, &set), 0);
    EXPECT_EQ(VT_find_method("Item", "p", "PPY_set_value_string")->arguments, shared);
    VT_reset();  // under the address sanitizer, a second release of the list aborts here
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
    EXPECT_EQ(VT_method_count(), 0);
}

}  // namespace
