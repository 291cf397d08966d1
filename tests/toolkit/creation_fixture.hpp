// The object fixture for the creators: every test ends with no HPA block alive,
// and objects are read back through the stand-in.
#pragma once
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <string>

#include "objects_fixture.hpp"

namespace jolvtest {

class CreationTest : public ObjectsTest {
protected:
    void TearDown() override {
        ObjectsTest::TearDown();
        EXPECT_EQ(VT_live_hpa_blocks(), 0);
    }
    // A string property as the platform gives it ("<fail N>" when the read fails).
    static std::string text_of(tag_t object, const char* property) {
        char* value = nullptr;
        int rc = PRV_ask_value_string(object, property, &value);
        std::string out = rc ? "<fail " + std::to_string(rc) + ">" : value ? value : "<null>";
        HPA_free(value);
        return out;
    }
    static std::string type_of(tag_t object) { return text_of(object, "object_type"); }
    static tag_t first_tag(tag_t object, const char* property) {
        const tag_t* tags = nullptr;
        return VT_get_prop_tags(object, property, &tags) > 0 ? tags[0] : NULLTAG;
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
};

}  // namespace jolvtest
