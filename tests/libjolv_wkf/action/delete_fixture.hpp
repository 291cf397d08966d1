// The fixture of the delete handler tests: the items P-100 and P-200 with revision A, and the dataset
// "drawing" that P-100/A holds by ROMB_specification (DELETE granted).
#pragma once
#include "../handler_fixture.hpp"

namespace jolvtest {

class DeleteTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        part = item("P-100", "A");
        other = item("P-200", "A");
        rev = part.revs[0];
        drawing = grant(dataset("drawing"), "DELETE");
        relate(rev, drawing, "ROMB_specification");
    }
    // How many relations of the type (ROMB_specification unless named) lead from primary to secondary.
    int relations(tag_t primary, tag_t secondary, const char* type = "ROMB_specification") const {
        const tag_t* found = nullptr;
        int n = VT_secondary_objects(primary, type, &found);
        int count = 0;
        for (int i = 0; i < n; ++i) count += found[i] == secondary;
        return count;
    }
    VT_item_t part{}, other{};
    tag_t rev = 0, drawing = 0;
};

}  // namespace jolvtest
