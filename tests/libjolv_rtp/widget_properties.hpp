// The model of the object-list and extended-property tests: the item type Widget with its revision type
// and the form type F1 with its one field v; and the rows of a multi-valued preference.
#pragma once
#include <velmora/testing.h>

#include <string>
#include <vector>

#include "property_fixture.hpp"

namespace jolvtest {

constexpr const char* kRevType = "WidgetRevision";

// The preference with the rows as its values, in their order.
inline void set_rows(const char* preference, const std::vector<std::string>& rows) {
    std::vector<const char*> values;
    for (const std::string& r : rows) values.push_back(r.c_str());
    VT_set_preference(preference, static_cast<int>(values.size()), values.data());
}

class WidgetPropertyTest : public PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        VT_define_item_type("Widget", "Item", kRevType, "Widget Master", "WidgetRevision Master");
        const char* v[] = {"v"};
        VT_define_form_type("F1", 1, v, nullptr);
    }
};

}  // namespace jolvtest
