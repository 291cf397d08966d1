// The names of an object's properties, the type name of a date property, and a type taken away
// from the site, as the date properties read them.
#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks against a small type model which property names an object reports, which type names its
// values carry and how lookups answer once a type has been removed. SetUp resets the state, puts
// one property on Form and two on Gauge, and makes a Gauge object, so that inherited and own
// properties can be told apart. The helper names() turns the returned C array into strings and
// frees it, which lets its test expect zero live HPA blocks.
class PropertyNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_define_standard_model();
        VT_define_type("Gauge", "Form", "Form");
        VT_define_property("Form", "shared", PRV_string, false);
        VT_define_property("Gauge", "made_on", PRV_date, false);
        VT_define_property("Gauge", "count", PRV_int, false);
        gauge = VT_create_workspace_object("Gauge", "g");
    }
    // The strings are copied before the array is freed, so the result outlives it. A null list
    // gives an empty vector whatever the count says.
    std::vector<std::string> names(tag_t object, int* status) {
        int count = -1;
        char** list = nullptr;
        *status = PRV_ask_prop_names(object, &count, &list);
        std::vector<std::string> out(list, list + (list ? count : 0));
        HPA_free(list);
        return out;
    }
    tag_t gauge = NULLTAG;
};

TEST_F(PropertyNamesTest, DefinedNamesThenHeldValues) {
    int status = -1;
    std::vector<std::string> all = names(gauge, &status);
    ASSERT_EQ(status, 0);
    // A missing name gives all.size(), so "less than the size" below means present.
    auto at = [&all](const char* name) { return std::find(all.begin(), all.end(), name) - all.begin(); };
    EXPECT_LT(at("made_on"), at("count")) << "in definition order";
    EXPECT_LT(at("shared"), static_cast<long>(all.size())) << "a parent type's property counts";
    EXPECT_LT(at("object_name"), static_cast<long>(all.size())) << "a value the object holds";
    EXPECT_LT(at("object_type"), static_cast<long>(all.size()));
    EXPECT_EQ(std::count(all.begin(), all.end(), "object_name"), 1);
    EXPECT_EQ(at("Made_On"), static_cast<long>(all.size())) << "names are kept as defined";
    EXPECT_EQ(VT_live_hpa_blocks(), 0);

    names(NULLTAG, &status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(PropertyNamesTest, TypeNamesOfValues) {
    const std::pair<const char*, const char*> cases[] = {{"made_on", "Date"}, {"count", "int"}, {"shared", "string"}};
    for (const auto& c : cases) {
        int type = 0;
        char* name = nullptr;
        ASSERT_EQ(PRV_ask_value_type(gauge, c.first, &type, &name), 0);
        EXPECT_STREQ(name, c.second);
        HPA_free(name);
    }
}

TEST_F(PropertyNamesTest, RemovedTypeIsNoLongerFound) {
    // Found first, so that the null tag further down is due to the removal.
    tag_t relation = NULLTAG;
    ASSERT_EQ(LNK_find_relation_type("ROMB_master_form", &relation), 0);
    EXPECT_NE(relation, NULLTAG);
    VT_remove_type("ROMB_master_form");
    EXPECT_EQ(LNK_find_relation_type("ROMB_master_form", &relation), 0);
    EXPECT_EQ(relation, NULLTAG);
    // Starts non-null to show that the call writes NULLTAG; a name not found is status 0, not an
    // error.
    tag_t type = 1;
    EXPECT_EQ(KND_find_type("ROMB_master_form", nullptr, &type), 0);
    EXPECT_EQ(type, NULLTAG);
}

}  // namespace
